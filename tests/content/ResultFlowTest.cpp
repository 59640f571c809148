// The result screens in the real game, driven by taps on their buttons: the
// win screen after a race with its board and coins, Next into the next level
// or the second round, the loss screen's Replay straight into the count-down,
// the bonus result, and the interstitial pacing across screens.
#include "ResultFixture.h"

#include "racers/CharacterController.h"
#include "racers/CharacterProgress.h"
#include "racers/PlayerController.h"
#include "services/AdSandbox.h"

using namespace resulttest;

namespace {

// The two level layouts used here are picked by racer count: StraightLevel(2) gives one race,
// StraightLevel(3) a first round and then a second one between the two that got through.
struct ResultFlow : ResultFixture {
  // Skips empty entries and hidden rows, so the size of the result is the number of rows the
  // player sees. Its indices match listWinner as long as the hidden rows come last, as the third
  // does on a two-racer board.
  std::vector<std::string> RowTexts(BoardPopup* p) {
    std::vector<std::string> out;
    for (auto& row : p->listWinner)
      if (row && row->activeSelf()) out.push_back(row->GetComponentInChildren<Text>(true)->text());
    return out;
  }
  // The index goes straight into listWinner, hidden rows included, unlike the filtered list of
  // RowTexts.
  Vec4 RowColour(BoardPopup* p, size_t i) { return p->listWinner[i]->GetComponent<Image>()->color(); }
  Vec4 RowTextColour(BoardPopup* p, size_t i) { return p->listWinner[i]->GetComponentInChildren<Text>(true)->color(); }
};

}  // namespace

TEST_F(ResultFlow, WinScreenThreeSecondsAfterTheFinishThenNextGoesHomeOnTheNextLevel) {
  // The second level gives Next somewhere to go: CurrentLevel counts from 0, so "two-b" is level
  // 1.
  Prepare({{"two", StraightLevel(2)}, {"two-b", StraightLevel(2)}});
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  ASSERT_EQ(gm().stateGame, StateGame::Win);
  WinPanel* win = ui().winPanel.get();
  ASSERT_TRUE(Shown(win));
  // The finish time is compared with the clock as it stands when RaceToResult returns, so nothing
  // may step the world before the check below, which allows 0.1 s.
  const double finishedAt = PlayerController::Instance->reachedTargetAt;
  EXPECT_NEAR(Time::timeAsDouble() - finishedAt, 3.0, 0.1) << "the win screen comes 3 s after the finish";

  ASSERT_EQ(gm().characterBoard.size(), 2u);
  const std::string first = gm().characterBoard[0]->nameCharacter, second = gm().characterBoard[1]->nameCharacter;
  // The cast to the base type lets the two pointers be compared: the first place on the board must
  // be the player's own object, not just a racer of the same name.
  EXPECT_EQ(gm().characterBoard[0].get(), static_cast<CharacterController*>(PlayerController::Instance.get()));
  EXPECT_EQ(RowTexts(win), (std::vector<std::string>{"1. " + first, "2. " + second}));
  EXPECT_FALSE(win->listWinner[2]->activeSelf()) << "a two-racer board hides the third row";
  EXPECT_NE(RowTextColour(win, 0), win->colLoss) << "the first row keeps the layout's colours";
  EXPECT_EQ(RowColour(win, 1), win->colLoss) << "row 2 of a two-racer board is the last one";
  EXPECT_EQ(RowTextColour(win, 1), win->colLoss);
  // Each row shows its racer's colour, the colour of its progress bar.
  for (size_t i = 0; i < 2; ++i) {
    const Vec4 bar = gm().characterBoard[i]->progress->imgProgess->gameObject()->GetComponent<Image>()->color();
    EXPECT_EQ(win->listWinner[i]->transform()->Find("Colour")->gameObject()->GetComponent<Image>()->color(), bar);
  }
  // The coins count up to the total: the win's 100 coins climb in.
  const int total = DataCache::TotalCoins();
  EXPECT_EQ(total, 100);
  // Read before any further frame: the total is stored at once while the label is still climbing,
  // so any number from 0 to 99 passes here.
  const int shownAtOpen = std::stoi(win->txtCoins->text());
  EXPECT_LT(shownAtOpen, total);
  world->Seconds(1.0);
  EXPECT_EQ(win->txtCoins->text(), std::to_string(total));

  gm().countShowVideo = 1;  // odd: no interstitial on this Next
  Tap(win->btnNext.get());
  world->Frames(2);
  EXPECT_FALSE(Shown(win));
  EXPECT_TRUE(Shown(ui().homePanel.get()));
  EXPECT_EQ(DataCache::CurrentLevel(), 1);
  EXPECT_EQ(gm().countShowVideo, 2);
  ASSERT_TRUE(MapManger::Instance);
  // The stored level number alone would not show that the course was swapped, so the map's own
  // data is compared with entry 1 of the level list.
  EXPECT_EQ(MapManger::Instance->curData, AssetDataCache::Instance()->GetLevelData(1));
}

