// The shop's rules on the real game booted headless: buying, selecting,
// previewing, the hat rule of skin 18, the home badge check and the reward
// video, driven by taps at the buttons' places on screen.
#include <algorithm>

#include "../KillAtWrite.h"
#include "../content/PauseFixture.h"
#include "common/PoolManager.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "racers/PlayerController.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"
#include "services/AdSandbox.h"
#include "shop/ModelShop.h"
#include "shop/ShopData.h"
#include "shop/ShopPanel.h"

using namespace pausetest;

namespace {

// These are catalogue ids, not positions in a list. The third starting item, dance 42, is written
// out where it is needed.
constexpr int kStartSkin = 0, kStartHat = 31, kNoHatSkin = 18;

// Boot() is left to each test, because several must write assets or saved item states before the
// game starts. The helpers that reach the shop, its cards and the racer are for use after it.
struct ShopRules : GameFixture {
  ShopPanel& shop() { return *ui().shopPanel; }
  /// Sets the sandbox failure ("none", "load", "show") of a network's asset.
  void SetFailure(const std::string& asset, const std::string& failure) {
    // The text searched for is the setting at "none", so this matches only while the asset still
    // says so. Call it before Boot().
    EditAsset(asset, "\"failure\": \"none\"", "\"failure\": \"" + failure + "\"");
  }
  const ShopData& data() { return *shop().data; }

