/*
 * Fills the shop with item buttons and carries out preview, purchase and selection. InitShop
 * builds the buttons from the catalogue and the stored item states. A tap goes from the button to
 * the panel for the preview; an owned item is then put in use at once, while a locked one waits
 * for Buy. Both ways end in SetSkinSellect, which stores the new state and has the panel put the
 * kind's previous item back to open. DataCache holds states and coins, and the panel's lists of
 * selected and locked buttons must change in step with it. Icons are drawn separately through
 * DrawIcons, a few per frame or all at once when the screen opens.
 */
#include "shop/ShopPanel.h"

#include <algorithm>

#include "common/PoolManager.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "game/CoinText.h"
#include "game/DataCache.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "services/AdvertismentSynthetic.h"
#include "services/TrackingEvent.h"
#include "shop/ModelShop.h"
#include "shop/ShopData.h"
#include "shop/ShopIcons.h"
#include "ui/Screens.h"

using engine::Ref;
using GameCommon::PoolManager;
using GameCommon::GameAdvertisment::AdvertismentSynthetic;
using GameCommon::GameAdvertisment::TypeAds;

// ---- ButtonShop ----------------------------------------------------------------------

void ButtonShop::Start() {
  if (!btnShop) return;
  btnShop->onClick.RemoveAllListeners();
  // The listener holds a Ref instead of a bare pointer, so a click that arrives after this
  // component is gone does nothing.
  btnShop->onClick.AddListener([self = Ref<ButtonShop>(this)] {
    if (self) self->OnButtonShop();
  });
}

// The item is stored first because ShowIcon and SetStateBlock read it. In use is tested before
// locked, so it wins if both flags are set.
void ButtonShop::Init(bool isBlock, bool isSellect, const ShopItem* item) {
  data = item;
  ShowIcon();
  if (isSellect)
    SetStateSellect();
  else if (isBlock)
    SetStateBlock();
  else
    SetStateOpen();
}

void ButtonShop::ShowIcon() {
  if (!imgDes || !data) return;
  engine::SpritePtr icon = ShopIcons::Icon(*data);
  if (icon) {
    imgDes->sprite(icon);
    // Resets the tint: an earlier call without a picture may have left the transparent imgNull
    // here, which would hide the new icon.
    imgDes->color(engine::Vec4(1.0f));
  } else {
    imgDes->sprite(nullptr);
    imgDes->color(imgNull);
  }
}

// The three SetState methods change only how the card looks. The stored state is written by
// SetSkinSellect and SetUpSellect, so calling one of these alone leaves card and data apart.
void ButtonShop::SetStateSellect() {
  if (tranPriceGroup) tranPriceGroup->SetActive(false);
  if (imgState) imgState->color(imgSellect);
  if (imgInUse) imgInUse->SetActive(true);
  ShowOwned(kInUse);
}

void ButtonShop::ShowOwned(const char* tag) {
  if (imgOwned) imgOwned->SetActive(tag != nullptr);
  if (txtOwned && tag) txtOwned->text(tag);
}

void ButtonShop::SetStateBlock() {
  if (tranPriceGroup) tranPriceGroup->SetActive(true);
  if (imgState) imgState->color(imgBlock);
  if (price && data) price->text(CoinText(data->price));
  if (imgInUse) imgInUse->SetActive(false);
  ShowOwned(nullptr);
}

void ButtonShop::SetStateOpen() {
  if (tranPriceGroup) tranPriceGroup->SetActive(false);
  if (imgState) imgState->color(imgOpen);
  if (imgInUse) imgInUse->SetActive(false);
  ShowOwned(kOwned);
}

void ButtonShop::OnButtonShop() {
  if (!data) return;
  // Comes first so that a locked item is previewed too, and so that the panel remembers this
  // button as the one Buy acts on.
  if (shopPanel) shopPanel->ReviewButton(data, this);
  // A locked item waits for Buy; the item in use is only previewed.
  if (DataCache::GetStateSkin(data->id) != StateSkin::open) return;
  // The new item in use and the one it replaces are saved together.
  engine::Prefs::Group together;
  SetSkinSellect(false);
}

void ButtonShop::BuyItem() {
  // The state is read again at the time of purchase, so an item already owned cannot be paid for
  // twice.
  if (!data || DataCache::GetStateSkin(data->id) != StateSkin::block) return;
  const int coins = DataCache::TotalCoins();
  // Coins equal to the price are enough: 1000 coins buy an item at 1000 and leave 0.
  if (coins < data->price) return;
  // Paid, owned, worn and the replaced item put back, all in one save: a
  // kill in between must never take the coins without the item.
  engine::Prefs::Group together;
  // The coins go before the selection because SetSkinSellect leads to BuySucssec, which writes the
  // balance on screen. In the other order it would show the amount before payment.
  DataCache::AddCoins(-data->price);
  SetSkinSellect(true);
}