TEST_F(ResultFlow, SecondOfThreeGoesToRoundTwoAndItsWinToTheNextLevel) {
  Prepare({{"three", StraightLevel(3)}, {"two", StraightLevel(2)}});
  Boot();
  // An odd counter makes the first Next a plain transition, which raises it to 2. That is the
  // value checked after round 2.
  gm().countShowVideo = 1;
  Tap(ui().homePanel->btnPlay.get());
  // A late start lets one AI racer through first; the player still passes the other.
  ASSERT_TRUE(RaceToResult(0.6));
  ASSERT_EQ(gm().stateGame, StateGame::Win);
  // indexWin counts from 0, so 1 is second place, which still qualifies out of three.
  ASSERT_EQ(gm().indexWin, 1) << "the player should finish second";
  WinPanel* win = ui().winPanel.get();
  ASSERT_TRUE(Shown(win));
  ASSERT_EQ(gm().characterBoard.size(), 3u);
  EXPECT_EQ(RowTexts(win).size(), 3u);
  EXPECT_EQ(RowTexts(win)[1], "2. " + gm().characterBoard[1]->nameCharacter);
  EXPECT_EQ(RowColour(win, 1), win->colPlayer) << "the player's own row, second of three, stands out";
  EXPECT_EQ(RowColour(win, 2), win->colLoss) << "the last is out";
  EXPECT_EQ(RowTextColour(win, 2), win->colLoss);
  // Copied now, since round 2 fills the board anew and the name is needed afterwards to recognise
  // the opponent.
  const std::string winner = gm().characterBoard[0]->nameCharacter;

  PressKey(Key::Return);  // the keyboard's Next
  world->Frames(2);
  EXPECT_TRUE(Shown(ui().homePanel.get()));
  EXPECT_EQ(DataCache::CurrentLevel(), 0) << "the same level";
  // The zone counts the rounds of a level from 0, so zone 1 is what the race screen calls "Round
  // 2". The level number stays put until the last round is won.
  EXPECT_EQ(gm().curZone, 1);
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(Until([&] { return gm().stateGame == StateGame::Playing; }, 6.0));
  EXPECT_EQ(ui().inGamePanel->txtRound->text(), "Round 2");
  ASSERT_TRUE(RaceToResult());
  ASSERT_TRUE(Shown(win)) << "round 2 won";
  ASSERT_EQ(RowTexts(win).size(), 2u);
  EXPECT_NE(std::find(gm().characterBoard.begin(), gm().characterBoard.end(), gm().characterBoard[1]),
            gm().characterBoard.end());
  // The player wins this round and stands at index 0, which leaves index 1 for the one opponent.
  EXPECT_EQ(gm().characterBoard[1]->nameCharacter, winner) << "round 2 is against the first round's winner";
  EXPECT_FALSE(win->listWinner[2]->activeSelf());
  EXPECT_EQ(gm().countShowVideo, 2) << "the first Next counted";
  // Left at 2, the counter would bring up an interstitial on this Next and the panel would not
  // lead on within two frames.
  gm().countShowVideo = 1;
  Tap(win->btnNext.get());
  world->Frames(2);
  EXPECT_EQ(DataCache::CurrentLevel(), 1);
  // A new level starts again from its first round.
  EXPECT_EQ(gm().curZone, 0);
}