  // A failed ASSERT in a helper returns from the helper only; the test that called it carries on
  // with the failure recorded. The same goes for TapCard.
  void OpenShop() {
    Tap(ui().homePanel->btnShop.get());
    ASSERT_TRUE(Shown(&shop()));
  }
  // The tabs follow the catalogue's lists: 0 skins, 1 characters, 2 hats, 3 dances.
  void OpenTab(int tab) { Tap(shop().btnOption[size_t(tab)].get()); }
  /// The button of item `id` on tab `tab`.
  ButtonShop* ButtonOf(int tab, int id) {
    // The cards are the children of the object two levels down, by first child, from the tab's
    // panel. Another object put first at either level would make the search miss them.
    Transform* content = shop().panelOptions[size_t(tab)]->transform()->GetChild(0)->GetChild(0);
    // Children without a ButtonShop or without data are passed over. The tab matters as well as
    // the id, since entries on two tabs may share one id. No match gives null, which TapCard
    // reports.
    for (int i = 0; i < content->childCount(); ++i)
      if (auto* b = content->GetChild(i)->gameObject()->GetComponent<ButtonShop>(); b && b->data && b->data->id == id)
        return b;
    return nullptr;
  }
  /// Taps the card (scrolled into view first, as a player would).
  void TapCard(ButtonShop* b) {
    ASSERT_TRUE(b);
    auto* content = RectTransform::Of(b->transform()->parent()->gameObject());
    // Positions run downwards as negative y. A card at -900 gives a scroll of 700, leaving it 200
    // below the top; one at -100 gives -100, which the max below raises to 0 so the list stays at
    // its top.
    const float y = -RectTransform::Of(b->gameObject())->anchoredPosition().y - 200.0f;
    content->anchoredPosition(Vec2(0.0f, std::max(0.0f, y)));
    // One frame passes between the scroll and the tap, so that the tap is aimed at the card's new
    // place.
    world->Frames(1);
    Tap(b->btnShop.get());
  }
  // Gives the catalogue's own entry, so tests may compare addresses. Skins and characters both
  // count as TypeSkin::Skin, so one of them at a time is expected here. Null when nothing of that
  // kind is in use.
  const ShopItem* Selected(TypeSkin kind) {
    for (const ShopItem* i : gm().curSkin)
      if (i->typeSkin == kind) return i;
    return nullptr;
  }
  /// The hat the player's racer shows, if any.
  GameObject* RacerHat() {
    // A racer without a skin, or a skin without a SkinModel, gives null just like a bare head.
    // PlayerController::Instance must exist before this is called.
    auto* look = PlayerController::Instance->skin
                     ? PlayerController::Instance->skin->gameObject()->GetComponent<SkinModel>()
                     : nullptr;
    return look ? look->CurrentHat() : nullptr;
  }
};

TEST_F(ShopRules, AFreshGameOwnsTheStartingItemsInUse) {
  Boot();
  for (int id : {kStartSkin, kStartHat, 42}) EXPECT_EQ(DataCache::GetStateSkin(id), StateSkin::select) << id;
  std::vector<int> selected;
  for (const ShopItem* i : gm().curSkin) selected.push_back(i->id);
  EXPECT_EQ(selected, (std::vector<int>{kStartSkin, kStartHat, 42})) << "in catalogue order";
  EXPECT_EQ(shop().btnSellect.size(), 3u);
  EXPECT_EQ(shop().blockShop.size(), data().AllItems().size() - 3) << "every other item is locked";
}

TEST_F(ShopRules, BuyingWithExactlyThePriceSelectsTheItemAndOpensThePreviousOne) {
  Boot();
  const SkinInfo& bought = data().skinInfos.at(1);
  // With an argument TotalCoins sets the balance, without one it reads it. Exactly the price is
  // the lowest balance that may buy, and it must leave 0.
  DataCache::TotalCoins(bought.price);
  OpenShop();
  ButtonShop* card = ButtonOf(0, bought.id);
  TapCard(card);
  EXPECT_EQ(shop().modelShop->shownSkinId(), bought.id) << "a locked item is previewed";
  ASSERT_TRUE(Shown(shop().btnBuy.get())) << "and waits for Buy";
  EXPECT_EQ(DataCache::GetStateSkin(bought.id), StateSkin::block);
  Tap(shop().btnBuy.get());
  EXPECT_EQ(DataCache::TotalCoins(), 0);
  EXPECT_EQ(DataCache::GetStateSkin(bought.id), StateSkin::select);
  EXPECT_EQ(DataCache::GetStateSkin(kStartSkin), StateSkin::open) << "the skin used before";
  EXPECT_EQ(Selected(TypeSkin::Skin), &bought);
  EXPECT_EQ(shop().txtCoins->text(), "0 <sprite=0>");
  EXPECT_GT(shop().parBuy->particleCount(), 0) << "the purchase effect plays";
  EXPECT_FALSE(Shown(shop().btnBuy.get()));
  EXPECT_FALSE(card->tranPriceGroup->activeInHierarchy()) << "no price on an owned item";
  EXPECT_FALSE(ButtonOf(0, kStartSkin)->imgInUse->activeSelf()) << "the old skin's card loses its tick";
  // The bought card must leave the list of locked ones, from which the badge test below also works
  // out the next price.
  EXPECT_EQ(std::count_if(shop().blockShop.begin(), shop().blockShop.end(), [&](auto& b) { return b.get() == card; }),
            0);
  // A character replaces the skin in turn: the kinds are the same.
  const SkinInfo& character = data().characterInfos.at(0);
  // Opened directly in the saved state, so that one tap puts it in use and no coins are needed.
  DataCache::SetStateSkin(character.id, StateSkin::open);
  OpenTab(1);
  TapCard(ButtonOf(1, character.id));
  EXPECT_EQ(DataCache::GetStateSkin(bought.id), StateSkin::open);
  EXPECT_EQ(Selected(TypeSkin::Skin), &character);
}

// A kill at any moment of a purchase or a change of item leaves the coins,
// the new item and the one it replaced as they were, or all changed.
TEST_F(ShopRules, APurchaseAndAChangeOfItemAreSavedWholeOrNotAtAll) {
  Boot();
  const SkinInfo& bought = data().skinInfos.at(1);
  const SkinInfo& owned = data().skinInfos.at(2);
  DataCache::TotalCoins(1000);
  // Owned from the start, so the second half of the test covers a change of item with no payment
  // in it.
  DataCache::SetStateSkin(owned.id, StateSkin::open);
  OpenShop();
  TapCard(ButtonOf(0, bought.id));
  ASSERT_TRUE(Shown(shop().btnBuy.get()));
  // From here on this path hides the fixture's data(), which is why both items are looked up
  // above.
  const std::string data = dir + "/data";

  const kill_test::Outcome buy = kill_test::KillAtEveryWrite(data, [&] { Tap(shop().btnBuy.get()); });
  kill_test::ExpectAllOrNothing(buy);
  // The outcome lists saved entries as type and value. For item states, "int 2" is in use and "int
  // 1" is owned but not in use.
  EXPECT_EQ(buy.after.at("TOTALCOINS"), "int " + std::to_string(1000 - bought.price));
  EXPECT_EQ(buy.after.at(DataCache::StateSkinKey(bought.id)), "int 2");
  EXPECT_EQ(buy.after.at(DataCache::StateSkinKey(kStartSkin)), "int 1");

  const kill_test::Outcome choose = kill_test::KillAtEveryWrite(data, [&] { TapCard(ButtonOf(0, owned.id)); });
  kill_test::ExpectAllOrNothing(choose);
  EXPECT_EQ(choose.after.at(DataCache::StateSkinKey(owned.id)), "int 2");
  EXPECT_EQ(choose.after.at(DataCache::StateSkinKey(kStartSkin)), "int 1");
}

TEST_F(ShopRules, AClickSelectsAnOwnedItemAndOnlyPreviewsTheOneInUse) {
  const int owned = 1;
  // The starting items are saved first and then changed, so the setup cannot write over the
  // change. Both come before Boot(), so the game starts from these states.
  DataCache::SetUpFirstPlay();
  DataCache::SetStateSkin(owned, StateSkin::open);
  Boot();
  const int coins = DataCache::TotalCoins();
  OpenShop();
  struct Case {
    int id;
    StateSkin after;
    bool buyShown;
    const char* why;
  } cases[] = {
      {kStartSkin, StateSkin::select, false, "the item in use is only previewed"},
      {owned, StateSkin::select, false, "an owned item is put in use at once, without Buy"},
      {kStartSkin, StateSkin::select, false, "and the one it replaced can be taken back the same way"},
  };
  // The rows depend on their order, each starting from the selection the last one left: skin 0
  // stays, 1 replaces it, then 0 replaces 1. That is why skin 1 must end as open below.
  for (const Case& c : cases) {
    TapCard(ButtonOf(0, c.id));
    EXPECT_EQ(DataCache::GetStateSkin(c.id), c.after) << c.why;
    EXPECT_EQ(Shown(shop().btnBuy.get()), c.buyShown) << c.why;
    EXPECT_EQ(shop().modelShop->shownSkinId(), c.id) << c.why;
    EXPECT_EQ(Selected(TypeSkin::Skin)->id, c.id) << c.why;
  }
  EXPECT_EQ(DataCache::GetStateSkin(owned), StateSkin::open);
  EXPECT_EQ(DataCache::TotalCoins(), coins) << "nothing was paid";
}

TEST_F(ShopRules, NotEnoughCoinsBuysNothing) {
  Boot();
  const SkinInfo& item = data().skinInfos.at(2);
  // One coin short is the highest balance that must still be refused.
  DataCache::TotalCoins(item.price - 1);
  OpenShop();
  TapCard(ButtonOf(0, item.id));
  Tap(shop().btnBuy.get());
  EXPECT_EQ(DataCache::TotalCoins(), item.price - 1);
  EXPECT_EQ(DataCache::GetStateSkin(item.id), StateSkin::block);
  EXPECT_EQ(Selected(TypeSkin::Skin)->id, kStartSkin);
  EXPECT_FALSE(Shown(shop().btnBuy.get())) << "hidden after the press";
  EXPECT_EQ(shop().parBuy->particleCount(), 0);
  TapCard(ButtonOf(0, item.id));
  EXPECT_TRUE(Shown(shop().btnBuy.get())) << "back on the next click";
  // A tab change forgets the chosen card: Buy then does nothing at all.
  OpenTab(2);
  // Called on the panel rather than tapped, so the check does not depend on the button being on
  // screen.
  shop().OnButtonBuy();
  EXPECT_EQ(DataCache::GetStateSkin(item.id), StateSkin::block);
}

TEST_F(ShopRules, EntriesSharingAnIdShareOneState) {
  // Written before Boot() so the game loads it. It keeps the starting ids 0, 31 and 42, and uses
  // id 7 twice, at 300 and at 900. The 300 coins given below pay only for the skin, so the
  // character can be owned only through the shared state.
  Write("ShopData", R"({"skinInfos":[{"id":0,"price":0,"model":"RacerBody","material":"Skin0"},
                                     {"id":7,"price":300,"model":"RacerBody","material":"Skin1"}],
                       "characterInfos":[{"id":7,"price":900,"model":"CharRobot","material":"RobotSilver"}],
                       "hatInfors":[{"id":31,"deco":"HatCap"}],"danceInfos":[{"id":42,"danceName":"Dance0"}]})");
  Boot();
  ASSERT_EQ(data().characterInfos.size(), 1u) << "a shared id is not a broken catalogue";
  DataCache::TotalCoins(300);
  OpenShop();
  TapCard(ButtonOf(0, 7));
  Tap(shop().btnBuy.get());
  EXPECT_EQ(DataCache::GetStateSkin(7), StateSkin::select);
  OpenTab(1);
  TapCard(ButtonOf(1, 7));
  EXPECT_FALSE(Shown(shop().btnBuy.get())) << "the character entry is owned too";
  EXPECT_EQ(DataCache::TotalCoins(), 0);
}