void ButtonShop::SetSkinSellect(bool buySucssec) {
  if (!data) return;
  SetStateSellect();
  DataCache::SetStateSkin(data->id, StateSkin::select);
  if (GameManager::Instance) GameManager::Instance->UpdateCurSkin(data);
  if (shopPanel) shopPanel->SetUpSellect(this, buySucssec);
}

// Passes on each Ref member; a Ref added to the class belongs here too. The item pointer is no
// Ref: it points into the catalogue.
void ButtonShop::VisitRefs(engine::RefVisitor& v) {
  v(imgDes);
  v(imgState);
  v(tranPriceGroup);
  v(btnShop);
  v(price);
  v(imgInUse);
  v(imgOwned);
  v(txtOwned);
  v(shopPanel);
}

// ---- ShopPanel -----------------------------------------------------------------------

namespace {

// The content area of a tab: the first child of the tab panel's first child.
engine::GameObject* ContentOf(engine::GameObject* panel) {
  // Falls back step by step when the expected nesting is absent: a panel without children is its
  // own content, and a first child without children serves in its place. Null stays null.
  if (!panel || panel->transform()->childCount() == 0) return panel;
  engine::Transform* first = panel->transform()->GetChild(0);
  if (first->childCount() == 0) return first->gameObject();
  return first->GetChild(0)->gameObject();
}

// Returns pointers into the catalogue's own lists, not copies, so they hold only while those lists
// stay as they are. The lambda is generic because the lists may hold different item types.
const std::vector<const ShopItem*> TabItems(const ShopData& data, int tab) {
  std::vector<const ShopItem*> out;
  auto add = [&](const auto& list) {
    for (const auto& item : list) out.push_back(&item);
  };
  switch (tab) {
    case 0: add(data.skinInfos); break;
    case 1: add(data.characterInfos); break;
    case 2: add(data.hatInfors); break;
    default: add(data.danceInfos); break;
  }
  return out;
}

}  // namespace

void ShopPanel::Start() {
  FrameBase::Start();
  indexChoose = 0;
  for (size_t i = 0; i < btnOption.size(); ++i) {
    const Ref<engine::Button>& b = btnOption[i];
    if (!b) continue;
    b->onClick.RemoveAllListeners();
    // The index is captured by value, so each listener keeps its own tab number after the loop has
    // moved on.
    b->onClick.AddListener([self = Ref<ShopPanel>(this), i] {
      if (self) self->OnButtonOption(int(i));
    });
  }
  Bind(btnVideo, this, &ShopPanel::OnButtonVideo);
}

void ShopPanel::InitShop() {
  // Built once per run; a second call rebuilds rather than doubling the buttons.
  if (built_ && btnShop) PoolManager::RecycleAll(btnShop.get());
  // Both lists are filled again below; entries left from an earlier build would stand for recycled
  // buttons.
  blockShop.clear();
  btnSellect.clear();
  Bind(btnBuy, this, &ShopPanel::OnButtonBuy);
  if (!data) data = ShopData::Load("ShopData");
  // Set even when no catalogue is found. ShopIconWarmup then gets past its built check, receives 0
  // from DrawIcons and switches itself off instead of waiting for ever.
  built_ = true;
  if (!data) {
    engine::Log::Info("Shop: no catalogue, the shop stays empty");
    ShowTab();
    return;
  }
  if (!btnShop) engine::Log::Info("Shop: no item button template; items are selected but not shown");
  // Icons are drawn later (ShopIconWarmup, or OnEnable at the latest); the
  // buttons show what is cached now.
  iconsShown_ = ShopIcons::Pending(*data) == 0;
  for (int tab = 0; tab < kTabs; ++tab) {
    engine::GameObject* content = size_t(tab) < panelOptions.size() && panelOptions[size_t(tab)]
                                      ? ContentOf(panelOptions[size_t(tab)].get())
                                      : nullptr;
    for (const ShopItem* item : TabItems(*data, tab)) {
      const StateSkin state = DataCache::GetStateSkin(item->id);
      ButtonShop* button = nullptr;
      if (btnShop && content) {
        button = PoolManager::Spawn(btnShop.get(), content);
        if (button) {
          button->transform()->localScale(engine::Vec3(1.0f));
          button->shopPanel = this;
          button->Init(state == StateSkin::block, state == StateSkin::select, item);
        }
      }
      // An item in use reaches the game even without a button for it. With a button, a selected
      // item goes into btnSellect and a locked one into blockShop; an open one goes into neither.
      if (state == StateSkin::select) {
        if (GameManager::Instance) GameManager::Instance->UpdateCurSkin(item);
        if (button) btnSellect.push_back(button);
      } else if (state == StateSkin::block && button) {
        blockShop.push_back(button);
      }
    }
  }
  ShowTab();
}

