// Ten levels in a row as a player plays them: Play on the home screen, the
// simulator's careful bot on the run surface, and whatever the result screen
// offers to lead on (Next, Replay, No thanks), tapped. Built from the shipped
// levels (normal, three-racer with rounds, bonus), ten of them in the list.
#include "ResultFixture.h"

#include <fstream>
#include <sstream>

#include "app/RaceSim.h"
#include "engine/assets/Assets.h"

using namespace resulttest;

namespace {

struct TenLevels : ResultFixture {
  std::string Shipped(const std::string& name) {
    std::ifstream in(std::string(KORVANTA_ASSET_DIR) + "/levels/" + name + ".json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

TEST_F(TenLevels, PlaysTenLevelsThroughTheButtonsAndStoresWhatThePlayerEarned) {
  const char* shipped[] = {"level_001", "level_002", "level_003"};
  std::vector<std::pair<std::string, std::string>> levels;
  for (int i = 0; i < 10; ++i) levels.emplace_back("l" + std::to_string(i + 1), Shipped(shipped[i % 3]));
  ASSERT_FALSE(levels[0].second.empty());
  Prepare(levels);
  Boot();
  const std::string endOfContent = "You completed all level,we will update later. Thank you!";
  sim::CarefulBot bot;
  int expectedCoins = 0, races = 0, completed = 0, lastLevelShown = 0;
  while (completed < 10 && races < 40) {
    ASSERT_TRUE(Shown(ui().homePanel.get()) || Shown(ui().countDownPanel.get())) << "race " << races;
    if (Shown(ui().homePanel.get())) Tap(ui().homePanel->btnPlay.get());
    ASSERT_TRUE(Until([&] { return gm().stateGame == StateGame::Playing; }, 6.0)) << "race " << races;
    const int levelShown = std::stoi(ui().inGamePanel->txtCurLevel->text().substr(6));
    EXPECT_GE(levelShown, lastLevelShown) << "levels never go back";
    lastLevelShown = levelShown;
    const bool threeRacerFirstRound = MapManger::Instance->numberCharacter == 3;
    ++races;
    bot.Reset();
    bot.Hold(true);
    ASSERT_TRUE(UntilResult(200.0, [&] { bot.Frame(); })) << "level " << levelShown;
    if (bot.pressed()) bot.Hold(false);
    if (Shown(ui().winPanel.get())) {
      expectedCoins += 100;
      EXPECT_EQ(DataCache::TotalCoins(), expectedCoins);
      if (!(threeRacerFirstRound && gm().indexWin >= 1)) ++completed;
      world->Seconds(1.0);
      Tap(ui().winPanel->btnNext.get());
    } else if (Shown(ui().levelBonusPanel.get())) {
      expectedCoins += MapManger::Instance->CoinsBonus;
      EXPECT_EQ(DataCache::TotalCoins(), expectedCoins);
      ++completed;
      ASSERT_TRUE(Until([&] { return Shown(ui().levelBonusPanel->btnNothank.get()); }, 2.0));
      Tap(ui().levelBonusPanel->btnNothank.get());
    } else {
      ASSERT_TRUE(Shown(ui().lossPanel.get()));
      EXPECT_EQ(DataCache::TotalCoins(), expectedCoins) << "a loss pays nothing";
      Tap(ui().lossPanel->btnReplay.get());
    }
    // An interstitial may come first; the screen leads on once it closed.
    ASSERT_TRUE(Until([&] { return Shown(ui().homePanel.get()) || Shown(ui().countDownPanel.get()); }, 10.0));
    world->Frames(2);
    if (completed < 10) {
      EXPECT_FALSE(Shown(ui().noticePanel.get())) << "not the end yet, after level " << levelShown;
    }
  }
  EXPECT_EQ(completed, 10);
  EXPECT_EQ(ratePopups, 1) << "asked once, on the second win";
  EXPECT_EQ(lastLevelShown, 10);
  EXPECT_EQ(DataCache::CurrentLevel(), 9) << "the tenth and last level is stored to be played again";
  EXPECT_EQ(DataCache::TotalCoins(), expectedCoins);
  EXPECT_GE(expectedCoins, 7 * 100) << "seven normal levels at least were won";
  ASSERT_TRUE(Shown(ui().noticePanel.get()));
  EXPECT_EQ(ui().noticePanel->txtContent->text(), endOfContent);
  // And a restart keeps it all.
  world.reset();
  Prefs::Close();
  world = std::make_unique<TestWorld>();
  ASSERT_TRUE(Prefs::Open(dir + "/data"));
  EXPECT_EQ(DataCache::CurrentLevel(), 9);
  EXPECT_EQ(DataCache::TotalCoins(), expectedCoins);
}