TEST_F(ShopRules, SkinEighteenHidesHatsOnTheRacerAndInThePreview) {
  DataCache::SetUpFirstPlay();
  // The starting skin gives up its place, so that 18 is the one item of its kind in use.
  DataCache::SetStateSkin(kStartSkin, StateSkin::open);
  DataCache::SetStateSkin(kNoHatSkin, StateSkin::select);
  Boot();
  ASSERT_NE(data().FindItem(kNoHatSkin), nullptr);
  ASSERT_TRUE(PlayerController::Instance);
  EXPECT_EQ(RacerHat(), nullptr) << "no racer wears a hat with skin 18 in use";
  OpenShop();
  EXPECT_EQ(shop().modelShop->shownSkinId(), kNoHatSkin);
  EXPECT_FALSE(shop().modelShop->hatShown());
  // Buying a hat with 18 in use: bought and selected, still not shown.
  const Hat& hat = data().hatInfors.at(1);
  DataCache::TotalCoins(hat.price);
  OpenTab(2);
  TapCard(ButtonOf(2, hat.id));
  Tap(shop().btnBuy.get());
  // A hat is of another kind than a skin, so buying it leaves 18 in use, and with it the rule that
  // hides hats.
  EXPECT_EQ(DataCache::GetStateSkin(hat.id), StateSkin::select);
  EXPECT_FALSE(shop().modelShop->hatShown());
  // Another skin brings the selected hat back, on the preview and, once closed, on the racer.
  OpenTab(0);
  TapCard(ButtonOf(0, kStartSkin));
  EXPECT_EQ(DataCache::GetStateSkin(kNoHatSkin), StateSkin::open);
  EXPECT_TRUE(shop().modelShop->hatShown());
  Tap(shop().btnClose.get());
  EXPECT_TRUE(Shown(ui().homePanel.get()));
  ASSERT_NE(RacerHat(), nullptr) << "closing the shop re-dresses the player's racer";
  std::vector<GameObject*> copies;
  // The racer wears a spawned copy, not the template, so its hat is looked for among the pool's
  // copies of the bought hat's template.
  GameCommon::PoolManager::GetSpawned(RacerLook::HatTemplate(hat), copies, false);
  EXPECT_NE(std::find(copies.begin(), copies.end(), RacerHat()), copies.end()) << "the hat bought, not another";
}

