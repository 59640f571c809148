// Every coin counter of the game (home, shop, the three result screens) and
// the daily-reward amounts, with totals from nothing to the largest int: the
// number reads on one line at the counter's own size, written the one way
// CoinText writes it.
#include <climits>

#include "PauseFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "game/CoinText.h"
#include "services/DailyRewardsWindow.h"
#include "shop/ShopPanel.h"
#include "ui/ResultPanels.h"

using namespace pausetest;

namespace {

struct CoinCounters : GameFixture {
  void SetUp() override {
    GameFixture::SetUp();
    if (!FontLibrary::Instance().Default(FontStyle::Bold)) GTEST_SKIP() << "no font found through fontconfig";
  }
  /// One line, nothing dropped, not shrunk, inside the box.
  static void ExpectOneLineAtFullSize(const Text* t, const std::string& what) {
    ASSERT_TRUE(t) << what;
    const TextLayout& laid = t->layout();
    ASSERT_GT(laid.characterCount, 0) << what << ": nothing laid out";
    EXPECT_EQ(laid.lines.size(), 1u) << what << " \"" << t->text() << "\" takes " << laid.lines.size() << " lines";
    EXPECT_FALSE(laid.truncated) << what << " \"" << t->text() << "\" lost characters";
    EXPECT_EQ(laid.fontSize, t->fontSize()) << what << " \"" << t->text() << "\" shrank to " << laid.fontSize;
    EXPECT_LE(laid.size.x, t->rectTransform()->rect().width + 0.5f) << what << " \"" << t->text() << "\"";
  }
};

TEST_F(CoinCounters, EveryTotalFitsOneLineAtTheCounterSize) {
  Boot();
  ASSERT_TRUE(ui().homePanel && ui().shopPanel && ui().winPanel && ui().lossPanel && ui().levelBonusPanel);
  const int totals[] = {0, 7, 99999, 100000, 999999, 12345678, 99999999, 999999999, INT_MAX};
  for (int total : totals) {
    SCOPED_TRACE(total);
    DataCache::TotalCoins(total);
    const std::string want = CoinText(total);

    ui().homePanel->SetUpText();
    EXPECT_EQ(ui().homePanel->txtCoins->text(), want);
    ExpectOneLineAtFullSize(ui().homePanel->txtCoins.get(), "home");

    ui().shopPanel->SetTextCoins();
    EXPECT_EQ(ui().shopPanel->txtCoins->text(), want + " <sprite=0>");
    ExpectOneLineAtFullSize(ui().shopPanel->txtCoins.get(), "shop");

    // The result screens count up to the total on real time; a second ends the count.
    const struct {
      const char* name;
      GameCommon::UI::FrameBase* panel;
      Text* coins;
    } results[] = {{"win", ui().winPanel.get(), ui().winPanel->txtCoins.get()},
                   {"loss", ui().lossPanel.get(), ui().lossPanel->txtCoins.get()},
                   {"level bonus", ui().levelBonusPanel.get(), ui().levelBonusPanel->txtCoins.get()}};
    for (const auto& r : results) {
      r.panel->Show(nullptr);
      world->Seconds(1.0);
      EXPECT_EQ(r.coins->text(), want) << r.name;
      ExpectOneLineAtFullSize(r.coins, r.name);
      r.panel->gameObject()->SetActive(false);
    }
  }
}

TEST_F(CoinCounters, TheLargestDailyRewardFitsItsCell) {
  // The calendar's cap on one day's reward.
  Write("DailyRewards", R"({"rewards":[{"reward":1000000,"unit":"coins","sprite":"icon_coin"},)"
                        R"({"reward":99999,"unit":"coins","sprite":"icon_coin"}]})");
  Boot();
  auto* window = ui().dailyReward->GetComponentInChildren<DailyRewardsWindow>(true);
  ASSERT_TRUE(window);
  window->UpdateUI();
  ASSERT_GE(window->cells.size(), 2u);
  EXPECT_EQ(window->cells[0].textReward->text(), "1M");
  EXPECT_EQ(window->cells[1].textReward->text(), "99999");
  for (const DailyRewardCell& c : window->cells)
    if (!c.textReward->text().empty()) ExpectOneLineAtFullSize(c.textReward.get(), "daily reward");
}

}  // namespace
