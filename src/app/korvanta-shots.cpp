// korvanta-shots: one screenshot of one screen of the game, offscreen.
// It boots the game as `korvanta --screenshot` does (its own temporary data
// folder, the virtual clock), walks to the screen asked for by pressing the
// screens' own buttons or playing the race, and writes the frame as PNG.
// scripts/screenshots runs it for the whole set (make screenshots).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/RaceSim.h"
#include "app/TempFolder.h"
#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderFrameHooks.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/UiRenderer.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "services/DailyReward.h"
#include "services/DailyRewardsWindow.h"
#include "shop/ShopPanel.h"
#include "ui/PausePanels.h"
#include "ui/ResultPanels.h"
#include "ui/Screens.h"
#include "world/LevelData.h"
#include "world/ThemeManager.h"

namespace {

constexpr const char* kUsage =
    "usage: korvanta-shots --shot NAME --out FILE [--size WxH] [--level N] [--seed S]\n"
    "  NAME: home, countdown, start, race, knockdown, win, loss, shop0..shop3,\n"
    "        pause, settings, howto\n"
    "  --size   window pixels (default 540x960)\n"
    "  --level  the level the player is on (default 1)\n"
    "  --seed   the run's random draws (the theme among them; default 1)\n";

// The defaults repeat those quoted in kUsage.
struct Options {
  std::string shot, out;
  int width = 540, height = 960, level = 1;
  uint64_t seed = 1;
};

bool Parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves the outer loop's index past it, so
    // the value is not read as an option in its turn.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--shot") {
      if (!value(o.shot)) return false;
    } else if (a == "--out") {
      if (!value(o.out)) return false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64 ||
          o.width > 4096 || o.height > 4096) {
        error = "--size is WxH, 64 to 4096 each, not '" + v + "'";
        return false;
      }
    } else if (a == "--level") {
      if (!value(v)) return false;
      // Text that does not start with a number gives 0, which the test below refuses along with
      // negative levels.
      o.level = std::atoi(v.c_str());
      if (o.level < 1) {
        error = "--level counts from 1";
        return false;
      }
    } else if (a == "--seed") {
      if (!value(v)) return false;
      o.seed = std::strtoull(v.c_str(), nullptr, 10);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // Only the presence of a shot name is checked here; an unknown name is found by Director::Step
  // once the home screen is up.
  if (o.shot.empty() || o.out.empty()) error = "give --shot and --out";
  return error.empty();
}

// What the shot waits for, frame by frame, once the home screen is up.
class Director {
 public:
  explicit Director(const Options& o) : o_(o) {}

