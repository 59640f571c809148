// The shop screen: four tabs of item buttons (skins, characters, hats,
// dances), a turning preview model, the Buy button for the locked item
// chosen last, and a reward video for coins.
//
// Object structure it relies on (laid out in content/ShopScreens.cpp): tab
// panel i's first child's first child is the content area that receives the
// item buttons of tab i (a scroll view's viewport and content); `btnShop`
// is an item button template whose copies come from the pool. The buttons
// are built once per run by InitShop (when the game flow controller is
// created) and live as long as the screen, which survives scene loads.
//
// Item states only move forward: block -> select (bought), open -> select
// (selected), select -> open (another item of the kind selected). Each kind
// has at most one item in use; `btnSellect` holds its button.
#pragma once

#include <vector>

#include "common/Singleton.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "shop/ShopTypes.h"
#include "ui/FrameBase.h"

struct ShopData;
class ModelShop;
class ShopPanel;

/// One item button of the shop.
class ButtonShop : public engine::Component {
 public:
  ButtonShop() = default;
  ButtonShop(const ButtonShop&) = default;

  engine::Ref<engine::Image> imgDes;
  engine::Ref<engine::Image> imgState;
  engine::Vec4 imgBlock{0.75f, 0.78f, 0.84f, 1.0f};
  engine::Vec4 imgOpen{1.0f};
  engine::Vec4 imgSellect{0.55f, 0.88f, 0.45f, 1.0f};
  /// The icon's colour when the item has no picture (headless: always).
  engine::Vec4 imgNull{1.0f, 1.0f, 1.0f, 0.0f};
  engine::Ref<engine::GameObject> tranPriceGroup;
  engine::Ref<engine::Button> btnShop;
  engine::Ref<engine::Text> price;
  /// Shown only while the item is in use (a tick on the card).
  engine::Ref<engine::GameObject> imgInUse;
  /// The tag an owned item wears where a locked one shows its price:
  /// "OWNED", or "IN USE" for the item in use (optional).
  engine::Ref<engine::GameObject> imgOwned;
  engine::Ref<engine::Text> txtOwned;
  static constexpr const char* kOwned = "OWNED";
  static constexpr const char* kInUse = "IN USE";
  const ShopItem* data = nullptr;
  /// The screen this button belongs to; set when the shop builds it.
  engine::Ref<ShopPanel> shopPanel;

  /// Replaces the button's click actions with OnButtonShop.
  void Start() override;
  /// Binds the button to `item` and shows its icon and state.
  void Init(bool isBlock, bool isSellect, const ShopItem* item);
  /// Shows the item's icon as it is now (drawn, a named sprite or none).
  void ShowIcon();
  /// Preview, then: an owned item not in use is selected at once.
  void OnButtonShop();
  /// Buys the item if it is locked and the coins reach its price.
  void BuyItem();
  /// Puts the item in use (after a purchase when `buySucssec`).
  void SetSkinSellect(bool buySucssec);
  void SetStateOpen();
  void SetStateSellect();
  void SetStateBlock();
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  /// The owned tag with `tag`, or none (nullptr: a locked item).
  void ShowOwned(const char* tag);
};

class ShopPanel : public GameCommon::UI::FrameBase {
 public:
  /// Tab i's button, its image while closed and while open.
  std::vector<engine::Ref<engine::Button>> btnOption;
  std::vector<engine::SpritePtr> spOption;
  std::vector<engine::SpritePtr> spChoose;
  engine::Ref<ModelShop> modelShop;
  std::vector<engine::Ref<engine::GameObject>> panelOptions;
  /// The catalogue; "ShopData" is loaded when InitShop finds none set.
  const ShopData* data = nullptr;
  engine::Ref<ButtonShop> btnShop;
  /// The open tab: 0 skins, 1 characters, 2 hats, 3 dances.
  int indexChoose = 0;
  engine::Ref<engine::Button> btnVideo;
  std::vector<engine::Ref<ButtonShop>> btnSellect;
  engine::Ref<engine::Text> txtCoins;
  engine::Ref<engine::ParticleSystem> parBuy;
  engine::Ref<engine::Button> btnBuy;
  engine::Ref<ButtonShop> btnShopChoose;
  std::vector<engine::Ref<ButtonShop>> blockShop;

  static constexpr int kTabs = 4;

  /// Binds the close, tab and video buttons; opens tab 0.
  void Start() override;
  /// Builds every item button and hands the items in use to the game flow.
  void InitShop();
  /// Opens the screen on the tab open when it was last closed, showing the
  /// selection (without dances) on the preview.
  void Show(engine::Action actionClose) override;
  /// The preview keeps running only while the screen is up. Icons not
  /// drawn yet are drawn before the screen's first frame.
  void OnEnable() override;
  void OnDisable() override;
  /// True when some locked item costs no more than the coins the player has.
  bool CheckNoticeNew() const;
  /// Previews `item` and shows Buy for a locked one.
  void ReviewButton(const ShopItem* item, ButtonShop* button);
  /// Bookkeeping of a new selection: the kind's previous item goes open.
  void SetUpSellect(ButtonShop* button, bool buySuss);
  void OnButtonOption(int index);
  void OnButtonBuy();
  void OnButtonVideo();
  /// The selection on the preview; dances only when `isDance`.
  void SetupModel(bool isDance);
  /// "{coins} <sprite=0>".
  void SetTextCoins();
  /// Draws up to `maxDraws` icons not drawn yet (negative: all); once none
  /// wait, the buttons show them. Returns the looks still waiting.
  int DrawIcons(int maxDraws);
  /// True once InitShop has run.
  bool built() const { return built_; }
  void VisitRefs(engine::RefVisitor& v) override;

 protected:
  void OnButtonClose() override;

 private:
  void BuySucssec(ButtonShop* button);
  void ShowTab();
  void ShowIcons();
  bool built_ = false;
  bool iconsShown_ = false;
};

/// Draws the shop's icons a few at a time in the frames after the home
/// screen first comes up, so neither the start nor the shop's first frame
/// pays for all of them. Sits on an object that stays active (the shop's
/// canvas); turns itself off when every icon is drawn, and at once headless.
class ShopIconWarmup : public engine::Component {
 public:
  engine::Ref<ShopPanel> shop;
  /// Icons drawn per frame.
  int perFrame = 1;
  /// Frames of the home screen drawn before the first icon.
  int waitFrames = 1;

  void Update() override;
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  int homeFrames_ = 0;
};

/// The canvas object that holds the shop screen: kept across scene loads.
class ShopCanvas : public GameCommon::SingletonBindAlive<ShopCanvas> {};