TEST_F(ResultFlow, LossReplayGoesStraightToTheCountDown) {
  Prepare({{"two", StraightLevel(2)}});
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(Until([&] { return gm().stateGame == StateGame::Playing; }, 6.0));
  // The player never runs: the AI racer takes the only qualifying place.
  ASSERT_TRUE(UntilResult(60.0));
  LossPanel* loss = ui().lossPanel.get();
  ASSERT_TRUE(Shown(loss));
  EXPECT_EQ(gm().stateGame, StateGame::Loss);
  // The coins start at 0 and a loss by itself pays nothing; the loss screen's coins come from its
  // video.
  EXPECT_EQ(loss->txtCoins->text(), "0");
  ASSERT_EQ(RowTexts(loss).size(), 2u);
  EXPECT_EQ(RowTexts(loss)[1], "2. " + PlayerController::Instance->nameCharacter);
  // This row is both the last and the player's. The player's colour wins over colLoss, which the
  // last row gets when it belongs to someone else.
  EXPECT_EQ(RowColour(loss, 1), loss->colPlayer) << "out, but still the brightest row: the player's own";

  // Odd again, so Replay moves on without an interstitial and the counter goes from 3 to 4.
  gm().countShowVideo = 3;
  LogCapture log;
  Tap(loss->btnReplay.get());
  EXPECT_FALSE(Shown(loss));
  EXPECT_EQ(gm().countShowVideo, 4);
  EXPECT_EQ(log.Count("Load Replay"), 1);
  ASSERT_TRUE(Until([&] { return Shown(ui().countDownPanel.get()); }, 1.0));
  EXPECT_FALSE(Shown(ui().homePanel.get())) << "no home screen on a replay";
  ASSERT_TRUE(Until([&] { return gm().stateGame == StateGame::Playing; }, 6.0));
  // A replay starts the level over from its first round, not from the next one.
  EXPECT_EQ(ui().inGamePanel->txtRound->text(), "Round 1");
  EXPECT_EQ(DataCache::CurrentLevel(), 0);
}

// The counter runs 0, 1, 2, 1 over three lead-ons. An even value shows an interstitial and leaves
// 1 behind; an odd value moves on at once and adds one. The three parts depend on each other's
// counter, so their order matters.
TEST_F(ResultFlow, InterstitialPacingAcrossWinAndLossScreens) {
  using AdSandbox::TestAdvert;
  Prepare({{"two", StraightLevel(2)}, {"two-b", StraightLevel(2)}, {"two-c", StraightLevel(2)}});
  Boot();
  LogCapture log;
  // Either network may be the one named in the event, so both names are summed. The log is never
  // cleared, so the counts in the steps below are running totals.
  auto fullEvents = [&] {
    return log.Count("Tracking: ADS_VideoFull_Admob") + log.Count("Tracking: ADS_VideoFull_VideoAds");
  };
  ASSERT_EQ(gm().countShowVideo, 0);

  // 1. A win at counter 0 with videos ready: Next shows an interstitial and waits for it.
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  ASSERT_TRUE(Shown(ui().winPanel.get()));
  Tap(ui().winPanel->btnNext.get());
  ASSERT_NE(TestAdvert::Current(), nullptr) << "an interstitial is up";
  EXPECT_TRUE(Shown(ui().winPanel.get())) << "the screen stays under it";
  // The event is tracked once the interstitial has closed, not when it opens.
  EXPECT_EQ(fullEvents(), 0);
  ASSERT_TRUE(Until([&] { return !Shown(ui().winPanel.get()); }, 8.0));
  EXPECT_EQ(TestAdvert::Current(), nullptr);
  world->Frames(2);
  // From 0 this could be either a reset to 1 or an added one. Step 3 tells them apart: there the
  // counter goes from 2 to 1, not to 3.
  EXPECT_EQ(gm().countShowVideo, 1);
  EXPECT_EQ(fullEvents(), 1);
  EXPECT_FALSE(Shown(ui().winPanel.get()));
  EXPECT_TRUE(Shown(ui().homePanel.get()));
  EXPECT_EQ(DataCache::CurrentLevel(), 1);

  // 2. A loss at counter 1: Replay moves on at once and makes it 2.
  Tap(ui().homePanel->btnPlay.get());
  // No input is given, so the AI racer takes the one qualifying place. The limit has to cover the
  // count-down as well, since the wait starts at the tap on Play.
  ASSERT_TRUE(UntilResult(70.0));
  ASSERT_TRUE(Shown(ui().lossPanel.get()));
  Tap(ui().lossPanel->btnReplay.get());
  EXPECT_EQ(TestAdvert::Current(), nullptr);
  EXPECT_EQ(gm().countShowVideo, 2);
  EXPECT_EQ(fullEvents(), 1);

  // 3. The replay lost again at counter 2: an interstitial again.
  ASSERT_TRUE(UntilResult(70.0));
  ASSERT_TRUE(Shown(ui().lossPanel.get()));
  Tap(ui().lossPanel->btnReplay.get());
  ASSERT_NE(TestAdvert::Current(), nullptr);
  EXPECT_TRUE(Shown(ui().lossPanel.get())) << "the screen stays under it";
  // The first network reports the close on its own thread; the game hears of it a frame or so later.
  ASSERT_TRUE(Until([&] { return !Shown(ui().lossPanel.get()); }, 8.0));
  EXPECT_EQ(TestAdvert::Current(), nullptr);
  EXPECT_EQ(gm().countShowVideo, 1);
  EXPECT_EQ(fullEvents(), 2);
  // A replay delayed by an interstitial must end up where an immediate one does, at the
  // count-down.
  ASSERT_TRUE(Until([&] { return Shown(ui().countDownPanel.get()); }, 1.0));
}

