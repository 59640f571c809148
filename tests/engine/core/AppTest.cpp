// The headless app loop: frames, quit, pause, and opening addresses.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"

using namespace engine;

namespace {
// Runs the application loop and records what it calls and in what order. AppListener keeps a log
// of its own for pause and quit, while the noting platform, hooks and component append to the
// shared g_steps, so that the order across all three can be compared with one list. The platform
// and hooks belong to Application rather than to a test, so the fixture resets it before and after
// each one.
struct AppListener : Component {
  std::vector<std::string> log;
  int updates = 0;
  // The count is raised before it is compared and so starts at 1; -1 therefore means no quit.
  int quitAfter = -1;
  void Update() override {
    if (++updates == quitAfter) Application::Quit();
  }
  void OnApplicationPause(bool p) override { log.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { log.push_back("quit"); }
};

// The platform, the hooks and the game each note their part of a frame.
std::vector<std::string> g_steps;

struct NotingPlatform : Platform {
  bool headless() const override { return false; }
  void PollEvents() override {
    g_steps.push_back("events");
    // Pressing a key here lets the BeginFrame hook show whether input has already arrived by the
    // time it runs.
    Input::InjectKey(Key::Space, true);
  }
  bool OpenURL(const std::string&) override { return false; }
  // A fixed 0.05 s differs from the virtual clock's 1/60 s, so the time noted in Update tells
  // which clock drove the frame.
  double FrameSeconds() override {
    g_steps.push_back("measure");
    return 0.05;
  }
  void Present() override { g_steps.push_back("present"); }
};

struct NotingHooks : FrameHooks {
  void BeginFrame() override { g_steps.push_back(Input::GetKey(Key::Space) ? "begin with input" : "begin"); }
  void FrameTimed(double s) override { g_steps.push_back(fmt::format("timed {:.3f}", s)); }
  void BeforePresent() override { g_steps.push_back("before present"); }
};

struct NotingUpdate : Component {
  void Update() override { g_steps.push_back(fmt::format("update {:.3f}", Time::unscaledDeltaTime())); }
};

struct AppTest : ::testing::Test {
  // As a member, the world outlives TearDown, so the components still exist when Application is
  // reset.
  TestWorld world;
  void SetUp() override { Application::Reset(); }
  void TearDown() override { Application::Reset(); }
};
}  // namespace

TEST_F(AppTest, RunsFramesOnTheVirtualClockUntilQuit) {
  auto* l = GameObject::Create("l")->AddComponent<AppListener>();
  EXPECT_EQ(Application::Run(30), 30);
  EXPECT_NEAR(Time::unscaledTime(), 0.5f, 1e-4f);
  l->quitAfter = 40;
  // Without a frame count the loop ends only on Quit. The listener has already counted 30 updates,
  // so it quits in the tenth frame of this run, and that frame is included in the result.
  EXPECT_EQ(Application::Run(), 10);
  // A single entry also shows that the first run, which ended by its frame count, sent no quit.
  EXPECT_EQ(l->log, (std::vector<std::string>{"quit"}));
}

TEST_F(AppTest, PauseAndResumeReachComponents) {
  auto* l = GameObject::Create("l")->AddComponent<AppListener>();
  GameObject* off = GameObject::Create("off");
  auto* sleeping = off->AddComponent<AppListener>();
  off->SetActive(false);
  Application::Pause(true);
  // Pausing while already paused must not reach the components a second time.
  Application::Pause(true);
  Application::Pause(false);
  EXPECT_EQ(l->log, (std::vector<std::string>{"pause", "resume"}));
  EXPECT_TRUE(sleeping->log.empty()) << "inactive components hear nothing";
}

TEST_F(AppTest, OpensOnlyWebAndStoreAddresses) {
  LogCapture log;
  auto headless = std::make_unique<HeadlessPlatform>();
  // Kept because ownership moves to Application on the next line; the pointer holds until the
  // platform is replaced or reset.
  HeadlessPlatform* h = headless.get();
  Application::SetPlatform(std::move(headless));
  EXPECT_TRUE(Application::OpenURL("https://example.org/app?id=korvanta"));
  EXPECT_TRUE(Application::OpenURL("market://details?id=com.korvanta.game"));
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  // An accepted scheme is not enough: this address contains spaces and is refused as well.
  EXPECT_FALSE(Application::OpenURL("https://x.org/a b; rm -rf ~"));
  EXPECT_EQ(h->openedUrls().size(), 2u);
  EXPECT_EQ(log.Count("Refused to open address: file:///etc/passwd"), 1);
}

TEST_F(AppTest, OneFrameRunsEventsHooksClockGameThenPresent) {
  Application::SetPlatform(std::make_unique<NotingPlatform>());
  Application::SetFrameHooks(std::make_unique<NotingHooks>());
  GameObject::Create("u")->AddComponent<NotingUpdate>();
  struct Case {
    bool virtualClock;
    // The steps of one frame, in order. With the virtual clock both "measure" and "timed" drop
    // out, leaving six steps instead of eight.
    std::vector<std::string> frame;
  } cases[] = {
      {false,
       {"events", "begin with input", "measure", "timed 0.050", "update 0.050", "after", "before present", "present"}},
      // The virtual clock never asks the platform (a screenshot run's frames
      // are the same whatever the machine's speed).
      {true, {"events", "begin with input", "update 0.017", "after", "before present", "present"}},
  };
  for (const Case& c : cases) {
    g_steps.clear();
    RunOptions o;
    o.frames = 3;
    o.virtualClock = c.virtualClock;
    std::vector<int64_t> numbers;
    o.afterFrame = [&](int64_t n) {
      numbers.push_back(n);
      g_steps.push_back("after");
    };
    EXPECT_EQ(Application::Run(o), 3);
    // Numbering starts at 1 again for each run, as the second case shows.
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 3}));
    // Stops the test on a wrong total, since the loop below matches steps to the list by position:
    // with eight steps to a frame, step 8 is compared with entry 0 again.
    ASSERT_EQ(g_steps.size(), 3 * c.frame.size()) << "virtual clock " << c.virtualClock;
    for (size_t i = 0; i < g_steps.size(); ++i)
      EXPECT_EQ(g_steps[i], c.frame[i % c.frame.size()]) << "step " << i << ", virtual clock " << c.virtualClock;

    g_steps.clear();
    FrameOptions one;
    one.virtualClock = c.virtualClock;
    one.afterFrame = [] { g_steps.push_back("after"); };
    Application::Frame(one);
    EXPECT_EQ(g_steps, c.frame) << "a single frame (the browser's callback), virtual clock " << c.virtualClock;
  }
  Application::Reset();
  EXPECT_EQ(Application::frameHooks(), nullptr) << "Reset releases the hooks with the platform";
}
