// The end of a race as the player's racer decides it: win, loss while still
// running, the bonus run's two endings, and the run control's rules.
#include <gtest/gtest.h>

#include "../TestLevel.h"
#include "CourseFixture.h"
#include "engine/core/Log.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "game/RaceScreens.h"
#include "racers/GameController.h"
#include "world/CameraController.h"
#include "world/LevelBonus.h"

using namespace engine;

namespace {

// Plays whole races on a straight level and checks what the player's racer, the coin total and the
// requested result screens show at the end. Each test builds its level through Start, then drives
// the racer either by calling Move directly or by sending pointer events to a GameController, and
// steps the world until a state changes. Result screens come some seconds after the deciding
// event, so the tests look just before and just after each delay. Coin totals, effects volume and
// the game state are shared by the whole program, so a test sets those it depends on.
std::string Level(int racers, bool bonus, const std::string& extra = "") {
  return testgame::StraightLevel(racers, 28.0f, bonus, extra);
}

// The screens as the race sees them: which result it asked for.
struct ScreensSeen : RaceScreens {
  // Counters rather than flags, so a result requested twice fails the checks as surely as one not
  // requested.
  int win = 0, loss = 0, bonus = 0, inGameHidden = 0;
  bool HasCountDown() const override { return false; }
  void StartCountDown(Action) override {}
  void ShowInGame(const std::string&) override {}
  void HideInGame() override { ++inGameHidden; }
  void ShowWin() override { ++win; }
  void ShowLoss() override { ++loss; }
  void ShowLevelBonusResult() override { ++bonus; }
  void ShowHome() override {}
  void ShowNotice(const std::string&) override {}
  void InitShop() override {}
  void ActivateDailyReward() override {}
  std::vector<Ref<CharacterProgress>> ProgressBars() const override { return {}; }
};

struct PlayerRaceTest : CourseFixture {
  // Borrowed pointers into the current world, filled by Start. A test that calls Fresh must call
  // Start again before using them.
  ScreensSeen* ui = nullptr;
  MapManger* map = nullptr;
  PlayerController* player = nullptr;

  // The screens exist before the map is built, and the state is already Playing when StartPlay
  // runs. A test that needs another state changes it afterwards.
  void Start(const std::string& level) {
    ui = GameObject::Create("Screens")->AddComponent<ScreensSeen>();
    map = Build(AddLevel(level));
    player = map->player.get();
    gm->stateGame = StateGame::Playing;
    map->StartPlay();
  }
  // Tests the condition before each frame, so one that already holds costs no frame; the default
  // 30 seconds allow 1800 frames. The condition is evaluated once more for the return value, so it
  // must have no side effects.
  template <class F>
  bool RunUntil(F done, double seconds = 30.0) {
    for (int i = 0; i < int(seconds * 60.0) && !done(); ++i) world->Frames(1);
    return done();
  }
};

}  // namespace

TEST_F(PlayerRaceTest, FirstOfThreeWinsWithCoinsAtOnceAndTheWinScreenThreeSecondsLater) {
  Start(Level(3, false));
  LogCapture log;
  player->Move();
  ASSERT_TRUE(RunUntil([&] { return player->curStatePlay != StatePlay::None; }));
  EXPECT_EQ(player->curStatePlay, StatePlay::Win);
  EXPECT_EQ(gm->stateGame, StateGame::Win);
  EXPECT_EQ(player->indexBroadWin, 0);
  EXPECT_EQ(DataCache::TotalCoins(), 100) << "paid at the finish, not with the screen";
  EXPECT_EQ(log.Count("Tracking: GAME_CompleteLevel_0"), 1);
  EXPECT_EQ(gm->characterBoard.size(), 3u);
  EXPECT_TRUE(map->tranTarget->GetChild(0)->gameObject()->activeSelf()) << "the win effect";
  EXPECT_TRUE(player->cameraFollow->isChangeCam) << "the camera turns to the win preset";
  EXPECT_EQ(ui->inGameHidden, 1) << "the in-game screen goes at the finish";
  // 2.9 s and then 0.15 s more make 3.05 s, which brackets the three-second delay with a few
  // frames to spare.
  world->Seconds(2.9);
  EXPECT_EQ(ui->win, 0);
  world->Seconds(0.15);
  EXPECT_EQ(ui->win, 1);
  EXPECT_EQ(ui->loss, 0);
  // Still 100: showing the screen must not pay the reward a second time.
  EXPECT_EQ(DataCache::TotalCoins(), 100);
}

