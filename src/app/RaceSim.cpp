#include "app/RaceSim.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/TempFolder.h"
#include "common/PoolManager.h"
#include "content/Content.h"
#include "content/Course.h"
#include "content/TrapCourse.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/DataCache.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "services/AdSandbox.h"
#include "services/AnalyticsService.h"
#include "services/DailyRewardsWindow.h"
#include "ui/ResultPanels.h"
#include "ui/Screens.h"
#include "world/LevelData.h"
#include "world/MapManger.h"

using namespace engine;

namespace sim {

namespace {

constexpr double kFrame = Time::kHeadlessFrame;
// Where the bot's finger rests: below every button of the in-game screen.
constexpr Vec2 kTouchPoint{540.0f, 1500.0f};
constexpr size_t kRecordedRuns = 4096;
// The bot looks further ahead than the AI (it sees the whole road) and
// stops when a trap is this close; after waiting this long it tries anyway.
constexpr float kBotLookAhead = 2.5f;
constexpr double kBotPatienceSeconds = 2.0;
constexpr double kBotCommitSeconds = 1.0;
// Its side look: how far to each side of its line and how far ahead it
// watches for dangers coming in, and how soon a danger must reach its line
// to count (about the time it takes to run past a trap from where it waits).
constexpr float kBotSideReach = 4.0f;
constexpr float kBotSideAhead = 3.5f;
constexpr float kBotSideSeconds = 0.8f;
// A danger whose near side is closer ahead than this is beside the racer
// already: stopping there would leave it inside the sweep, so it runs on.
constexpr float kBotSideNear = 0.7f;
// Half the width of the racer's line (the look-ahead box's half width).
constexpr float kBotLineHalfWidth = 0.5f;
// Slower than this sideways is standing still (a shaking part, a still trap).
constexpr float kBotSideMinSpeed = 0.5f;
// Off the road's rails: how far ahead it looks for ground, and how far down
// (a step down to a lower road is ground, open water is not).
constexpr float kBotGroundAhead = 0.6f;
constexpr float kBotGroundDepth = 6.0f;
// Ground this close under the racer's feet (from 0.2 above them) is what it stands on.
constexpr float kBotStandingGap = 0.6f;
// Frames allowed for the scenes to load and the home screen to come up.
constexpr int kBootFrames = 600;

struct Tracked {
  Ref<CharacterController> racer;
  bool player = false;
  int knockDowns = 0;
  bool down = false;
};

class Run {
 public:
  Run(const Options& o, Observer* obs) : opt_(o), observer_(obs) {}

  Result Play() {
    Result r;
    AssetDataCache* list = AssetDataCache::Instance();
    const std::string& problem = AssetDataCache::LoadProblem();
    if (list && !opt_.trapCourse.empty()) {
      if (!AddTrapCourse(*list, r.error)) return r;
      opt_.level = list->count();
    }
    r.level = opt_.level;
    const int index = opt_.level - 1;
    if (!list) {
      r.error = "the level list did not load: " + (problem.empty() ? std::string("unknown error") : problem);
      return r;
    }
    if (opt_.trapCourse.empty() && (index < 0 || index >= int(list->levelNames.size()))) {
      r.error = "level " + std::to_string(opt_.level) + " is not in the level list (" +
                std::to_string(list->levelNames.size()) + " levels)";
      return r;
    }
    r.levelName = opt_.trapCourse.empty() ? list->levelNames[size_t(index)] : list->levelData.back().assetName;
    const LevelData* data = index < list->count() ? list->GetLevelData(index) : nullptr;
    if (!data) {
      // The list stops at its first broken level: this one, or an earlier one that holds back the rest.
      const int broken = list->count() + 1;
      const std::string why = problem.empty() ? FirstError() : problem;
      r.error = "level " + std::to_string(opt_.level) + " (" + r.levelName + ") ";
      if (broken == opt_.level)
        r.error += "did not load: " + why;
      else
        r.error += "is not played: the level list stops at level " + std::to_string(broken) + " (" +
                   list->levelNames[size_t(broken - 1)] + "): " + why;
      return r;
    }
    r.bonus = data->isLevelBonus;
    DataCache::CurrentLevel(index);
    r.coinsBefore = DataCache::TotalCoins();

    SceneManager::LoadScene(int(SceneId::Loading));
    for (int round = 1; round <= 2; ++round) {
      RoundResult rr;
      rr.round = round;
      const bool played = PlayRound(rr, r.error);
      r.gameSeconds = Time::timeAsDouble();
      if (!played) return r;
      r.rounds.push_back(rr);
      GameManager* gm = GameManager::Instance.get();
      const bool second =
          opt_.rounds && rr.state == "Win" && gm && gm->curZone == 0 && data->numCharacter == 3 && gm->indexWin >= 1;
      if (!second) break;
      // What the win screen's Next does: the second round's game scene.
      gm->SetValueNextLevel();
    }
    r.totalCoins = DataCache::TotalCoins();
    CopyCounts(r);
    r.input = result_.input;
    r.ok = true;
    return r;
  }