TEST_F(ShopRules, ClosingTheShopDressesThePlayersRacer) {
  Boot();
  const SkinInfo& character = data().characterInfos.at(0);
  DataCache::TotalCoins(character.price);
  OpenShop();
  OpenTab(1);
  TapCard(ButtonOf(1, character.id));
  Tap(shop().btnBuy.get());
  // The skin is looked up at each call, as dressing the racer may change it. Only the first body
  // renderer is compared, and a skin with no renderers counts as not wearing the character.
  const auto wears = [&] {
    SkinModel* look = PlayerController::Instance->skin->gameObject()->GetComponent<SkinModel>();
    return look && !look->bodyRenderers.empty() &&
           look->bodyRenderers.front()->material() == RacerLook::SkinMaterial(character.material);
  };
  EXPECT_FALSE(wears()) << "not before the shop closes";
  Tap(shop().btnClose.get());
  EXPECT_TRUE(wears()) << "closing the shop re-dresses the player's racer";
}

TEST_F(ShopRules, TheBadgeCountsOnlyAffordableLockedItems) {
  Boot();
  int cheapest = INT32_MAX;
  for (const ShopItem* i : data().AllItems())
    if (DataCache::GetStateSkin(i->id) == StateSkin::block) cheapest = std::min(cheapest, i->price);
  // The limit is inclusive: a balance equal to the lowest locked price lights the badge, one coin
  // less does not.
  struct Case {
    int coins;
    bool badge;
  } cases[] = {{0, false}, {cheapest - 1, false}, {cheapest, true}, {cheapest + 1, true}};
  for (const Case& c : cases) {
    DataCache::TotalCoins(c.coins);
    EXPECT_EQ(shop().CheckNoticeNew(), c.badge) << c.coins << " coins, cheapest " << cheapest;
  }
  // Buy the cheapest: with exactly its price left over, the next cheapest decides.
  const ShopItem* first = nullptr;
  // If several items share the lowest price, the last one is taken. The next price then equals
  // this one, and the checks below still hold.
  for (const ShopItem* i : data().AllItems())
    if (DataCache::GetStateSkin(i->id) == StateSkin::block && i->price == cheapest) first = i;
  ASSERT_TRUE(first);
  ButtonShop* b = nullptr;
  for (auto& r : shop().blockShop)
    if (r->data == first) b = r.get();
  ASSERT_TRUE(b);
  DataCache::TotalCoins(cheapest);
  // Buys through the card itself, without opening the shop or tapping Buy.
  b->BuyItem();
  // Read after the purchase, when the bought card has left the list. Were the prices 300 and then
  // 500, 499 coins would cover the item just bought and still must not light the badge.
  int next = INT32_MAX;
  for (auto& r : shop().blockShop) next = std::min(next, r->data->price);
  DataCache::TotalCoins(next - 1);
  EXPECT_FALSE(shop().CheckNoticeNew()) << "the bought item no longer counts";
  DataCache::TotalCoins(next);
  EXPECT_TRUE(shop().CheckNoticeNew());
}

