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

struct ResultFlow : ResultFixture {
  std::vector<std::string> RowTexts(BoardPopup* p) {
    std::vector<std::string> out;
    for (auto& row : p->listWinner)
      if (row && row->activeSelf()) out.push_back(row->GetComponentInChildren<Text>(true)->text());
    return out;
  }
  Vec4 RowColour(BoardPopup* p, size_t i) { return p->listWinner[i]->GetComponent<Image>()->color(); }
  Vec4 RowTextColour(BoardPopup* p, size_t i) { return p->listWinner[i]->GetComponentInChildren<Text>(true)->color(); }
};

}  // namespace

TEST_F(ResultFlow, WinScreenThreeSecondsAfterTheFinishThenNextGoesHomeOnTheNextLevel) {
  Prepare({{"two", StraightLevel(2)}, {"two-b", StraightLevel(2)}});
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  ASSERT_EQ(gm().stateGame, StateGame::Win);
  WinPanel* win = ui().winPanel.get();
  ASSERT_TRUE(Shown(win));
  const double finishedAt = PlayerController::Instance->reachedTargetAt;
  EXPECT_NEAR(Time::timeAsDouble() - finishedAt, 3.0, 0.1) << "the win screen comes 3 s after the finish";

  ASSERT_EQ(gm().characterBoard.size(), 2u);
  const std::string first = gm().characterBoard[0]->nameCharacter, second = gm().characterBoard[1]->nameCharacter;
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
  EXPECT_EQ(MapManger::Instance->curData, AssetDataCache::Instance()->GetLevelData(1));
}