  void Soak(const SoakOptions& so, const std::function<void(const SoakSample&)>& progress, SoakResult& out) {
    AssetDataCache* list = AssetDataCache::Instance();
    const int count = list ? list->count() : 0;
    if (count == 0) {
      const std::string& problem = AssetDataCache::LoadProblem();
      out.error =
          "no level to play: " + (problem.empty() ? std::string("the level list names none that loads") : problem);
      return;
    }
    DataCache::CurrentLevel(std::clamp(so.firstLevel - 1, 0, count - 1));
    SceneManager::LoadScene(int(SceneId::Loading));
    bool replayed = false;
    int loadsBefore = -1;
    for (int race = 1; race <= so.races; ++race) {
      Rearm(so.wallSecondsPerRace);
      // The capture is only read for this race's first error; kept whole it
      // would grow by every line of every race.
      log_.Clear();
      // Nor is the recording of the finger kept from race to race.
      result_.input.clear();
      RoundResult rr;
      std::string error;
      if (!PlayRound(rr, error, replayed, loadsBefore)) {
        out.error =
            "race " + std::to_string(race) + " (level " + std::to_string(DataCache::CurrentLevel() + 1) + "): " + error;
        return;
      }
      MapManger* map = MapManger::Instance.get();
      GameManager* gm = GameManager::Instance.get();
      UIManager* ui = UIManager::Instance();
      const int index = map->curLevel;
      SoakSample sample;
      sample.race = race;
      sample.level = index + 1;
      sample.round = gm->curZone + 1;
      sample.result = rr.screen == "bonus" ? "Bonus" : rr.state;
      sample.raceSeconds = rr.raceSeconds;
      Measure(sample);
      out.samples.push_back(sample);
      if (progress) progress(sample);
      if (race == so.races) break;

      // On to the next race the way a player gets there from the result screen.
      loadsBefore = SceneManager::loadCount();
      const LevelData* data = map->curData;
      const bool secondRound =
          rr.state == "Win" && gm->curZone == 0 && data && data->numCharacter == 3 && gm->indexWin >= 1;
      const bool last = index + 1 >= count;
      if (rr.screen == "win" && (secondRound || !last)) {
        replayed = false;
        if (!Tap(ui->winPanel ? ui->winPanel->btnNext.get() : nullptr, "the win screen's Next", out.error)) return;
      } else if (rr.screen == "bonus" && !last) {
        replayed = false;
        if (!Tap(ui->levelBonusPanel ? ui->levelBonusPanel->btnNothank.get() : nullptr, "the bonus screen's No thanks",
                 out.error))
          return;
      } else {
        // A loss would replay its level and the last level has no next one:
        // the stored level moves on first, so the replay's reload builds the next.
        replayed = true;
        DataCache::CurrentLevel(last ? 0 : index + 1);
        if (rr.screen == "loss") {
          if (!Tap(ui->lossPanel ? ui->lossPanel->btnReplay.get() : nullptr, "the loss screen's Replay", out.error))
            return;
        } else {
          if (ui->winPanel) ui->winPanel->Hide();
          if (ui->levelBonusPanel) ui->levelBonusPanel->Hide();
          gm->SetValueReplay();
        }
      }
    }
    out.ok = true;
  }

 private:
  void Rearm(double wallSeconds) {
    deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wallSeconds));
  }

  static void Measure(SoakSample& s) {
    s.residentKiB = ResidentKiB();
    s.objects = Object::liveCount();
    const TweenSystem* tweens = Runtime::TryGetSystem<TweenSystem>();
    s.tweens = tweens ? tweens->activeCount() : 0;
    s.coroutines = Runtime::coroutineCount();
    s.pooled = GameCommon::PoolManager::CountAllPooled();
    s.spawned = GameCommon::PoolManager::CountAllSpawned();
    s.poolRecord = GameCommon::PoolManager::RecordSize();
  }

  // A finger's tap at the button's centre once the button is on screen
  // (the bonus screen's No thanks comes a moment after the screen).
  bool Tap(Button* b, const char* what, std::string& error) {
    constexpr int kWaitFrames = 600;
    for (int i = 0; i < kWaitFrames && b && !b->gameObject()->activeInHierarchy(); ++i) Step();
    if (!b || !b->gameObject()->activeInHierarchy()) {
      error = std::string(what) + " did not come up";
      return false;
    }
    Canvas::ForceUpdateCanvases();
    const Vec2 at = RectTransform::Of(b->gameObject())->canvasRect().center();
    EventSystem::Instance().ProcessPointer(0, PointerEvent::Type::Down, at);
    Step();
    EventSystem::Instance().ProcessPointer(0, PointerEvent::Type::Up, at);
    return true;
  }

