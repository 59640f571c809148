// The headless app loop: frames, quit, pause, and opening addresses.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Application.h"

using namespace engine;

namespace {
// Runs the headless application loop and records what reaches components. AppListener logs pause,
// resume and quit, and can end the loop itself by asking to quit on a chosen update. The fixture
// resets Application before and after each test, because its state is static and would carry over.
// The last test swaps in its own platform to count the addresses that get through.
struct AppListener : Component {
  std::vector<std::string> log;
  int updates = 0;
  // Updates count up from 1, so -1 never matches and the loop is left to its frame limit.
  int quitAfter = -1;
  void Update() override {
    if (++updates == quitAfter) Application::Quit();
  }
  void OnApplicationPause(bool p) override { log.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { log.push_back("quit"); }
};

struct AppTest : ::testing::Test {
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
  // The listener has 30 updates behind it, so it quits on the tenth more; that frame still counts.
  EXPECT_EQ(Application::Run(), 10);
  EXPECT_EQ(l->log, (std::vector<std::string>{"quit"}));
}

TEST_F(AppTest, PauseAndResumeReachComponents) {
  auto* l = GameObject::Create("l")->AddComponent<AppListener>();
  GameObject* off = GameObject::Create("off");
  auto* sleeping = off->AddComponent<AppListener>();
  off->SetActive(false);
  Application::Pause(true);
  // A repeated pause changes nothing and is not reported again.
  Application::Pause(true);
  Application::Pause(false);
  EXPECT_EQ(l->log, (std::vector<std::string>{"pause", "resume"}));
  EXPECT_TRUE(sleeping->log.empty()) << "inactive components hear nothing";
}

TEST_F(AppTest, OpensOnlyWebAndStoreAddresses) {
  LogCapture log;
  auto headless = std::make_unique<HeadlessPlatform>();
  // Ownership moves to Application below, so this raw pointer is kept to inspect the platform
  // while it is installed.
  HeadlessPlatform* h = headless.get();
  Application::SetPlatform(std::move(headless));
  EXPECT_TRUE(Application::OpenURL("https://example.org/app?id=korvanta"));
  EXPECT_TRUE(Application::OpenURL("market://details?id=com.korvanta.game"));
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  // An accepted scheme is not enough; the rest of the address is checked too.
  EXPECT_FALSE(Application::OpenURL("https://x.org/a b; rm -rf ~"));
  EXPECT_EQ(h->openedUrls().size(), 2u);
  EXPECT_EQ(log.Count("Refused to open address: file:///etc/passwd"), 1);
}