void ShopPanel::Show(engine::Action actionClose) {
  FrameBase::Show(std::move(actionClose));
  // Dances are left out here even if the dance tab was the last one open; tapping that tab brings
  // them in.
  SetupModel(false);
  SetTextCoins();
  if (btnBuy) btnBuy->gameObject()->SetActive(false);
}

void ShopPanel::OnEnable() {
  if (modelShop) modelShop->gameObject()->SetActive(true);
  if (built_) DrawIcons(-1);
}

// The buttons are refreshed together once nothing waits, not icon by icon. With three icons
// waiting and maxDraws 1, the calls return 2, 1 and 0, and the third one updates the buttons.
// Without a catalogue the result is 0, which callers read as finished.
int ShopPanel::DrawIcons(int maxDraws) {
  if (!data) return 0;
  const int left = ShopIcons::Prepare(*data, maxDraws);
  if (left == 0 && !iconsShown_) ShowIcons();
  return left;
}

void ShopPanel::ShowIcons() {
  iconsShown_ = true;
  for (const Ref<engine::GameObject>& panel : panelOptions) {
    engine::GameObject* content = ContentOf(panel.get());
    if (!content) continue;
    // Tests the button's own active flag, not the whole hierarchy: ShowTab switches off the panels
    // of closed tabs, and their buttons need the icons as well.
    for (const auto& child : content->children())
      if (auto* b = child->GetComponent<ButtonShop>(); b && child->activeSelf()) b->ShowIcon();
  }
}

void ShopPanel::OnDisable() {
  if (modelShop) modelShop->gameObject()->SetActive(false);
}

// Back ends here too, through FrameBase::OnBack. The base call runs the close callback and hides
// the panel before the racer's skins are updated.
void ShopPanel::OnButtonClose() {
  FrameBase::OnButtonClose();
  if (PlayerController::Instance) PlayerController::Instance->UpdateAllSkin();
}

bool ShopPanel::CheckNoticeNew() const {
  const int coins = DataCache::TotalCoins();
  if (built_) {
    for (const Ref<ButtonShop>& b : blockShop)
      if (b && b->data && b->data->price <= coins) return true;
    return false;
  }
  // Before the shop is built (a home screen shown by a test or tool on its
  // own), the catalogue says the same thing.
  const ShopData* shop = data ? data : ShopData::Load("ShopData");
  if (!shop) return false;
  for (const ShopItem* item : shop->AllItems())
    if (DataCache::GetStateSkin(item->id) == StateSkin::block && item->price <= coins) return true;
  return false;
}

void ShopPanel::ReviewButton(const ShopItem* item, ButtonShop* button) {
  if (modelShop && item) modelShop->SetSkin(*item);
  // Buy depends on the item's state alone. Whether the coins reach the price is decided in
  // BuyItem.
  if (btnBuy) btnBuy->gameObject()->SetActive(item && DataCache::GetStateSkin(item->id) == StateSkin::block);
  btnShopChoose = button;
}

// Example: hat 7 is in use and hat 9 is chosen. Hat 7 has the same kind, so its card and stored
// state go to open and it leaves the list, then hat 9 is added. A kind with nothing in use just
// gains its first entry.
void ShopPanel::SetUpSellect(ButtonShop* button, bool buySuss) {
  if (!button || !button->data) return;
  if (buySuss) BuySucssec(button);
  for (auto it = btnSellect.begin(); it != btnSellect.end(); ++it) {
    ButtonShop* other = it->get();
    if (!other || !other->data) continue;
    // This item is already listed as in use, so there is nothing to replace and a second entry
    // would be a duplicate.
    if (other->data->id == button->data->id) return;
    if (other->data->typeSkin == button->data->typeSkin) {
      other->SetStateOpen();
      DataCache::SetStateSkin(other->data->id, StateSkin::open);
      // Erasing invalidates the iterator, so the loop must end right here.
      btnSellect.erase(it);
      break;
    }
  }
  btnSellect.push_back(button);
}

void ShopPanel::BuySucssec(ButtonShop* button) {
  if (parBuy) {
    parBuy->Clear();
    parBuy->Burst(40);
  }
  SetTextCoins();
  // Takes the bought button, and entries whose button is gone, out of the locked list, so
  // CheckNoticeNew stops counting the item.
  blockShop.erase(std::remove_if(blockShop.begin(), blockShop.end(),
                                 [button](const Ref<ButtonShop>& b) { return !b || b.get() == button; }),
                  blockShop.end());
}