  /// Lays the trap course after the levels that loaded (for this run only:
  /// RunLevel takes it away again). False with the message when it cannot.
  bool AddTrapCourse(AssetDataCache& list, std::string& error) {
    const PrefabsCache* catalogue = PrefabsCache::Instance();
    if (!catalogue) {
      error = "the template catalogue did not load: " + PrefabsCache::LoadProblem();
      return false;
    }
    std::vector<int> traps;
    if (opt_.trapCourse == "all") {
      traps = content::TrapTemplateIndices(*catalogue);
    } else {
      size_t from = 0;
      while (from <= opt_.trapCourse.size()) {
        const size_t comma = std::min(opt_.trapCourse.find(',', from), opt_.trapCourse.size());
        const std::string name = opt_.trapCourse.substr(from, comma - from);
        const int i = content::TrapIndex(*catalogue, name);
        if (i < 0 || name.rfind("Trap", 0) != 0) {
          error = "no trap template named '" + name + "' in the catalogue";
          return false;
        }
        traps.push_back(i);
        from = comma + 1;
      }
    }
    if (traps.empty()) {
      error = "the catalogue lists no trap template";
      return false;
    }
    // A timed run (--for) must not reach the finish first: at the racers' best pace
    // (about 9 m/s) the course has to be longer than the run.
    int repeat = 1;
    if (opt_.runSeconds > 0.0) {
      const double pieces = std::ceil(opt_.runSeconds * 9.0 / double(content::kStraightLength));
      repeat = std::max(1, int(std::ceil(pieces / double(traps.size()))));
      const int fits =
          int(std::min((LevelLimits::kMaxRoads - 1) / traps.size(), LevelLimits::kMaxTraps / (2 * traps.size())));
      repeat = std::min(repeat, std::max(fits, 1));
    }
    std::string why;
    LevelData level = content::TrapCourse(*catalogue, traps, repeat, why);
    if (opt_.trapHeading != 0.0f) content::TurnCourse(level, opt_.trapHeading);
    if (!why.empty()) {
      error = "the trap course cannot be laid: " + why;
      return false;
    }
    // After the levels that loaded: the builder finds it by that index. The
    // names stay those of the list (a broken level may have left more names
    // than levels).
    list.levelData.push_back(std::move(level));
    return true;
  }

  std::string FirstError() const {
    for (const LogLine& l : log_.lines())
      if (l.level == LogLevel::Error) return l.text;
    return "unknown error";
  }

  // The app's frame on the virtual clock, as the game runs it headless.
  void Step() {
    FrameOptions frame;
    frame.virtualClock = true;
    Application::Frame(frame);
  }

  void CopyCounts(Result& r) const {
    r.errorLines = result_.errorLines;
    r.firstErrorLine = result_.firstErrorLine;
    r.objectsPeakFirstHalf = result_.objectsPeakFirstHalf;
    r.objectsPeakSecondHalf = result_.objectsPeakSecondHalf;
    r.poolPeakFirstHalf = result_.poolPeakFirstHalf;
    r.poolPeakSecondHalf = result_.poolPeakSecondHalf;
  }

  // The wall-clock limit: true (with the message) once the run took longer than allowed.
  bool OutOfTime(std::string& error) const {
    if (Clock::now() < deadline_) return false;
    error = "level " + std::to_string(opt_.level) + " stopped after " + Fixed(opt_.wallSeconds, 0) +
            " s of real time (the wall-clock limit), at " + Fixed(Time::timeAsDouble(), 1) + " s of game time";
    return true;
  }

  // `replayed`: the game scene was reloaded by Replay, which starts the
  // count-down itself; otherwise the round waits for the home screen and
  // presses Play. Either way only a game scene loaded after `loadsBefore`
  // counts, so the course of the race just played is never taken for the next.
  bool PlayRound(RoundResult& rr, std::string& error, bool replayed = false, int loadsBefore = -1) {
    HomePanel* home = nullptr;
    if (!WaitForGameScene(replayed, loadsBefore, home, error)) return false;
    MapManger* map = MapManger::Instance.get();
    GameManager* gm = GameManager::Instance.get();
    UIManager* ui = UIManager::Instance();
    if (!map->curData) {
      error = "the level builder found no level: " + FirstError();
      return false;
    }
    SetUpRacers(*map, *ui);
    if (home) home->OnButtonPlay();
    // The hold and the bot put the finger down at once and keep it there
    // through the count-down, unless they start late. A replay sets the
    // finger as recorded, frame by frame.
    bot_.Reset();
    const size_t round = result_.input.size();
    result_.input.emplace_back();
    // Room for the finger's changes, so that racing frames allocate nothing
    // (a careful race changes it a few hundred times at most).
    result_.input.back().runs.reserve(kRecordedRuns);
    replaying_ = !opt_.replay.empty();
    replayFrames_ = replaying_ && round < opt_.replay.size() ? opt_.replay[round].Expand() : std::vector<bool>{};
    if (replaying_) {
      if (!replayFrames_.empty() && replayFrames_[0]) Press(true);
    } else if (opt_.player != Policy::Idle && opt_.lateSeconds <= 0.0) {
      Press(true);
    }

    RaceEnd end;
    if (!Race(*gm, *ui, end, error)) return false;
    CountErrorLines(end.logFrom);
    if (!end.screen) {
      error = end.raceStart < 0.0 ? "the race did not start"
                                  : "level " + std::to_string(opt_.level) + " did not finish within " +
                                        Fixed(opt_.limitSeconds, 0) + " s of game time";
      return false;
    }
    ReportRound(*map, *gm, end, rr);
    return true;
  }