TEST_F(ResultFlow, RewardVideosPayOnTheWinAndLossScreens) {
  // The table holds the second tracked event of each screen. The first names a network, which may
  // be either one, so it is searched for separately.
  struct Case {
    bool win;
    int amount;
    const char* secondEvent;
  } cases[] = {{true, 300, "Tracking: ADS_VideoReward_position_WinBonus"},
               {false, 100, "Tracking: ADS_VideoReward_Loss"}};
  // One level on purpose: winning it leaves no next level, so the loss case plays the same one
  // again.
  Prepare({{"two", StraightLevel(2)}});
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win ? "win" : "loss");
    // The only level repeats after the end-of-content notice.
    if (Shown(ui().noticePanel.get())) Tap(ui().noticePanel->btnClose.get());
    Tap(ui().homePanel->btnPlay.get());
    if (c.win)
      ASSERT_TRUE(RaceToResult());
    else
      ASSERT_TRUE(Until([&] { return gm().stateGame == StateGame::Playing; }, 6.0) && UntilResult(70.0));
    // One arm is cast to the shared base because a conditional expression cannot mix two unrelated
    // pointer types; the other arm then converts by itself.
    BoardPopup* screen = c.win ? static_cast<BoardPopup*>(ui().winPanel.get()) : ui().lossPanel.get();
    Button* video = c.win ? ui().winPanel->btnVideo.get() : ui().lossPanel->btnVideo.get();
    Text* coins = c.win ? ui().winPanel->txtCoins.get() : ui().lossPanel->txtCoins.get();
    ASSERT_TRUE(Shown(screen));
    world->Seconds(1.0);
    // Coins carry over from the win case into the loss case, so the payment is checked as a
    // difference, 300 or 100, and not as a fixed total.
    const int before = DataCache::TotalCoins();
    EXPECT_EQ(coins->text(), std::to_string(before));
    ASSERT_TRUE(Shown(video)) << "videos are ready";
    // Created inside the loop, so the search below finds this case's events and not those of the
    // one before.
    LogCapture log;
    Tap(video);
    EXPECT_EQ(DataCache::TotalCoins(), before) << "paid only once watched";
    // Waits for any change rather than for the right sum, so a wrong amount fails on the next line
    // with its number instead of running into the time limit.
    ASSERT_TRUE(Until([&] { return DataCache::TotalCoins() != before; }, 20.0));
    EXPECT_EQ(DataCache::TotalCoins(), before + c.amount);
    EXPECT_FALSE(Shown(video)) << "one video per showing";
    // The loss case enters with the 1 left by the win case's lead-on and must still read 1: a
    // watched reward video sets the counter, it does not add to it.
    EXPECT_EQ(gm().countShowVideo, 1);
    const auto& texts = log.texts();
    const auto net = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
      return t == "Tracking: ADS_VideoReward_Admob" || t == "Tracking: ADS_VideoReward_VideoAds";
    });
    // Both iterators are checked before they are read. The position event has to follow the
    // network event directly, with no other log line in between.
    ASSERT_NE(net, texts.end());
    ASSERT_NE(net + 1, texts.end());
    EXPECT_EQ(*(net + 1), c.secondEvent);
    ASSERT_TRUE(Shown(ui().noticePanel.get()));
    EXPECT_EQ(ui().noticePanel->txtContent->text(),
              "Congrats! You Collected " + std::to_string(c.amount) + " <sprite=0>");
    world->Seconds(1.0);
    EXPECT_EQ(coins->text(), std::to_string(before + c.amount)) << "the label counted up to the new total";
    // On a bare result screen Return acts as Next, as the round-two test uses it. Here the notice
    // is on top and must keep the key from reaching the screen below.
    PressKey(Key::Return);
    EXPECT_TRUE(Shown(screen)) << "Return does not lead on under the notice";
    Tap(ui().noticePanel->btnClose.get());
    EXPECT_FALSE(Shown(ui().noticePanel.get())) << "the notice sits above the result screen and takes the tap";
    EXPECT_TRUE(Shown(screen));
    // Watched on this showing: the lead-on never shows an interstitial, whatever the counter.
    gm().countShowVideo = 0;
    Tap(c.win ? ui().winPanel->btnNext.get() : ui().lossPanel->btnReplay.get());
    EXPECT_EQ(AdSandbox::TestAdvert::Current(), nullptr);
    EXPECT_FALSE(Shown(screen));
    // The skipped interstitial counts as a plain transition, 0 to 1.
    EXPECT_EQ(gm().countShowVideo, 1);
    // Gives the change of screen time to finish before the next case looks for the notice and taps
    // Play.
    world->Frames(3);
  }
}