void ShopPanel::OnButtonOption(int index) {
  // Forgets the chosen item, so Buy cannot act on something from the tab just left.
  btnShopChoose.Reset();
  if (btnBuy) btnBuy->gameObject()->SetActive(false);
  // Keeps the index within the tabs: -1 becomes 0 and 4 becomes 3.
  indexChoose = std::clamp(index, 0, kTabs - 1);
  SetupModel(indexChoose == 3);
  ShowTab();
}

void ShopPanel::ShowTab() {
  for (size_t i = 0; i < btnOption.size(); ++i) {
    if (!btnOption[i]) continue;
    auto* img = btnOption[i]->gameObject()->GetComponent<engine::Image>();
    const auto& sprites = int(i) == indexChoose ? spChoose : spOption;
    if (img && i < sprites.size() && sprites[i]) img->sprite(sprites[i]);
  }
  for (size_t i = 0; i < panelOptions.size(); ++i)
    if (panelOptions[i]) panelOptions[i]->SetActive(int(i) == indexChoose);
}

void ShopPanel::OnButtonBuy() {
  if (btnShopChoose) btnShopChoose->BuyItem();
  // Hidden whether or not the purchase went through; tapping a locked item shows it again.
  if (btnBuy) btnBuy->gameObject()->SetActive(false);
}

void ShopPanel::OnButtonVideo() {
  const TypeAds preferred = AdvertismentSynthetic::DrawNetwork();
  // The reward may arrive after the panel is gone. The coins are added either way, and only the
  // text update needs the panel.
  Ref<ShopPanel> self(this);
  AdvertismentSynthetic::ShowVideoReward(
      preferred,
      [self, preferred] {
        DataCache::AddCoins(GameDefine::coinsBonusShop);
        if (UIManager* ui = UIManager::Recorded(); ui && ui->noticePanel)
          ui->noticePanel->ShowNotice(
              "", "Congrats! You Collected " + CoinText(GameDefine::coinsBonusShop) + " <sprite=0>", nullptr);
        if (self) self->SetTextCoins();
        TrackingEvent::LogEventVideoReward(GameCommon::GameAdvertisment::ToString(preferred));
        TrackingEvent::LogEventVideoReward("Shop");
      },
      UIManager::ShowVideoNotAvailable);
}

void ShopPanel::SetupModel(bool isDance) {
  if (!modelShop || !GameManager::Instance) return;
  // A copy: showing an item may not change the list, but the list is the game's.
  const std::vector<const ShopItem*> selection = GameManager::Instance->curSkin;
  for (const ShopItem* item : selection) {
    if (!item || (item->typeSkin == TypeSkin::Dance && !isDance)) continue;
    modelShop->SetSkin(*item);
  }
}

void ShopPanel::SetTextCoins() {
  if (txtCoins) txtCoins->text(CoinText(DataCache::TotalCoins()) + " <sprite=0>");
}

void ShopPanel::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  for (auto& b : btnOption) v(b);
  v(modelShop);
  for (auto& p : panelOptions) v(p);
  v(btnShop);
  v(btnVideo);
  for (auto& b : btnSellect) v(b);
  v(txtCoins);
  v(parBuy);
  v(btnBuy);
  v(btnShopChoose);
  for (auto& b : blockShop) v(b);
}

// ---- ShopIconWarmup ------------------------------------------------------------------

void ShopIconWarmup::Update() {
  // The checks run in order on each frame: give up for good, wait for InitShop, wait for the
  // loading screen, count home frames, wait out a race. Only then are icons drawn.
  if (!engine::Graphics::available() || !shop) {
    enabled(false);
    return;
  }
  if (!shop->built()) return;
  // The loading screen first, then the home screen's first frames, undisturbed.
  if (LoadingPanel::Instance && LoadingPanel::Instance->gameObject()->activeInHierarchy()) return;
  // With waitFrames 1, the first frame that gets here is only counted and the next may draw. The
  // count is not reset, so the wait happens once.
  if (homeFrames_ < waitFrames) {
    ++homeFrames_;
    return;
  }
  // A race's frames are its own; the icons wait for the next home screen.
  if (GameManager::Instance && GameManager::Instance->stateGame == StateGame::Playing) return;
  if (shop->DrawIcons(perFrame) == 0) enabled(false);
}

void ShopIconWarmup::VisitRefs(engine::RefVisitor& v) { v(shop); }