  // Steps until the round can begin: the game scene is up with its racers set
  // up, and the home screen shows (or, after Replay, the replay has begun).
  // Adverts and the daily reward window are closed on the way.
  bool WaitForGameScene(bool replayed, int loadsBefore, HomePanel*& home, std::string& error) {
    bool ready = false;
    for (int i = 0; i < kBootFrames && !ready; ++i) {
      if (OutOfTime(error)) return false;
      Step();
      // Ask for the screen manager only once the game scene is up: before, the
      // request would log that no scene holds one.
      if (SceneManager::GetActiveScene().buildIndex() != int(SceneId::GameScene)) continue;
      // An interstitial between races: the bot skips it with its close button.
      if (AdSandbox::TestAdvert* ad = AdSandbox::TestAdvert::Current()) {
        ad->Close();
        continue;
      }
      if (SceneManager::loadCount() <= loadsBefore) continue;
      UIManager* ui = UIManager::Instance();
      // The run's fresh data has a daily reward waiting over the home screen: the bot closes the window.
      if (ui && ui->dailyReward)
        if (auto* daily = ui->dailyReward->GetComponent<DailyRewardsWindow>(); daily && daily->PressThrough()) continue;
      const bool setUp = MapManger::Instance && PlayerController::Instance && PlayerController::Instance->isSetUp();
      if (!setUp || !ui) continue;
      if (replayed) {
        ready = GameManager::Instance && !GameManager::Instance->isReplay;
      } else if (ui->homePanel && ui->homePanel->started() && ui->homePanel->gameObject()->activeSelf()) {
        home = ui->homePanel.get();
        ready = true;
      }
    }
    if (!ready) {
      error = "the game scene did not come up: " + FirstError();
      return false;
    }
    return true;
  }

  // The racers to follow this round (the AI's left out when racing alone),
  // and no result screen left up from the last one.
  void SetUpRacers(MapManger& map, UIManager& ui) {
    if (opt_.alone)
      for (auto& e : map.enemies)
        if (e) e->gameObject()->SetActive(false);
    tracked_.clear();
    tracked_.push_back({map.player, true});
    for (auto& e : map.enemies)
      if (e && e->gameObject()->activeSelf()) tracked_.push_back({e, false});
    if (ui.winPanel) ui.winPanel->gameObject()->SetActive(false);
    if (ui.lossPanel) ui.lossPanel->gameObject()->SetActive(false);
    if (ui.levelBonusPanel) ui.levelBonusPanel->gameObject()->SetActive(false);
  }

  // How a round's frames ended: the result screen that came up (none when
  // the race ran out of game time), when the race started (-1: it never
  // did), and the first log line written during the race.
  struct RaceEnd {
    const std::string* screen = nullptr;
    double raceStart = -1.0;
    size_t logFrom = 0;
  };

  // Steps from the count-down to a result screen, the game-time limit or the
  // end of a timed run, with the player's finger as the policy moves it;
  // the finger is lifted at the end. False with the message when the wall
  // clock runs out first.
  bool Race(GameManager& gm, UIManager& ui, RaceEnd& end, std::string& error) {
    static const std::string kWin = "win", kLoss = "loss", kBonus = "bonus", kNone = "none";
    const bool presses = opt_.player != Policy::Idle;
    const bool soak = opt_.runSeconds > 0.0;
    if (soak) opt_.limitSeconds = std::max(opt_.limitSeconds, opt_.runSeconds + 1.0);
    end.logFrom = log_.lines().size();
    int64_t raceFrames = 0;
    // 64-bit: the frame budget of the longest limit the command line allows must not wrap.
    const int64_t maxFrames = int64_t(std::ceil((opt_.limitSeconds + 30.0) / kFrame));
    ReplayInput& recorded = result_.input.back();
    for (int64_t i = 0; i < maxFrames && !end.screen; ++i) {
      if (OutOfTime(error)) {
        if (bot_.pressed()) Press(false);
        return false;
      }
      // The state the game sees through this frame.
      recorded.Add(bot_.pressed());
      Step();
      const double now = Time::timeAsDouble();
      if (end.raceStart < 0.0 && gm.stateGame == StateGame::Playing) {
        end.raceStart = now;
        end.logFrom = log_.lines().size();
        if (observer_) observer_->RaceStarted();
      }
      if (end.raceStart >= 0.0 && soak) {
        // Once a game second is enough to see a pile-up.
        if (raceFrames++ % 50 == 0) Sample(now - end.raceStart < opt_.runSeconds * 0.5);
        if (now - end.raceStart >= opt_.runSeconds) {
          end.screen = &kNone;
          break;
        }
      }
      if (end.raceStart >= 0.0) {
        if (observer_) observer_->Frame();
        Track();
        const bool started = now - end.raceStart >= opt_.lateSeconds;
        if (replaying_) {
          const size_t next = size_t(i + 1);
          if (next < replayFrames_.size() && replayFrames_[next] != bot_.pressed()) Press(replayFrames_[next]);
        } else if (presses && started && opt_.player == Policy::Bot) {
          bot_.Frame();
        } else if (presses && started && !bot_.pressed() && gm.stateGame == StateGame::Playing) {
          Press(true);
        }
        if (gm.stateGame == StateGame::Playing && now - end.raceStart > opt_.limitSeconds) break;
      } else if (replaying_) {
        const size_t next = size_t(i + 1);
        if (next < replayFrames_.size() && replayFrames_[next] != bot_.pressed()) Press(replayFrames_[next]);
      }
      AnswerRatePopup();
      if (ui.winPanel && ui.winPanel->gameObject()->activeSelf())
        end.screen = &kWin;
      else if (ui.lossPanel && ui.lossPanel->gameObject()->activeSelf())
        end.screen = &kLoss;
      else if (ui.levelBonusPanel && ui.levelBonusPanel->gameObject()->activeSelf())
        end.screen = &kBonus;
    }
    if (bot_.pressed()) Press(false);
    return true;
  }

