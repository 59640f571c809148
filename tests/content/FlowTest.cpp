// The game's spine end to end on the real scenes: start-up through the three
// scenes, next level and rounds, replay, end of content, popups, and the
// player's data across restarts.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "../GameBoot.h"
#include "common/PoolManager.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "services/DailyReward.h"
#include "ui/Screens.h"
#include "world/MapManger.h"

using namespace engine;
using GameCommon::UI::FrameShow;
using GameCommon::UI::PanelConfirm;

namespace {

// Three levels: three racers, two racers, a bonus level alone.
std::vector<std::pair<std::string, std::string>> FlowLevels() {
  // A level's position in this list is the index the save holds, and the screens show that index
  // plus one: index 1 is "two" and reads "Level 2". The expected values below count on this order
  // and these racer numbers.
  return {{"three", testgame::ScreenLevel(3)},
          {"two", testgame::ScreenLevel(2)},
          {"bonus", testgame::ScreenLevel(1, true)}};
}

struct FlowTest : testgame::GameBoot {
  void SetUp() override { StartGame("flow", FlowLevels()); }
  /// Runs the count-down to its end (3 s of digits, the fill over 4 s).
  void CountDown() { world->Seconds(4.2); }
  /// The three levels again, with the level list reloaded.
  void RestoreLevels() { SetLevels(FlowLevels()); }
  bool NoticeUp() { return ui().noticePanel->gameObject()->activeSelf(); }
};

const char* kEndOfContent = "You completed all level,we will update later. Thank you!";
// Indexed by level index, so the order has to match FlowLevels(); the build log names levels with
// this "levels/" prefix.
const char* kLevelNames[] = {"levels/three", "levels/two", "levels/bonus"};

// Records every value written under CURRENT_LEVEL, as the data file sees it:
// a trigger in the file itself, so writes the game makes are caught too.
struct LevelWrites {
  sqlite3* db = nullptr;
  // Opens a second connection to the game's data file. The settings table must already exist, as
  // SQLite cannot put a trigger on a missing table, so the game has to be started first.
  explicit LevelWrites(const std::string& file) {
    sqlite3_open(file.c_str(), &db);
    // Waits up to 2 s for a lock held by the game's own connection instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    Exec("CREATE TABLE level_writes (value)");
    // An SQLite trigger listens to one kind of event, so a key's first write and a later change of
    // it need one each.
    for (const char* on : {"INSERT", "UPDATE"})
      Exec(std::string("CREATE TRIGGER level_on_") + on + " AFTER " + on +
           " ON settings WHEN new.key = 'CURRENT_LEVEL' BEGIN INSERT INTO level_writes VALUES (new.value); END");
  }
  ~LevelWrites() { sqlite3_close(db); }
  void Exec(const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  /// The values written since the last call.
  std::vector<int> Take() {
    std::vector<int> values;
    sqlite3_stmt* st = nullptr;
    // Rows come back in the order they were written, so a brief wrong value followed by the right
    // one would show as two entries.
    sqlite3_prepare_v2(db, "SELECT value FROM level_writes ORDER BY rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) values.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    // Emptying the table is what makes the next call report newer writes alone.
    Exec("DELETE FROM level_writes");
    return values;
  }
};

}  // namespace

TEST_F(FlowTest, StartsThroughTheThreeScenes) {
  LogCapture log;
  Boot();
  std::vector<std::string> scenes;
  for (auto& t : log.texts())
    if (t.rfind("Scene: ", 0) == 0) scenes.push_back(t);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Scene: loading", "Scene: start", "Scene: game"}));
  EXPECT_EQ(log.Count("Build level 1 (levels/three), 3 racers"), 1);
  EXPECT_FALSE(LoadingPanel::Instance) << "the loading screen is given back once the game scene is up";
  ASSERT_TRUE(GameManager::Instance);
  EXPECT_EQ(gm().stateGame, StateGame::None);
  EXPECT_TRUE(ui().dailyReward->activeSelf());
  EXPECT_TRUE(ui().homePanel->gameObject()->activeSelf());
  EXPECT_EQ(DataCache::NamePlayer(), "Player") << "first play ran";
  ASSERT_EQ(gm().curSkin.size(), 3u) << "the starting skin, hat and dance are selected";
  EXPECT_EQ(gm().curSkin[0]->id, 0);
  EXPECT_EQ(gm().curSkin[1]->id, 31);
  EXPECT_EQ(gm().curSkin[2]->id, 42);
}

TEST_F(FlowTest, LoadingLabelChangesEverySecondFixedStep) {
  // Boot() would run on to the game scene, where the loading panel is already gone, so the content
  // is registered by hand.
  content::RegisterContent();
  SceneManager::LoadScene(int(SceneId::Loading));
  world->Frames(1);  // build the loading scene only
  LoadingPanel* p = LoadingPanel::Instance.get();
  ASSERT_NE(p, nullptr);
  // Drive its fixed step directly: the scene moves on at the next frame.
  std::vector<std::string> seen;
  // Eight calls cover one full cycle: the text moves on at calls 2, 4, 6 and 8, from no dots up to
  // three and back to none.
  for (int i = 0; i < 8; ++i) {
    p->FixedUpdate();
    seen.push_back(p->txtLoading->text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading.", "Loading.", "Loading..", "Loading..", "Loading...",
                                            "Loading...", "Loading"}));
}

TEST_F(FlowTest, PlayRunsTheCountDownThenTheRace) {
  Boot();
  ui().homePanel->btnPlay->Press();
  EXPECT_FALSE(ui().homePanel->gameObject()->activeSelf());
  EXPECT_TRUE(ui().countDownPanel->gameObject()->activeSelf());
  // The digits last one second each: at 0.1 s "3" shows, at 2.1 s two digits have passed and "1"
  // shows. The waits add up to 4.2 s, just past the 4 s fill, when the race must be on.
  world->Seconds(0.1);
  EXPECT_EQ(ui().countDownPanel->txtCount->text(), "3");
  world->Seconds(2.0);
  EXPECT_EQ(ui().countDownPanel->txtCount->text(), "1");
  EXPECT_EQ(gm().stateGame, StateGame::None);
  world->Seconds(2.1);
  EXPECT_EQ(gm().stateGame, StateGame::Playing);
  EXPECT_FALSE(ui().countDownPanel->gameObject()->activeSelf());
  EXPECT_TRUE(ui().inGamePanel->gameObject()->activeSelf());
  EXPECT_EQ(ui().inGamePanel->txtRound->text(), "Round 1");
  EXPECT_EQ(ui().inGamePanel->txtCurLevel->text(), "Level 1");
}

TEST_F(FlowTest, EscapePausesOnlyDuringARace) {
  Boot();
  // Holds the key for one frame and releases it for another, so the next press counts as a new
  // one. BeginFrame() follows each injection and precedes the world's frame, so that frame sees
  // the new key state.
  auto press = [&](Key k) {
    Input::InjectKey(k, true);
    Input::BeginFrame();
    world->Frames(1);
    Input::InjectKey(k, false);
    Input::BeginFrame();
    world->Frames(1);
  };
  press(Key::Escape);
  EXPECT_FALSE(ui().pausePanel->gameObject()->activeSelf()) << "not on the home screen";
  ui().homePanel->OnButtonPlay();
  CountDown();
  ASSERT_EQ(gm().stateGame, StateGame::Playing);
  press(Key::GamepadStart);
  EXPECT_TRUE(ui().pausePanel->gameObject()->activeSelf());
  EXPECT_FALSE(ui().inGamePanel->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(FlowTest, NextLevelAndRounds) {
  // Levels, rounds and places count from 0: zone 1 is round 2 and indexWin 1 is second place. The
  // racer count belongs to the race that comes next, so staying on level 0 for round 2 gives two,
  // not three.
  struct Case {
    int level;
    int zone;
    int indexWin;
    int wantLevel;
    int wantZone;
    int wantRacers;
    const char* why;
  } cases[] = {
      {0, 0, 0, 1, 0, 2, "first of three in round 1: next level"},
      {0, 0, 1, 0, 1, 2, "second of three in round 1: round 2 of the same level, two racers"},
      {0, 1, 0, 1, 0, 2, "round 2 done: next level"},
      {1, 0, 1, 2, 0, 2, "two-racer level: always the next level"},
  };
  Boot();
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Sets the whole starting state anew rather than relying on what the case before left;
    // numComplete starts at 2 so that its reset to 0 can be seen.
    DataCache::CurrentLevel(c.level);
    gm().curZone = c.zone;
    gm().indexWin = c.indexWin;
    gm().stateGame = StateGame::Win;
    gm().numComplete = 2;
    gm().SetValueNextLevel();
    EXPECT_TRUE(ui().homePanel->gameObject()->activeSelf());
    // The home panel is back at once, but the new course is checked after two frames, which give
    // the scene time to be rebuilt.
    world->Frames(2);
    EXPECT_EQ(DataCache::CurrentLevel(), c.wantLevel);
    EXPECT_EQ(gm().curZone, c.wantZone);
    EXPECT_EQ(gm().numComplete, 0);
    EXPECT_EQ(gm().stateGame, StateGame::Win) << "stays until the next count-down ends";
    ASSERT_TRUE(MapManger::Instance);
    EXPECT_EQ(MapManger::Instance->numberCharacter, c.wantRacers);
  }
  // Round 2's title.
  DataCache::CurrentLevel(0);
  gm().curZone = 1;
  EXPECT_EQ(gm().RaceTitle(), "Round 2");
}

TEST_F(FlowTest, BonusTitleAndEndOfContent) {
  Boot();
  LevelWrites writes(dir + "/data/prefs.db");
  DataCache::CurrentLevel(1);
  gm().indexWin = 0;
  // Drops the write of index 1 that the test itself has just made, so the next Take() holds the
  // game's writes alone.
  writes.Take();
  gm().SetValueNextLevel();
  EXPECT_EQ(writes.Take(), std::vector<int>{2}) << "the next level's index is written once";
  world->Frames(2);
  EXPECT_EQ(gm().RaceTitle(), "Level Bonus");
  EXPECT_FALSE(NoticeUp());
  // The second pass shows that finishing the last level again changes nothing: index 2 stays, no
  // write is made and the notice returns.
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    gm().indexWin = 0;
    gm().SetValueNextLevel();
    EXPECT_EQ(writes.Take(), std::vector<int>{}) << "no index past the end reaches the file, even for a moment";
    world->Frames(2);
    EXPECT_EQ(DataCache::CurrentLevel(), 2) << "the last level is played again";
    EXPECT_TRUE(NoticeUp());
    EXPECT_EQ(ui().noticePanel->txtContent->text(), kEndOfContent);
    ui().noticePanel->Hide();
  }
}

TEST_F(FlowTest, AnyStoredLevelIndexStartsAPlayableRace) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // Valid indexes are 0 to 2. A higher one falls to the last playable level and brings the notice;
  // a negative one becomes 0 without it. With "two" broken, index 1 goes back to 0 and not forward
  // to "bonus".
  struct Case {
    const char* why;
    int stored;
    const char* brokenFile;  // written empty
    const char* missingFile;
    int want;
    bool notice;
  } cases[] = {
      {"one past the last (a kill inside next level)", 3, nullptr, nullptr, 2, true},
      {"the largest stored int", kMax, nullptr, nullptr, 2, true},
      {"negative", -1, nullptr, nullptr, 0, false},
      {"-7", -7, nullptr, nullptr, 0, false},
      {"the current level's file empty: the last level that loaded", 1, "levels/two", nullptr, 0, true},
      {"the current level's file missing", 2, nullptr, "levels/bonus", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Puts back the files that the case before emptied or removed; otherwise the damage would pile
    // up from case to case.
    RestoreLevels();
    if (c.brokenFile) Write(c.brokenFile, "");
    if (c.missingFile) std::filesystem::remove(dir + "/assets/" + c.missingFile + ".json");
    Restart();
    // Stored after the restart and before Boot(), so this is the index the new start finds. The
    // log capture opens just as late, to count this boot's lines alone.
    DataCache::CurrentLevel(c.stored);
    LogCapture log;
    Boot();
    EXPECT_EQ(DataCache::CurrentLevel(), c.want) << "repaired in the save";
    // Both later levels race two, the bonus level included: for want 2 the line is "Build level 3
    // (levels/bonus), 2 racers".
    const int racers = c.want == 0 ? 3 : 2;
    EXPECT_EQ(log.Count("Build level " + std::to_string(c.want + 1) + " (" + kLevelNames[c.want] + "), " +
                        std::to_string(racers) + " racers"),
              1);
    ASSERT_TRUE(MapManger::Instance);
    EXPECT_EQ(MapManger::Instance->roadsInMap.size(), 1u) << "a course to race on";
    EXPECT_EQ(NoticeUp(), c.notice);
    if (c.notice) {
      EXPECT_EQ(ui().noticePanel->txtContent->text(), kEndOfContent);
    }
    ui().noticePanel->Hide();
    ui().homePanel->btnPlay->Press();
    CountDown();
    EXPECT_EQ(gm().stateGame, StateGame::Playing);
    EXPECT_EQ(ui().inGamePanel->txtCurLevel->text(), "Level " + std::to_string(c.want + 1));
  }
  // The level label itself never wraps, whatever the save holds.
  DataCache::CurrentLevel(kMax);
  // The label normally shows the index plus one. For the largest int that sum does not fit, so the
  // label is expected to stop at 2147483647.
  ui().inGamePanel->SetUpTextTitle("Round 1");
  EXPECT_EQ(ui().inGamePanel->txtCurLevel->text(), "Level 2147483647");
}

TEST_F(FlowTest, NoPlayableLevelShowsTheNoticeAndPlayStartsNoCountDown) {
  // A lone brace is incomplete JSON. The save points at index 1, whose own file is intact, yet
  // nothing is expected to be playable: a broken first level takes the later ones with it.
  Write("levels/three", "{");
  // Drops a level list that may already be loaded, so that Boot() reads the broken file.
  AssetDataCache::Unload();
  DataCache::CurrentLevel(1);
  LogCapture log;
  Boot();
  ASSERT_FALSE(AssetDataCache::LoadProblem().empty());
  EXPECT_EQ(log.Count("GameManager: no level can be played: " + AssetDataCache::LoadProblem()), 1);
  EXPECT_TRUE(NoticeUp());
  EXPECT_EQ(ui().noticePanel->txtContent->text(), kEndOfContent);
  EXPECT_EQ(DataCache::CurrentLevel(), 1) << "the player's progress is kept for when the content is mended";
  // Closed here so that the later NoticeUp() can hold only if Play opens it again.
  ui().noticePanel->Hide();
  ui().homePanel->btnPlay->Press();
  EXPECT_TRUE(ui().homePanel->gameObject()->activeSelf()) << "the home screen stays";
  EXPECT_FALSE(ui().countDownPanel->gameObject()->activeSelf());
  EXPECT_TRUE(NoticeUp()) << "Play says why nothing starts";
  CountDown();
  EXPECT_EQ(gm().stateGame, StateGame::None);
  // A replay (the pause or loss screen's) cannot start one either.
  gm().SetValueReplay();
  world->Frames(4);
  EXPECT_FALSE(ui().countDownPanel->gameObject()->activeSelf());
  EXPECT_EQ(gm().stateGame, StateGame::None);
}

TEST_F(FlowTest, ReplayFromRoundTwoGoesStraightToTheCountDown) {
  Boot();
  gm().curZone = 1;
  gm().stateGame = StateGame::Loss;
  // Boot() has already logged the same build line, so the capture starts after it and the single
  // match must come from the replay.
  LogCapture log;
  ui().homePanel->Hide();
  gm().SetValueReplay();
  EXPECT_EQ(log.Count("Load Replay"), 1);
  EXPECT_EQ(gm().stateGame, StateGame::None);
  EXPECT_EQ(gm().curZone, 0);
  world->Frames(4);
  EXPECT_EQ(log.Count("Build level 1 (levels/three), 3 racers"), 1) << "the game scene was rebuilt";
  EXPECT_FALSE(gm().isReplay);
  EXPECT_TRUE(ui().countDownPanel->gameObject()->activeSelf());
  EXPECT_FALSE(ui().homePanel->gameObject()->activeSelf());
  CountDown();
  EXPECT_EQ(gm().stateGame, StateGame::Playing);
  EXPECT_EQ(ui().inGamePanel->txtRound->text(), "Round 1");
}

TEST_F(FlowTest, SelectedItemsKeepOnePerKind) {
  Boot();
  ShopItem skinA, skinB, hat;
  skinA.id = 5;
  skinB.id = 6;
  hat.id = 33;
  hat.typeSkin = TypeSkin::Hat;
  gm().curSkin.clear();
  gm().UpdateCurSkin(&skinA);
  gm().UpdateCurSkin(&hat);
  // skinA and skinB share the default kind, so adding skinB takes skinA out and goes to the end:
  // [skinA, hat] becomes [hat, skinB].
  gm().UpdateCurSkin(&skinB);
  ASSERT_EQ(gm().curSkin.size(), 2u);
  EXPECT_EQ(gm().curSkin[0], &hat);
  EXPECT_EQ(gm().curSkin[1], &skinB);
  EXPECT_TRUE(gm().CheckCanUseHat());
  // The answer depends on the saved skin states: marking 18 as selected turns it to false without
  // another UpdateCurSkin().
  DataCache::SetStateSkin(18, StateSkin::select);
  EXPECT_FALSE(gm().CheckCanUseHat());
}

TEST_F(FlowTest, PanelsAndPopups) {
  Boot();
  auto* notice = ui().noticePanel.get();
  std::vector<std::string> calls;
  // The second Show's callback replaces the first; it runs before the panel hides.
  notice->Show([&] { calls.push_back("a"); });
  notice->Show([&] { calls.push_back(notice->gameObject()->activeSelf() ? "b-while-shown" : "b-after"); });
  notice->Hide();
  EXPECT_EQ(calls, (std::vector<std::string>{"b-while-shown"}));
  EXPECT_FALSE(notice->gameObject()->activeSelf());
  notice->Hide();
  // Hide() keeps the callback and runs it even on a panel already hidden, so a callback must cope
  // with being run more than once.
  EXPECT_EQ(calls.size(), 2u) << "a second Hide runs the stored callback again";

  // Confirm answered No: the caller's action, then the copy goes back to the pool.
  calls.clear();
  PanelConfirm* confirm = FrameShow::ShowConfirm(
      "Quit", "Do you want quit game?", [&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); });
  ASSERT_NE(confirm, nullptr);
  Ref<GameObject> copy(confirm->gameObject());
  world->Frames(1);  // its Start binds the buttons
  EXPECT_TRUE(copy->activeSelf());
  confirm->btnNo->Press();
  world->Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"no"}));
  EXPECT_FALSE(copy) << "not pooled, so the recycle destroys it";

  // Confirm answered Yes: only the Yes action; the copy is hidden and stays.
  calls.clear();
  confirm = FrameShow::ShowConfirm(
      "t", "c", [&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); });
  Ref<GameObject> kept(confirm->gameObject());
  world->Frames(1);
  confirm->btnYes->Press();
  world->Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"yes"}));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->activeSelf());

  // Rate: the store page first, then the caller's action.
  auto headless = std::make_unique<HeadlessPlatform>();
  HeadlessPlatform* h = headless.get();
  Application::SetPlatform(std::move(headless));
  calls.clear();
  // The callback counts the URLs at the moment it runs, so "1 url" proves that the store page was
  // opened before it.
  PanelConfirm* rate = FrameShow::ShowRatePopup(
      [&] { calls.push_back("rated after " + std::to_string(h->openedUrls().size()) + " url"); },
      [&] { calls.push_back("later"); });
  world->Frames(1);
  rate->btnYes->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"rated after 1 url"}));
  EXPECT_EQ(h->openedUrls()[0], "market://details?id=com.korvanta.racer");
  EXPECT_EQ(rate->txtTitle->text(), "Rate us!");

  // A scene load takes the popup canvas with it; the next popup makes a new one.
  Ref<Canvas> oldCanvas = FrameShow::canvasFrame;
  SceneManager::LoadScene(int(SceneId::GameScene));
  world->Frames(1);
  EXPECT_FALSE(oldCanvas);
  EXPECT_FALSE(kept);
  FrameShow::ShowNotice("", "hello", nullptr);
  EXPECT_TRUE(FrameShow::canvasFrame);
  // Ids are compared because the old canvas is destroyed and the new one could be given the same
  // address.
  EXPECT_NE(FrameShow::canvasFrame.id(), oldCanvas.id());
}

TEST_F(FlowTest, PlayerDataSurvivesARestart) {
  Boot();
  DataCache::TotalCoins(250);
  DataCache::NamePlayer("Rin");
  DataCache::CurrentLevel(1);
  // Quit and start again on the same data folder.
  world.reset();
  // The world is torn down while the store is still open, and the store is opened again before
  // Boot() reads from it.
  Prefs::Close();
  world = std::make_unique<TestWorld>();
  ASSERT_TRUE(Prefs::Open(dir + "/data"));
  LogCapture log;
  Boot();
  EXPECT_EQ(DataCache::TotalCoins(), 250);
  EXPECT_EQ(DataCache::NamePlayer(), "Rin") << "first play does not run twice";
  EXPECT_EQ(log.Count("Build level 2 (levels/two), 2 racers"), 1);
}
