#include "ui/Screens.h"

#include "ui/ResultPanels.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tweens.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/CharacterProgress.h"
#include "services/DailyReward.h"
#include "services/GetAppData.h"
#include "shop/ShopData.h"

using engine::Action;
using engine::Ref;
namespace Tweens = engine::Tweens;

void UIManager::VisitRefs(engine::RefVisitor& v) {
  v(homePanel);
  v(inGamePanel);
  v(winPanel);
  v(lossPanel);
  v(shopPanel);
  v(levelBonusPanel);
  v(countDownPanel);
  v(pausePanel);
  v(settingPanel);
  v(dailyReward);
  v(noticePanel);
  v(howtousePanel);
  v(moreApp);
  v(moreAppFull);
  v(getAppData);
  v(claims_.source);
}

DailyRewards* UIManager::DailyRewardCalendar() const {
  return dailyReward ? dailyReward->GetComponent<DailyRewards>() : nullptr;
}

void UIManager::OnEnable() {
  DailyRewards* calendar = DailyRewardCalendar();
  if (!calendar || claims_.handle) return;
  Ref<UIManager> self(this);
  claims_.source = calendar;
  claims_.handle = calendar->onClaimPrize.Add([self](int day) {
    if (self) self->OnClaimPrizeDailyRewards(day);
  });
}

void UIManager::OnDisable() {
  if (claims_.source) claims_.source->onClaimPrize.Remove(claims_.handle);
  claims_.source.Reset();
  claims_.handle = 0;
}

void UIManager::OnClaimPrizeDailyRewards(int day) {
  DailyRewards* calendar = DailyRewardCalendar();
  const DailyRewardItem* item = calendar ? calendar->GetReward(day) : nullptr;
  if (!item) {
    engine::Log::Info("Daily reward: day {} is not in the calendar; nothing paid", day);
    return;
  }
  DataCache::AddCoins(item->reward);
}

void UIManager::ShowWin() {
  engine::Log::Info("==== Show Win");
  if (!winPanel) return;
  winPanel->Show(nullptr);
  winPanel->GetBoard();
}

void UIManager::ShowLoss() {
  if (!lossPanel) return;
  lossPanel->Show(nullptr);
  lossPanel->GetBoard();
}

void UIManager::ShowListMoreApp(Action actionHide, Action notAvirable) {
  if (getAppData && !getAppData->haveInternet) getAppData->CheckInternet();
  if (getAppData && getAppData->haveInternet) {
    if (moreApp) moreApp->Show(std::move(actionHide));
    return;
  }
  if (noticePanel)
    noticePanel->ShowNotice("", "Internet not available, Check your internet and comeback later.",
                            std::move(notAvirable));
}

bool UIManager::ShowMoreApp(Action actionHide) {
  if (getAppData && !getAppData->haveInternet) getAppData->CheckInternet();
  // A promotion with no game picked (no catalogue, or nothing in it to
  // promote) would be an empty screen: it is not shown at all.
  if (!getAppData || !getAppData->haveInternet || !getAppData->appFull() || !moreAppFull) return false;
  moreAppFull->Show(std::move(actionHide));
  return true;
}

// ---- Home ------------------------------------------------------------------------

void HomePanel::Start() {
  FrameBase::Start();
  uis = UIManager::Instance();
  Bind(btnPlay, this, &HomePanel::OnButtonPlay);
  SetUpText();
}

void HomePanel::Show(Action actionClose) {
  FrameBase::Show(std::move(actionClose));
  SetUpText();
}

void HomePanel::OnButtonPlay() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // Without a course the home screen stays: the flow shows why instead of a count-down.
  if (gm->CanStartRace()) Hide();
  gm->StartGamePlay();
}

void HomePanel::SetUpText() {
  if (txtCoins) txtCoins->text(std::to_string(DataCache::TotalCoins()));
}

void HomePanel::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(btnPlay);
  v(txtCoins);
  v(uis);
}

// ---- In-game overlay ----------------------------------------------------------------

void InGamePanel::Awake() {
  if (imgTitle) posTitle = imgTitle->transform()->position();
}