  // The rate popup (second win of a run) comes before the win screen: the bot answers Later.
  static void AnswerRatePopup() {
    if (GameCommon::UI::FrameShow::canvasFrame)
      if (auto* popup = GameCommon::UI::FrameShow::canvasFrame->gameObject()
                            ->GetComponentInChildren<GameCommon::UI::PanelConfirm>();
          popup && popup->btnNo)
        popup->btnNo->Press();
  }

  // The error lines logged since `from`, and the first of them.
  void CountErrorLines(size_t from) {
    for (size_t k = from; k < log_.lines().size(); ++k)
      if (log_.lines()[k].level == LogLevel::Error) {
        if (!result_.errorLines++) result_.firstErrorLine = log_.lines()[k].text;
      }
  }

  // The finished round: its screen and state, and each tracked racer's result.
  void ReportRound(const MapManger& map, const GameManager& gm, const RaceEnd& end, RoundResult& rr) {
    rr.screen = *end.screen;
    rr.state = gm.stateGame == StateGame::Win       ? "Win"
               : gm.stateGame == StateGame::Loss    ? "Loss"
               : gm.stateGame == StateGame::Playing ? "Playing"
                                                    : "None";
    rr.raceSeconds = Round(Time::timeAsDouble() - end.raceStart);
    for (const Tracked& t : tracked_) {
      RacerResult res;
      CharacterController* c = t.racer.get();
      if (!c) continue;
      res.name = c->nameCharacter.empty() ? c->gameObject()->name() : c->nameCharacter;
      res.isPlayer = t.player;
      res.knockDowns = t.knockDowns;
      res.covered = Round(c->GetPercentRoad());
      const double at = c->reachedTargetAt;
      res.finishTime = at >= 0.0 ? Round(at - end.raceStart) : -1.0;
      if (t.player && map.curData->isLevelBonus)
        res.coins = map.CoinsBonus;
      else if (t.player && rr.state == "Win")
        res.coins = GameDefine::coinsWin;
      for (size_t k = 0; k < gm.characterBoard.size(); ++k)
        if (gm.characterBoard[k].get() == c) res.place = int(k) + 1;
      if (map.curData->isLevelBonus && at >= 0.0) res.place = 1;
      rr.racers.push_back(res);
    }
  }

  void Sample(bool firstHalf) {
    // Counted in place: a list of them would allocate in the race being measured.
    int objects = 0;
    FindObjectOfTypeImpl([&objects](Component* c) -> Component* {
      objects += dynamic_cast<Transform*>(c) != nullptr;
      return nullptr;
    });
    const int pool = GameCommon::PoolManager::CountAllSpawned() + GameCommon::PoolManager::CountAllPooled();
    int& o = firstHalf ? result_.objectsPeakFirstHalf : result_.objectsPeakSecondHalf;
    int& p = firstHalf ? result_.poolPeakFirstHalf : result_.poolPeakSecondHalf;
    o = std::max(o, objects);
    p = std::max(p, pool);
  }

  void Track() {
    for (Tracked& t : tracked_) {
      if (!t.racer) continue;
      const bool down = t.racer->curStateAlive == StateAlive::Die;
      if (down && !t.down) ++t.knockDowns;
      t.down = down;
    }
  }

  void Press(bool down) { bot_.Hold(down); }

  static double Round(double s) { return std::round(s * 1000.0) / 1000.0; }
  static std::string Fixed(double v, int digits) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
  }

  using Clock = std::chrono::steady_clock;

  Options opt_;
  Observer* observer_;
  Clock::time_point deadline_ =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(opt_.wallSeconds));
  LogCapture log_;
  /// What the rounds gather beyond their own results (log and pool counts).
  Result result_;
  std::vector<Tracked> tracked_;
  CarefulBot bot_;
  /// Playing a recording: the finger of the current round, frame by frame.
  bool replaying_ = false;
  std::vector<bool> replayFrames_;
};

}  // namespace

void CarefulBot::Reset() {
  pressed_ = false;
  waited_ = committed_ = 0.0;
  seenCount_ = 0;
}