TEST_F(PlayerRaceTest, TwoAiRacersQualifyingFirstMakeThePlayerLoseWhileStillRunning) {
  Start(Level(3, false));
  LogCapture log;
  player->Move();
  // Set after Move, which puts the follower at its running speed of 8 and would undo an earlier
  // change.
  player->splineFollower->followSpeed(1.0f);  // a slow runner
  EnemyController* e0 = map->enemies[0].get();
  EnemyController* e1 = map->enemies[1].get();
  // Waits for both rivals because with three racers two places qualify; the player's loss is then
  // checked without another frame passing.
  ASSERT_TRUE(RunUntil([&] { return e0->curStatePlay != StatePlay::None && e1->curStatePlay != StatePlay::None; }));
  EXPECT_EQ(e0->curStatePlay, StatePlay::Win);
  EXPECT_EQ(e1->curStatePlay, StatePlay::Win);
  EXPECT_EQ(player->curStatePlay, StatePlay::Loss) << "lost the moment the second place went";
  EXPECT_LT(player->reachedTargetAt, 0.0) << "without reaching the target";
  EXPECT_EQ(gm->stateGame, StateGame::Loss);
  EXPECT_EQ(log.Count("Tracking: GAME_LossLevel_0"), 1);
  EXPECT_EQ(DataCache::TotalCoins(), 0);
  world->Seconds(0.9);
  EXPECT_EQ(ui->loss, 0);
  world->Seconds(0.15);
  EXPECT_EQ(ui->loss, 1);
  EXPECT_EQ(ui->win, 0);
}