TEST_F(ResultFlow, WithoutAdvertsTheVideoButtonIsHiddenAndLeadingOnIsImmediate) {
  // "load" makes the adverts fail at loading, so there is nothing to offer; the test below uses
  // "show", where they load and then fail.
  Prepare({{"two", StraightLevel(2)}, {"two-b", StraightLevel(2)}}, "load");
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  ASSERT_TRUE(Shown(ui().winPanel.get()));
  EXPECT_FALSE(Shown(ui().winPanel->btnVideo.get()));
  ASSERT_EQ(gm().countShowVideo, 0);
  // The counter is 0, which would call for an interstitial if one were loaded. Next must not wait
  // for one that cannot come.
  Tap(ui().winPanel->btnNext.get());
  EXPECT_EQ(AdSandbox::TestAdvert::Current(), nullptr);
  EXPECT_EQ(gm().countShowVideo, 1) << "no interstitial possible: counted as a plain transition";
  EXPECT_TRUE(Shown(ui().homePanel.get()));
}

// Both networks have a video that then fails when shown: the player is told,
// as the shop tells, instead of the tap doing nothing.
TEST_F(ResultFlow, AVideoNoNetworkCanShowSaysSo) {
  Prepare({{"two", StraightLevel(2)}}, "show");
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  ASSERT_TRUE(Shown(ui().winPanel.get()));
  world->Seconds(1.0);
  const int before = DataCache::TotalCoins();
  ASSERT_TRUE(Shown(ui().winPanel->btnVideo.get())) << "both videos loaded";
  Tap(ui().winPanel->btnVideo.get());
  ASSERT_TRUE(Until([&] { return Shown(ui().noticePanel.get()); }, 2.0));
  EXPECT_EQ(ui().noticePanel->txtContent->text(), "Video not available, come back later!");
  EXPECT_EQ(AdSandbox::TestAdvert::Current(), nullptr);
  // A video that failed to show must not pay.
  EXPECT_EQ(DataCache::TotalCoins(), before);
}

TEST_F(ResultFlow, BonusResultOffersNoThanksAfterItsDelayEvenWithTheClockStopped) {
  Prepare({{"bonus", StraightLevel(1)}, {"two", StraightLevel(2)}});
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  LevelBonusPanel* bonus = ui().levelBonusPanel.get();
  ASSERT_TRUE(Shown(bonus));
  EXPECT_EQ(bonus->txtCoinEarn->text(), "<sprite=0>+" + std::to_string(MapManger::Instance->CoinsBonus));
  EXPECT_EQ(bonus->txtCoins->text(), std::to_string(DataCache::TotalCoins()));
  EXPECT_FALSE(Shown(bonus->btnNothank.get()));
  EXPECT_TRUE(Shown(bonus->btnPlayAgain.get()));
  // Stops scaled time while world->Seconds goes on stepping real time. A delay counted in scaled
  // time would never end here.
  Time::timeScale(0.0f);
  // The two waits close in on the 1.3 s delay from both sides: still hidden after 1.2 s, offered
  // by 1.4 s.
  world->Seconds(1.2);
  EXPECT_FALSE(Shown(bonus->btnNothank.get()));
  world->Seconds(0.2);
  EXPECT_TRUE(Shown(bonus->btnNothank.get())) << "1.3 s of real time";
  Time::timeScale(1.0f);

  // Play again: a video, then the bonus level again from its count-down.
  LogCapture log;
  Tap(bonus->btnPlayAgain.get());
  EXPECT_TRUE(Shown(bonus)) << "nothing before the video is watched";
  ASSERT_TRUE(Until([&] { return !Shown(bonus); }, 20.0));
  EXPECT_EQ(log.Count("Tracking: ADS_VideoReward_LevelBonus"), 1);
  ASSERT_TRUE(Until([&] { return Shown(ui().countDownPanel.get()); }, 1.0));
  // Play again repeats the bonus level; moving to level 1 is left to No thanks.
  EXPECT_EQ(DataCache::CurrentLevel(), 0);
  ASSERT_TRUE(RaceToResult());
  ASSERT_TRUE(Shown(bonus));
  // Shown again: No thanks waits its delay again, then leads to the next level.
  EXPECT_FALSE(Shown(bonus->btnNothank.get()));
  world->Seconds(1.4);
  Tap(bonus->btnNothank.get());
  world->Frames(2);
  EXPECT_FALSE(Shown(bonus));
  EXPECT_TRUE(Shown(ui().homePanel.get()));
  EXPECT_EQ(DataCache::CurrentLevel(), 1);
}