// The look ahead only sees what is already in the racer's line; a careful
// player also sees a wheel rolling in from the side or a swing coming down.
// From the stretch of its line just ahead it looks out to each side for the
// nearest danger and measures the gap against the one a frame ago: a danger
// that closes on the line fast enough to be on it within kBotSideSeconds
// counts as a trap ahead. Dangers that do not move (still traps at the
// road's edge) never count, nor those already beside the racer.
bool CarefulBot::SideDanger() {
  Transform* t = PlayerController::Instance->transform();
  const int mask = 1 << LayerMask::NameToLayer(LayerName(LayerInGame::Trap));
  const Vec3 right = t->right(), forward = t->forward();
  const Vec3 from = t->position() + Up() + forward * ((kBotSideNear + kBotSideAhead) * 0.5f);
  const Vec3 half(kBotLineHalfWidth, 1.0f, (kBotSideAhead - kBotSideNear) * 0.5f);
  bool danger = false;
  for (int side = 0; side < 2; ++side) {
    RaycastHit hit;
    Seen now;
    if (Physics::BoxCast(from, half, side == 0 ? right : -right, hit, t->rotation(), kBotSideReach, mask) &&
        hit.collider) {
      // Reaching back beside the racer: stopping would leave it in the sweep.
      const Aabb b = hit.collider->bounds();
      const Vec3 e = b.extents();
      const float depth = std::abs(forward.x) * e.x + std::abs(forward.y) * e.y + std::abs(forward.z) * e.z;
      if (glm::dot(b.center() - t->position(), forward) - depth >= kBotSideNear)
        now = {hit.collider.get(), hit.distance};
    }
    const Seen before = seen_[side];
    if (seenCount_ > 0 && now.collider && now.collider == before.collider) {
      const float closing = (before.gap - now.gap) / float(kFrame);
      if (closing > kBotSideMinSpeed && now.gap < closing * kBotSideSeconds) danger = true;
    }
    seen_[side] = now;
  }
  seenCount_ = 2;
  return danger;
}

void CarefulBot::Hold(bool down) {
  pressed_ = down;
  EventSystem::Instance().ProcessPointer(0, down ? PointerEvent::Type::Down : PointerEvent::Type::Up, kTouchPoint);
}

// Waits in front of a trap like a careful player, and tries its luck once
// it has waited long enough (a trap may never clear). Off the road's rails
// (a ferry, a jump) it also never runs where there is no ground ahead: that
// is a fall into the water, not a trap that may miss.
void CarefulBot::Frame() {
  PlayerController* p = PlayerController::Instance.get();
  if (!p || !GameManager::Instance || GameManager::Instance->stateGame != StateGame::Playing) return;
  // Off the rails on foot at the edge of what it stands on (a ferry's bank):
  // wait where no ground lies ahead. Where the racer does not stand on
  // anything the look finds (a climb's top, a slide) it says nothing.
  if (p->unFollowRoad && p->curStateAlive != StateAlive::Die) {
    Transform* t = p->transform();
    const Vec3 here = t->position() + Up() * 0.2f;
    RaycastHit under;
    const bool standing = Physics::Raycast(here, -Up(), under, kBotGroundDepth, GameDefine::kGroundMask) &&
                          under.distance <= kBotStandingGap;
    if (standing &&
        !Physics::Raycast(here + t->forward() * kBotGroundAhead, -Up(), kBotGroundDepth, GameDefine::kGroundMask)) {
      if (pressed_) Hold(false);
      waited_ = committed_ = 0.0;
      seenCount_ = 0;
      return;
    }
  }
  if (committed_ > 0.0) {
    committed_ -= kFrame;
    seenCount_ = 0;
    if (!pressed_) Hold(true);
    return;
  }
  Transform* t = p->transform();
  const int mask = 1 << LayerMask::NameToLayer(LayerName(LayerInGame::Trap));
  const bool side = p->curStateAlive != StateAlive::Die && SideDanger();
  const bool trap = p->curStateAlive != StateAlive::Die &&
                    (Physics::BoxCast(t->position() + Up(), Vec3(kBotLineHalfWidth, 1.0f, 0.5f), t->forward(),
                                      t->rotation(), kBotLookAhead, mask) ||
                     side);
  if (!trap) {
    waited_ = 0.0;
    if (!pressed_) Hold(true);
    return;
  }
  if (pressed_) Hold(false);
  waited_ += kFrame;
  if (waited_ >= kBotPatienceSeconds) {
    waited_ = 0.0;
    committed_ = kBotCommitSeconds;
  }
}

const char* PolicyName(Policy p) {
  switch (p) {
    case Policy::Hold: return "hold";
    case Policy::Idle: return "idle";
    default: return "bot";
  }
}

bool ParsePolicy(const std::string& s, Policy& out) {
  for (Policy p : {Policy::Hold, Policy::Bot, Policy::Idle})
    if (s == PolicyName(p)) {
      out = p;
      return true;
    }
  return false;
}

int LevelCount() {
  content::RegisterContent();
  AssetDataCache* list = AssetDataCache::Instance();
  return list ? int(list->levelNames.size()) : 0;
}

Result RunLevel(const Options& options) { return RunLevel(options, nullptr); }