TEST_F(PlayerRaceTest, BonusRunPaysTenPerCoinAndEndsAfterTheTargetOrAKnockDown) {
  // Starts with a comma because it is appended to the fields of the level's JSON.
  const std::string coins = R"(,"coinInfos":[{"position":[0,1,8]},{"position":[0,1,12]},{"position":[0,1,16]}])";
  struct Case {
    const char* why;
    std::string extra;
    double endAfter;  // seconds from the end event to the bonus screen
    int coins;
  } cases[] = {
      {"reaching the target: 3 s later, every coin", coins, 3.0, 30},
      {"a knock-down: 2 s later, the coins before it", coins + R"(,"traps":[{"idTrap":0,"position":[0,0,14]}])", 2.0,
       20},
      {"no coin records: nothing laid, nothing paid", "", 3.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fresh();
    levels.clear();
    // Coins paid in one case would otherwise count towards the next, whose total is compared from
    // zero.
    DataCache::TotalCoins(0);
    Start(Level(1, true, c.extra));
    EXPECT_EQ(map->levelBonus->transform()->childCount(), c.extra.empty() ? 0 : 3);
    player->Move();
    // Either ending stops the wait: a finish sets the play state, while a knock-down shows only in
    // the alive state.
    ASSERT_TRUE(
        RunUntil([&] { return player->curStatePlay != StatePlay::None || player->curStateAlive == StateAlive::Die; }));
    world->Seconds(c.endAfter - 0.1);
    EXPECT_EQ(ui->bonus, 0);
    // Collected coins are not in the total yet either; they are paid by the time the bonus screen
    // shows.
    EXPECT_EQ(DataCache::TotalCoins(), 0) << "no 100-coin race reward";
    world->Seconds(0.15);
    EXPECT_EQ(ui->bonus, 1);
    EXPECT_EQ(ui->win, 0);
    EXPECT_EQ(map->CoinsBonus, c.coins);
    EXPECT_EQ(DataCache::TotalCoins(), c.coins);
  }
}

TEST_F(PlayerRaceTest, TouchCountsOnlyWhilePlayingAndAHeldFingerStartsTheRace) {
  DataCache::VolumExfect(1.0f);
  Start(Level(2, false));
  // Replaces the Playing state that Start set, so the press below arrives before the race is open.
  gm->stateGame = StateGame::None;  // the count-down
  Canvas* canvas = UiFactory::CreateCanvas("Game", 0);
  GameController* touch = UiFactory::CreateObject("Touch", canvas->gameObject())->AddComponent<GameController>();
  world->Frames(1);
  PointerEventData e;
  touch->OnPointerDown(e);
  world->Seconds(0.5);
  EXPECT_NE(player->curStateAlive, StateAlive::Move) << "held through the count-down, not yet running";
  EXPECT_FALSE(touch->held()) << "the press was not passed on outside the race";
  gm->stateGame = StateGame::Playing;
  // No second press is sent: the finger is remembered although held() stayed false, and the race
  // picks it up by itself.
  world->Frames(2);  // the next frame's first fixed step
  EXPECT_EQ(player->curStateAlive, StateAlive::Move);
  EXPECT_EQ(player->audioSource->clip(), player->runClip);
  EXPECT_TRUE(player->audioSource->isPlaying());
  EXPECT_TRUE(player->audioSource->loop());
  touch->OnPointerUp(e);
  EXPECT_EQ(player->curStateAlive, StateAlive::Stop);
  EXPECT_FALSE(player->audioSource->isPlaying());
  // Further frames must not restart the racer from a press that has ended.
  world->Seconds(0.3);
  EXPECT_EQ(player->curStateAlive, StateAlive::Stop);

  gm->stateGame = StateGame::Win;
  touch->OnPointerDown(e);
  world->Seconds(0.3);
  EXPECT_EQ(player->curStateAlive, StateAlive::Stop) << "input is ignored after the race";
}

TEST_F(PlayerRaceTest, AtEffectsVolumeZeroTheRacerRunsAndFallsInSilence) {
  DataCache::VolumExfect(0.0f);
  Start(Level(2, false));
  Canvas* canvas = UiFactory::CreateCanvas("Game", 0);
  GameController* touch = UiFactory::CreateObject("Touch", canvas->gameObject())->AddComponent<GameController>();
  world->Frames(1);
  // Both sources must exist, or the silence checked below would prove nothing.
  ASSERT_TRUE(player->audioSource && player->audioEfx);
  PointerEventData e;
  touch->OnPointerDown(e);
  world->Seconds(0.3);
  EXPECT_EQ(player->curStateAlive, StateAlive::Move);
  EXPECT_FALSE(player->audioSource->isPlaying());
  EXPECT_EQ(player->audioSource->clip(), nullptr) << "no sound is even set up";
  player->PlayAudioEfx(player->coinClip);
  EXPECT_EQ(player->audioEfx->oneShotCount(), 0);
  player->SetDiedState(nullptr);
  EXPECT_FALSE(player->audioSource->isPlaying()) << "no knock-down sound";
  touch->OnPointerUp(e);

  // Stopping still silences a sound started before the volume went to 0.
  DataCache::VolumExfect(1.0f);
  player->PlaySound(player->winClip, true);
  ASSERT_TRUE(player->audioSource->isPlaying());
  DataCache::VolumExfect(0.0f);
  // Called directly because the racer is still knocked down, and lifting a finger then stops
  // nothing.
  player->Stop();
  EXPECT_FALSE(player->audioSource->isPlaying());
}

TEST_F(PlayerRaceTest, AFingerLiftedWhileKnockedDownStopsNothingAndDecidesTheRevive) {
  DataCache::VolumExfect(1.0f);
  for (bool liftWhileDown : {true, false}) {
    SCOPED_TRACE(liftWhileDown ? "lifted while down" : "held through the knock-down");
    Fresh();
    Start(Level(2, false));
    Canvas* canvas = UiFactory::CreateCanvas("Game", 0);
    GameController* touch = UiFactory::CreateObject("Touch", canvas->gameObject())->AddComponent<GameController>();
    world->Frames(1);
    PointerEventData e;
    touch->OnPointerDown(e);
    world->Seconds(0.3);
    ASSERT_EQ(player->curStateAlive, StateAlive::Move);
    player->SetDiedState(nullptr);
    ASSERT_EQ(player->audioSource->clip(), player->hitClip);
    if (liftWhileDown) {
      touch->OnPointerUp(e);
      EXPECT_FALSE(touch->isDown);
      EXPECT_EQ(player->curStateAlive, StateAlive::Die) << "no stop while down";
      EXPECT_TRUE(player->audioSource->isPlaying()) << "the knock-down sound plays on";
    }
    ASSERT_TRUE(RunUntil([&] { return player->curStateAlive != StateAlive::Die; }, 10.0));
    // The revive itself leaves the racer standing; these 12 frames give a held finger time to set
    // it running again.
    world->Seconds(0.2);
    EXPECT_EQ(player->curStateAlive, liftWhileDown ? StateAlive::Stop : StateAlive::Move)
        << "a finger still down runs the revived racer at once";
  }
}