TEST_F(ShopRules, TheRewardVideoPaysExactly200AndNamesTheDrawnNetwork) {
  // The second network never fills: the first serves whichever is drawn.
  {
    std::ifstream in(dir + "/assets/VideoAdsData.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    const size_t at = s.find("\"failure\": \"none\"");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of the text found above, quotes included.
    s.replace(at, 17, "\"failure\": \"load\"");
    Write("VideoAdsData", s);
  }
  Boot();
  DataCache::TotalCoins(1234);
  OpenShop();
  world->Seconds(2.0);  // the first network loads its video
  // Looks for a seed whose first draw between 0 and 1 gives 1, the second network, so the test
  // need not know the generator's sequence.
  uint64_t seed = 1;
  for (;; ++seed) {
    Random::InitState(seed);
    if (Random::Range(0, 2) == 1) break;
  }
  LogCapture log;
  // The search used up the draw, so the seed is set again right before the tap, whose first draw
  // then picks the second network.
  Random::InitState(seed);
  Tap(shop().btnVideo.get());
  // Stops as soon as the shop's event is logged. After 60 * 30 = 1800 frames it gives up, so a
  // video that never pays fails the checks below instead of hanging the test.
  for (int i = 0; i < 60 * 30 && log.Count("Tracking: ADS_VideoReward_Shop") == 0; ++i) world->Frames(1);
  EXPECT_EQ(DataCache::TotalCoins(), 1234 + 200);
  EXPECT_EQ(shop().txtCoins->text(), "1434 <sprite=0>");
  ASSERT_TRUE(Shown(ui().noticePanel.get()));
  EXPECT_EQ(ui().noticePanel->txtContent->text(), "Congrats! You Collected 200 <sprite=0>");
  // Keeps the reward events in the order they were logged, since that order is what is checked.
  std::vector<std::string> events;
  for (const std::string& t : log.texts())
    if (t.rfind("Tracking: ADS_VideoReward_", 0) == 0) events.push_back(t);
  EXPECT_EQ(events, (std::vector<std::string>{"Tracking: ADS_VideoReward_VideoAds", "Tracking: ADS_VideoReward_Shop"}))
      << "the drawn network first, though the other one served";
}