namespace {
// The run's data folder is thrown away when the run ends, so it lives in
// memory where the system offers a memory-backed folder: the stores' syncs
// to disk (dozens a level, each a wait on a busy disk) then cost nothing.
// Elsewhere it is the system's temporary folder.
const std::string& RunFolderBase() {
  static const std::string base = [] {
    std::error_code ec;
    const char* shm = "/dev/shm";
    return std::filesystem::is_directory(shm, ec) && ::access(shm, W_OK | X_OK) == 0 ? std::string(shm) : std::string();
  }();
  return base;
}
}  // namespace

namespace {
// The game's launch state for a run of the simulator, in a data folder of the
// run's own (the player's real data is never touched: without that folder the
// store would fall back to the player's, so the run stops there). Returns the
// folder, or empty with the reason in `why`.
std::string BeginRun(uint64_t seed, std::string& why) {
  app::SweepStaleFolders("korvanta-sim", RunFolderBase());
  if (!RunFolderBase().empty()) app::SweepStaleFolders("korvanta-sim");
  std::string dir = app::MakeRunFolder("korvanta-sim", &why, RunFolderBase());
  if (dir.empty() && !RunFolderBase().empty()) dir = app::MakeRunFolder("korvanta-sim", &why);
  if (dir.empty()) return dir;
  Prefs::Open(dir);
  // The races' events go to the run's own event log, gone with the folder.
  AnalyticsService::Initialize(dir);
  Application::Reset();
  Runtime::Reset();
  // Every run starts from the game's launch state: the name library is
  // reordered by each race's draws, so it goes back to its shipped order.
  static const std::vector<std::string> launchNames = GameDefine::namesLib;
  GameDefine::namesLib = launchNames;
  Random::InitState(seed);
  // Before the level list is first read: it is checked against the registered templates.
  content::RegisterContent();
  return dir;
}

void EndRun(const std::string& dir) {
  Application::Reset();
  AnalyticsService::Shutdown();
  Prefs::Close();
  app::RemoveFolder(dir);
}
}  // namespace

Result RunLevel(const Options& options, Observer* observer) {
  const auto wallStart = std::chrono::steady_clock::now();
  std::string why;
  const std::string dir = BeginRun(options.seed, why);
  if (dir.empty()) {
    Result r;
    r.level = options.level;
    r.error = "no data folder for the run: " + why;
    return r;
  }
  Result r;
  {
    Run run(options, observer);
    r = run.Play();
  }
  Runtime::Reset();
  // The trap course was this run's own: the list is the player's again.
  if (!options.trapCourse.empty())
    if (AssetDataCache* list = AssetDataCache::Instance();
        list && !list->levelData.empty() && list->levelData.back().assetName == "trap course") {
      list->levelData.pop_back();
    }
  EndRun(dir);
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return r;
}

SoakResult RunSoak(const SoakOptions& options, const std::function<void(const SoakSample&)>& progress) {
  SoakResult out;
  const auto wallStart = std::chrono::steady_clock::now();
  std::string why;
  const std::string dir = BeginRun(options.seed, why);
  if (dir.empty()) {
    out.error = "no data folder for the run: " + why;
    return out;
  }
  {
    Options o;
    o.level = options.firstLevel;
    o.seed = options.seed;
    o.player = options.player;
    o.limitSeconds = options.limitSeconds;
    o.wallSeconds = options.wallSecondsPerRace;
    Run run(o, nullptr);
    run.Soak(options, progress, out);
    out.gameSeconds = Time::timeAsDouble();
  }
  Runtime::Reset();
  EndRun(dir);
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return out;
}

long ResidentKiB() {
  // statm's second field: resident pages.
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  if (statm >> size >> resident) return resident * (::sysconf(_SC_PAGESIZE) / 1024);
  return 0;
}

std::vector<std::string> SoakFaults(const std::vector<SoakSample>& samples, int reference) {
  std::vector<std::string> faults;
  const int n = int(samples.size());
  if (reference >= 1 && n > reference) {
    const long at = samples[size_t(reference - 1)].residentKiB, last = samples.back().residentKiB;
    if (at > 0 && std::abs(double(last - at)) >= 0.05 * double(at))
      faults.push_back(
          fmt::format("resident memory after race {} was {} KiB, after race {} {} KiB: {:+.1f} % (the bound is 5 %)",
                      reference, at, n, last, 100.0 * double(last - at) / double(at)));
  }
  // Counts follow the course, and later levels are longer: they are only
  // compared once every level has been met, against the highest value then.
  std::map<int, bool> seen;
  int warm = std::max(reference, 1);
  for (int i = 0; i < n; ++i)
    if (!seen[samples[size_t(i)].level]) {
      seen[samples[size_t(i)].level] = true;
      warm = std::max(warm, i + 1);
    }
  if (n <= warm) return faults;
  struct Count {
    const char* name;
    int64_t (*get)(const SoakSample&);
  };
  const Count counts[] = {
      {"objects", [](const SoakSample& s) { return s.objects; }},
      {"tweens", [](const SoakSample& s) { return int64_t(s.tweens); }},
      {"coroutines", [](const SoakSample& s) { return int64_t(s.coroutines); }},
      {"pooled copies", [](const SoakSample& s) { return int64_t(s.pooled); }},
      {"spawned copies", [](const SoakSample& s) { return int64_t(s.spawned); }},
  };
  for (const Count& c : counts) {
    int64_t before = 0;
    for (int i = 0; i < warm; ++i) before = std::max(before, c.get(samples[size_t(i)]));
    // Caches that fill as the run meets new looks and themes (materials,
    // meshes) add a little after the first lap; a leak adds race after race.
    const int64_t bound = before + std::max<int64_t>(2, before / 20);
    int worst = -1;
    for (int i = warm; i < n; ++i)
      if (c.get(samples[size_t(i)]) > bound && (worst < 0 || c.get(samples[size_t(i)]) > c.get(samples[size_t(worst)])))
        worst = i;
    if (worst >= 0)
      faults.push_back(fmt::format(
          "{} keep growing: {} after race {} (level {}), at most {} in races 1-{} (the bound is {})", c.name,
          c.get(samples[size_t(worst)]), worst + 1, samples[size_t(worst)].level, before, warm, bound));
  }
  return faults;
}