  // True on the frame to write.
  bool Frame() {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->homePanel) return false;
    // Until the home screen is ready nothing is counted. The first ready frame presses the button
    // for the shot, once, and `since_` counts the frames after it.
    if (!homeUp_) {
      if (!HomeReady(*ui)) return false;
      homeUp_ = true;
      return Begin(*ui);
    }
    ++since_;
    return Step(*ui);
  }

  bool failed() const { return failed_; }

 private:
  static bool HomeReady(UIManager& ui) {
    if (engine::SceneManager::GetActiveScene().buildIndex() != int(SceneId::GameScene)) return false;
    // A daily reward waiting comes up first: close its window, claiming nothing.
    DailyRewards* calendar = ui.DailyRewardCalendar();
    auto* daily = calendar ? calendar->gameObject()->GetComponent<DailyRewardsWindow>() : nullptr;
    if (calendar && !calendar->started()) return false;
    if (daily && daily->PressThrough()) return false;
    return ui.homePanel->started();
  }

  bool Begin(UIManager& ui) {
    const std::string& s = o_.shot;
    // `since_` is still 0 here, so this answers false and Step repeats the wait on the following
    // frames.
    if (s == "home") return Wait(30);
    if (s == "settings") {
      ui.homePanel->OnButtonSetting();
    } else if (s == "howto") {
      ui.homePanel->OnButtonHowToPlay();
    } else if (s.rfind("shop", 0) == 0 && s.size() == 5) {
      ui.homePanel->OnButtonShop();
      // The fifth character picks the shop tab: "shop2" opens option 2.
      if (ui.shopPanel) ui.shopPanel->OnButtonOption(s[4] - '0');
    } else {
      // Any other name starts a race, including one that Step will then reject.
      racing_ = true;
      ui.homePanel->OnButtonPlay();
    }
    return false;
  }

  bool Wait(int frames) { return since_ >= frames; }

  // Decides on each later frame whether this is the one to write. Menu shots wait a fixed number
  // of frames; race shots go by frames spent playing, frames spent down or frames with the result
  // panel up.
  bool Step(UIManager& ui) {
    const std::string& s = o_.shot;
    if (!racing_) return Wait(s.rfind("shop", 0) == 0 ? 90 : 30);
    GameManager* gm = GameManager::Instance.get();
    PlayerController* p = PlayerController::Instance.get();
    if (s == "countdown") return Wait(45);
    const bool playing = gm && gm->stateGame == StateGame::Playing;
    // Tested before the counter rises, so the bot is reset exactly once, on the first frame of
    // play.
    if (playing && raceFrames_ == 0) bot_.Reset();
    if (playing) ++raceFrames_;
    if (s == "start") return raceFrames_ == 20;
    if (s == "pause") {
      if (raceFrames_ == 120 && ui.inGamePanel) ui.inGamePanel->OnButtonPause();
      // The left side has to come first: pausedAt records the frame of its first call, so it must
      // not be called before the race reaches frame 120.
      return raceFrames_ >= 120 && since_ >= pausedAt(120);
    }
    if (s == "race") {
      if (playing) bot_.Frame();
      return raceFrames_ == 60 * 9;
    }
    if (s == "knockdown") {
      // Runs into whatever comes; the frame just after the first fall.
      if (playing && !bot_.pressed()) bot_.Hold(true);
      if (p && p->curStateAlive == StateAlive::Die) ++downFrames_;
      // The count adds up all frames spent down, so the shot is the twelfth of them and not the
      // moment of impact.
      if (downFrames_ == 12) return true;
      return Timeout(60 * 60);
    }
    if (s == "win" || s == "loss") {
      // Only the win shot has the bot drive. For a loss nothing is pressed, and the shot waits for
      // the loss panel.
      if (playing && s == "win") bot_.Frame();
      const bool up = s == "win" ? ui.winPanel && ui.winPanel->gameObject()->activeInHierarchy()
                                 : ui.lossPanel && ui.lossPanel->gameObject()->activeInHierarchy();
      if (up) ++resultFrames_;
      // Writes the hundredth frame on which the panel is up, well after it first appears.
      if (resultFrames_ == 100) return true;
      return Timeout(60 * 150);
    }
    std::fprintf(stderr, "korvanta-shots: unknown shot '%s'\n", s.c_str());
    // Answering true together with this flag makes main stop at once, write no picture and return
    // 1.
    failed_ = true;
    return true;
  }

  // Frames in the pause screen before the shot: past its fade-in.
  int pausedAt(int) {
    // Only the first call sets the mark, which keeps the target fixed: a first call at frame 400
    // gives 420 then and on each later call.
    if (pausedSince_ < 0) pausedSince_ = since_;
    return pausedSince_ + 20;
  }

  // Counts from the button press on the home screen, not from the start of play. Running out is
  // not a failure: the current frame is written and the exit code does not change.
  bool Timeout(int frames) {
    if (since_ < frames) return false;
    std::fprintf(stderr, "korvanta-shots: '%s' did not come up in time; writing the frame anyway\n", o_.shot.c_str());
    return true;
  }

  // A reference, so the options in main have to outlive the director.
  const Options& o_;
  bool homeUp_ = false, racing_ = false, failed_ = false;
  int since_ = 0, raceFrames_ = 0, downFrames_ = 0, resultFrames_ = 0, pausedSince_ = -1;
  sim::CarefulBot bot_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  if (!Parse(argc, argv, o, error)) {
    std::fprintf(stderr, "korvanta-shots: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  content::RegisterContent();
  AssetDataCache* list = AssetDataCache::Instance();
  // Checked before the window and the data folder exist, so a wrong level number leaves nothing to
  // clean up.
  if (!list || o.level > list->count()) {
    std::fprintf(stderr, "korvanta-shots: no level %d in the level list\n", o.level);
    return 2;
  }
  engine::WindowOptions win;
  win.width = o.width;
  win.height = o.height;
  win.hidden = true;
  win.paceFrames = false;
  win.resizable = false;
  std::string why;
  auto platform = engine::Window::Open(win, &why);
  if (!platform) {
    std::fprintf(stderr, "korvanta-shots: no GL context (%s); try SDL_VIDEODRIVER=offscreen\n", why.c_str());
    return 1;
  }
  engine::Application::SetPlatform(std::move(platform));
  engine::Application::SetFrameHooks(std::make_unique<engine::RenderFrameHooks>());

  app::SweepStaleFolders("korvanta-shot");
  const std::string data = app::MakeRunFolder("korvanta-shot", &why);
  if (data.empty()) {
    std::fprintf(stderr, "korvanta-shots: no data folder: %s\n", why.c_str());
    return 1;
  }
  engine::Log::SetConsole(false);
  engine::Prefs::Open(data);
  // The option counts levels from 1 and this call from 0, so --level 1 passes 0. The preferences
  // are opened on the run's own folder first.
  DataCache::CurrentLevel(o.level - 1);
  // Seeded before the first scene is loaded, so the draws made from there on follow from --seed.
  engine::Random::InitState(o.seed);
  engine::Runtime::GetSystem<engine::Renderer>();
  engine::Runtime::GetSystem<engine::UiRenderer>();
  engine::SceneManager::LoadScene(int(SceneId::Loading));

  Director director(o);
  int result = 0;
  bool written = false;
  engine::RunOptions run;
  // An upper bound for the whole run: 14400 frames against the longest wait in Director, 9000,
  // which leaves 5400 for loading and reaching the home screen.
  run.frames = 60 * 240;
  run.virtualClock = true;
  run.afterFrame = [&](int64_t) {
    // Once a frame has been chosen the director is not asked again, so any frame that still runs
    // after Quit cannot write a second picture.
    if (written || !director.Frame()) return;
    written = true;
    // The failure test comes first, so an unknown shot never creates the output file.
    if (director.failed() || !engine::Screenshot::WritePng(o.out)) result = 1;
    engine::Application::Quit();
  };
  engine::Application::Run(run);
  if (!written) {
    std::fprintf(stderr, "korvanta-shots: the home screen never came up\n");
    result = 1;
  }
  if (ThemeManager* t = ThemeManager::Recorded(); t && result == 0)
    std::printf("korvanta-shots: %s (theme %d)\n", o.out.c_str(), t->curTheme);
  // The game and the platform are torn down while the preferences are still open; those are closed
  // next, and their folder is removed last.
  engine::Runtime::Reset();
  engine::Application::Reset();
  engine::Prefs::Close();
  app::RemoveFolder(data);
  return result;
}