TEST_F(ShopRules, NoVideoShowsTheNotice) {
  NoAdverts();
  Boot();
  const int coins = DataCache::TotalCoins();
  OpenShop();
  Tap(shop().btnVideo.get());
  ASSERT_TRUE(Shown(ui().noticePanel.get()));
  // The reward message uses the same panel, so only the text tells a refusal from a payment.
  EXPECT_EQ(ui().noticePanel->txtContent->text(), "Video not available, come back later!");
  EXPECT_EQ(DataCache::TotalCoins(), coins);
}

// The first network's video loads but fails when it is shown (the tester's
// "show" failure), and the first network is the one drawn: the second
// network's video plays instead, or, with none there, the player is told.
struct ShopVideoFailsToShow : ShopRules, ::testing::WithParamInterface<bool> {};

TEST_P(ShopVideoFailsToShow, FallsBackToTheOtherNetworkOrSaysNotAvailable) {
  const bool secondReady = GetParam();
  SetFailure("AdmodData", "show");
  // A network that fails to load has no video to fall back on, which makes the "none there" case.
  if (!secondReady) SetFailure("VideoAdsData", "load");
  Boot();
  DataCache::TotalCoins(1234);
  OpenShop();
  world->Seconds(2.0);  // both networks load their videos
  uint64_t seed = 1;
  // Here the first draw must be 0, the first network; with 1 drawn, its failure to show would not
  // be the one met first.
  for (;; ++seed) {
    Random::InitState(seed);
    if (Random::Range(0, 2) == 0) break;
  }
  Random::InitState(seed);
  Tap(shop().btnVideo.get());
  world->Frames(2);  // the first network's failure arrives a frame after the show
  if (secondReady) {
    ASSERT_NE(AdSandbox::TestAdvert::Current(), nullptr) << "the second network's video plays";
    EXPECT_FALSE(Shown(ui().noticePanel.get()));
    // Must outlast the test advert, because the checks below expect it gone and the coins paid.
    world->Seconds(16.0);  // watched to the end
    EXPECT_EQ(AdSandbox::TestAdvert::Current(), nullptr);
    // Two networks were tried but one reward is due: 1234 + 200 = 1434.
    EXPECT_EQ(DataCache::TotalCoins(), 1234 + 200);
    ASSERT_TRUE(Shown(ui().noticePanel.get()));
    EXPECT_EQ(ui().noticePanel->txtContent->text(), "Congrats! You Collected 200 <sprite=0>");
  } else {
    EXPECT_EQ(AdSandbox::TestAdvert::Current(), nullptr);
    ASSERT_TRUE(Shown(ui().noticePanel.get()));
    EXPECT_EQ(ui().noticePanel->txtContent->text(), "Video not available, come back later!");
    EXPECT_EQ(DataCache::TotalCoins(), 1234);
  }
}

// Runs the test for false and for true. The names returned here end the test names, so they must
// differ and hold no spaces.
INSTANTIATE_TEST_SUITE_P(SecondNetwork, ShopVideoFailsToShow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "HasAVideo" : "HasNone"; });

TEST_F(ShopRules, OpeningOnTheDanceTabShowsTheModelWithoutTheDance) {
  Boot();
  OpenShop();
  OpenTab(3);
  EXPECT_TRUE(shop().modelShop->isDanceAnim) << "the dance tab shows the selected dance";
  Tap(shop().btnClose.get());
  OpenShop();
  // Confirms that the dance tab is still the open one, so the missing dance below is not due to a
  // return to another tab. Tapping the tab starts the dance; reopening the shop on it does not.
  EXPECT_EQ(shop().indexChoose, 3) << "the tab stays the one open when closed";
  EXPECT_FALSE(shop().modelShop->isDanceAnim);
}

}  // namespace