std::string SoakLine(const SoakSample& s) {
  return fmt::format(
      "race {} level {} round {}: {} after {:.1f} s; resident {} KiB, objects {}, tweens {}, coroutines {}, "
      "pool {} stored {} out {} recorded",
      s.race, s.level, s.round, s.result, s.raceSeconds, s.residentKiB, s.objects, s.tweens, s.coroutines, s.pooled,
      s.spawned, s.poolRecord);
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f)
          out += fmt::format("\\x{:02x}", c);
        else
          out += ch;
    }
  }
  return out;
}

std::string ToText(const Result& r) {
  auto time = [](double s) { return s < 0.0 ? std::string("-") : fmt::format("{:.2f}", s); };
  std::string out = fmt::format("level {} ({}){}\n", r.level, Printable(r.levelName), r.bonus ? ", bonus level" : "");
  if (!r.ok) return out + "  did not complete: " + Printable(r.error) + "\n";
  for (const RoundResult& rr : r.rounds) {
    out += fmt::format("  round {}: {} ({} screen) after {:.2f} s of race\n", rr.round, rr.state, rr.screen,
                       rr.raceSeconds);
    out += fmt::format("    {:<5} {:<14} {:<7} {:>8} {:>6} {:>6}\n", "place", "racer", "", "finish", "downs", "coins");
    for (const RacerResult& x : rr.racers)
      out += fmt::format("    {:<5} {:<14} {:<7} {:>8} {:>6} {:>6}\n", x.place ? std::to_string(x.place) : "-",
                         Printable(x.name), x.isPlayer ? "(you)" : "", time(x.finishTime), x.knockDowns, x.coins);
  }
  out += fmt::format("  coins: {} -> {}\n", r.coinsBefore, r.totalCoins);
  if (r.objectsPeakFirstHalf > 0) {
    out += fmt::format("  error lines: {}{}\n", r.errorLines,
                       r.errorLines ? " (first: " + Printable(r.firstErrorLine) + ")" : std::string());
    out += fmt::format("  scene objects at most: {} (first half), {} (second half)\n", r.objectsPeakFirstHalf,
                       r.objectsPeakSecondHalf);
    out += fmt::format("  pool objects at most: {} (first half), {} (second half)\n", r.poolPeakFirstHalf,
                       r.poolPeakSecondHalf);
    for (const RoundResult& rr : r.rounds)
      for (const RacerResult& x : rr.racers)
        out += fmt::format("  {} covered {:.0f}% of the course\n", Printable(x.name), x.covered * 100.0);
  }
  return out;
}

std::string ToJson(const Result& r) {
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["ok"] = r.ok;
  if (!r.ok) j["error"] = r.error;
  j["asset"] = r.levelName;
  j["bonus"] = r.bonus;
  j["rounds"] = nlohmann::ordered_json::array();
  for (const RoundResult& rr : r.rounds) {
    nlohmann::ordered_json jr;
    jr["round"] = rr.round;
    jr["state"] = rr.state;
    jr["screen"] = rr.screen;
    jr["raceSeconds"] = rr.raceSeconds;
    jr["racers"] = nlohmann::ordered_json::array();
    for (const RacerResult& x : rr.racers) {
      nlohmann::ordered_json jx;
      jx["name"] = x.name;
      jx["player"] = x.isPlayer;
      jx["place"] = x.place;
      if (x.finishTime >= 0.0)
        jx["finishTime"] = x.finishTime;
      else
        jx["finishTime"] = nullptr;
      jx["knockDowns"] = x.knockDowns;
      jx["coins"] = x.coins;
      jr["racers"].push_back(jx);
    }
    j["rounds"].push_back(jr);
  }
  j["coinsBefore"] = r.coinsBefore;
  j["totalCoins"] = r.totalCoins;
  if (r.objectsPeakFirstHalf > 0) {
    j["errorLines"] = r.errorLines;
    if (r.errorLines) j["firstErrorLine"] = r.firstErrorLine;
    j["objectsPeak"] = {r.objectsPeakFirstHalf, r.objectsPeakSecondHalf};
    j["poolPeak"] = {r.poolPeakFirstHalf, r.poolPeakSecondHalf};
  }
  // Replace bytes that are not UTF-8 rather than throw: messages quote files as they are.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace sim