void InGamePanel::Start() {
  FrameBase::Start();
  Bind(btnPause, this, &InGamePanel::OnButtonPause);
}

void InGamePanel::Update() {
  using engine::Input;
  using engine::Key;
  if (!Input::GetKeyDown(Key::Escape) && !Input::GetKeyDown(Key::GamepadStart)) return;
  if (!GameManager::Instance || GameManager::Instance->stateGame != StateGame::Playing) return;
  if (btnPause && btnPause->gameObject()->activeInHierarchy()) btnPause->Press();
}

void InGamePanel::OnButtonPause() {
  Hide();
  if (UIManager* ui = UIManager::Instance(); ui && ui->pausePanel) ui->pausePanel->Show(nullptr);
  engine::Time::timeScale(0.0f);
}

void InGamePanel::SetUpTextTitle(const std::string& title) {
  if (txtRound) txtRound->text(title);
  if (txtCurLevel) txtCurLevel->text("Level " + std::to_string(DataCache::SaturatingAdd(DataCache::CurrentLevel(), 1)));
}

void InGamePanel::PlayAnimTitle() {
  if (!imgTitle || !startPosAnim) return;
  engine::Transform* t = imgTitle->transform();
  t->position(startPosAnim->position());
  imgTitle->gameObject()->SetActive(true);
  // The banner plays at every round start, so its closures capture plain
  // pointers and fit std::function's small buffer (a Ref does not). Each is
  // safe because a tween's callbacks never run once its target is gone; what
  // is not the target is looked up again when the callback runs.
  Tweens::MoveX(t, posTitle.x, 0.2f).OnComplete([t] {
    // The banner sits under its panel.
    InGamePanel* self = t->gameObject()->GetComponentInParent<InGamePanel>();
    if (!self) return;
    Tweens::DelayedCall(0.7f, [self] {
      if (!self->imgTitle || !self->endPosAnim) return;
      engine::Transform* banner = self->imgTitle->transform();
      Tweens::MoveX(banner, self->endPosAnim->position().x, 0.2f).OnComplete([banner] {
        if (auto* img = banner->gameObject()->GetComponent<engine::Image>()) img->gameObject()->SetActive(false);
      });
    }).SetTarget(self);
  });
}

void InGamePanel::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(btnPause);
  v(txtRound);
  v(txtCurLevel);
  v(imgTitle);
  v(startPosAnim);
  v(endPosAnim);
  v(characterProgresses);
}

// ---- Count-down -------------------------------------------------------------------------

void CountDownPanel::StartCountDown(Action complete) {
  Show(nullptr);
  if (imgCoutndown) imgCoutndown->fillAmount(1.0f);
  Ref<CountDownPanel> self(this);
  for (int t = 0; t <= timeCount; ++t) {
    const int shown = timeCount - t;
    Tweens::DelayedCall(float(t), [self, shown] {
      if (self && self->txtCount) self->txtCount->text(std::to_string(shown));
    }).SetTarget(this);
  }
  auto done = [self, complete = std::move(complete)] {
    engine::Invoke(complete);
    if (self) self->Hide();
  };
  if (imgCoutndown) {
    Ref<engine::Image> img = imgCoutndown;
    Tweens::FillAmount(
        img.get(), [img] { return img ? img->fillAmount() : 0.0f; },
        [img](float f) {
          if (img) img->fillAmount(f);
        },
        0.0f, float(timeCount + 1))
        .OnComplete(done);
  } else {
    // No fill image: the same wait on game time.
    Tweens::DelayedCall(float(timeCount + 1), done, false).SetTarget(this);
  }
}

void CountDownPanel::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(imgCoutndown);
  v(txtCount);
}

// ---- Shop --------------------------------------------------------------------------------

void ShopPanel::InitShop() {
  data = ShopData::Load("ShopData");
  if (!data || !GameManager::Instance) return;
  for (const ShopItem* item : data->AllItems())
    if (DataCache::GetStateSkin(item->id) == StateSkin::select) GameManager::Instance->UpdateCurSkin(item);
}