// Seconds from the first showing: hidden at 0.5, shown again at 1.0, checked at 1.5 and 2.4. The
// first wait would end at 1.3, so a button seen at 1.5 means the old wait outlived the hiding. The
// new wait ends at 2.3.
TEST_F(ResultFlow, BonusResultShownAgainWithinTheDelayWaitsTheWholeDelayAgain) {
  Prepare({{"bonus", StraightLevel(1)}, {"two", StraightLevel(2)}});
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  LevelBonusPanel* bonus = ui().levelBonusPanel.get();
  ASSERT_TRUE(Shown(bonus));
  world->Seconds(0.5);
  // Hides the panel directly, without its buttons, so no level change gets between the two
  // showings.
  bonus->gameObject()->SetActive(false);
  world->Seconds(0.5);
  bonus->Show(nullptr);
  world->Seconds(0.5);  // the first showing's wait would end here
  EXPECT_FALSE(Shown(bonus->btnNothank.get())) << "offered 0.5 s into this showing";
  world->Seconds(0.9);
  EXPECT_TRUE(Shown(bonus->btnNothank.get()));
}

TEST_F(ResultFlow, AdEventsNameTheDrawnNetworkWhicheverServes) {
  // The second network never fills: every advert comes from the first.
  Prepare({{"two", StraightLevel(2)}, {"two-b", StraightLevel(2)}}, "load", "VideoAdsData");
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  WinPanel* win = ui().winPanel.get();
  ASSERT_TRUE(Shown(win));
  // A seed whose first draw picks the second network.
  uint64_t seed = 1;
  // Tries 1, 2, 3 and so on until the first draw is 1. The trial uses that draw up, so the seed
  // found has to be set again before each press.
  for (;; ++seed) {
    Random::InitState(seed);
    if (Random::Range(0, 2) == 1) break;
  }
  LogCapture log;
  Random::InitState(seed);
  // Pressed directly, right after seeding: any other draw in between would shift the one that
  // picks the network.
  win->btnVideo->Press();
  // The position event is the second of the pair, so once it is logged the network event can be
  // counted.
  ASSERT_TRUE(Until([&] { return log.Count("Tracking: ADS_VideoReward_position_WinBonus") == 1; }, 20.0));
  EXPECT_EQ(log.Count("Tracking: ADS_VideoReward_VideoAds"), 1) << "the drawn network, though the first one served";
  EXPECT_EQ(log.Count("Tracking: ADS_VideoReward_Admob"), 0);
  Tap(ui().noticePanel->btnClose.get());
  gm().countShowVideo = 0;
  win->watchedVideo = false;  // as on a fresh showing, so the interstitial is due
  world->Seconds(2.0);        // the first network loads its next video
  // The earlier draws have moved the generator on, so it is seeded anew, after the waiting and
  // right before the press.
  Random::InitState(seed);
  win->btnNext->Press();
  ASSERT_NE(AdSandbox::TestAdvert::Current(), nullptr);
  ASSERT_TRUE(Until([&] { return !Shown(win); }, 8.0)) << "on after the interstitial";
  EXPECT_EQ(log.Count("Tracking: ADS_VideoFull_VideoAds"), 1);
  EXPECT_EQ(log.Count("Tracking: ADS_VideoFull_Admob"), 0);
}
