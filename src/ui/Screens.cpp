/*
 * Opens the game's screens on request and links them through close callbacks. UIManager holds the
 * panels and does nothing for one that is not set; it also pays daily rewards and decides when the
 * rating question comes before the win screen. HomePanel hides itself before opening another
 * screen and hands over a callback that brings it back. InGamePanel paints the progress bars,
 * slides the round banner and starts the pause, stopping the clock that the pause screen later
 * restarts. CountDownPanel runs its numbers and then calls the action it was given.
 */
#include "ui/Screens.h"

#include <algorithm>

#include "ui/ResultPanels.h"
#include "ui/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tweens.h"
#include "game/CoinText.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/CharacterProgress.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "services/DailyReward.h"
#include "services/DailyRewardsWindow.h"
#include "services/GetAppData.h"
#include "services/Purchaser.h"
#include "shop/ShopPanel.h"
#include "world/LevelData.h"
#include "world/MapManger.h"
#include "world/ThemeManager.h"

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
  // A handle other than 0 means the subscription is already in place. Without this check a second
  // enable would add another listener, and each claim would pay twice.
  if (!calendar || claims_.handle) return;
  Ref<UIManager> self(this);
  claims_.source = calendar;
  claims_.handle = calendar->onClaimPrize.Add([self](int day) {
    if (self) self->OnClaimPrizeDailyRewards(day);
  });
}

void UIManager::OnDisable() {
  // Unsubscribes from the calendar recorded at subscription, not a fresh lookup, so the handle
  // goes back to the object that issued it.
  if (claims_.source) claims_.source->onClaimPrize.Remove(claims_.handle);
  claims_.source.Reset();
  claims_.handle = 0;
}

void UIManager::OnClaimPrizeDailyRewards(int day) {
  DailyRewards* calendar = DailyRewardCalendar();
  const DailyRewardItem* item = calendar ? calendar->GetReward(day) : nullptr;
  // A day the calendar does not know is logged and pays nothing.
  if (!item) {
    engine::Log::Info("Daily reward: day {} is not in the calendar; nothing paid", day);
    return;
  }
  DataCache::AddCoins(item->reward);
}

void UIManager::HostDailyRewards(DailyRewardsWindow& window) {
  Ref<UIManager> self(this);
  window.screens.showHome = [self] {
    if (self && self->homePanel) self->homePanel->Show(nullptr);
  };
  window.screens.homeUp = [self](bool up) {
    if (self && self->homePanel) self->homePanel->gameObject()->SetActive(up);
  };
  // False tells the window that no promotion opened, either because this manager is gone or
  // because ShowMoreApp refused. `onHide` has not been called in that case.
  window.screens.showPromotion = [self](engine::Action onHide) { return self && self->ShowMoreApp(std::move(onHide)); };
}

void UIManager::ShowVideoNotAvailable() {
  if (UIManager* ui = Recorded(); ui && ui->noticePanel)
    ui->noticePanel->ShowNotice("", "Video not available, come back later!", nullptr);
}

void UIManager::ShowWin() {
  engine::Log::Info("==== Check Show Win + {}", DataCache::RatedApp() ? "True" : "False");
  if (!DataCache::RatedApp()) {
    engine::Log::Info("==== Show Win : {}", isShowWin);
    // Starting from 0 on an unrated app, the first win raises the counter to 1 and shows the win
    // screen. The second finds 1, sets 2 and asks for a rating first. Later wins find 2 and go
    // straight to the win screen, so the question comes once per count.
    if (isShowWin == 1) {
      isShowWin = 2;
      Ref<UIManager> self(this);
      GameCommon::UI::FrameShow::ShowRatePopup(
          [self] {
            // Both answers lead on to the win screen; only this one records the app as rated,
            // which ends the question for good.
            if (self) self->ShowWinPanel();
            DataCache::RatedApp(true);
          },
          [self] {
            if (self) self->ShowWinPanel();
          });
      return;
    }
    if (isShowWin <= 0) ++isShowWin;
  }
  ShowWinPanel();
}

// The board of the win screen is filled by the result screens once they exist.
void UIManager::ShowWinPanel() {
  engine::Log::Info("==== Show Win");
  if (!winPanel) return;
  winPanel->Show(nullptr);
  // Copies the ranking as it stands now. The finishing board must be complete before this call,
  // because the rows do not follow later changes.
  winPanel->GetBoard();
}

void UIManager::ShowLoss() {
  if (!lossPanel) return;
  lossPanel->Show(nullptr);
  lossPanel->GetBoard();
}

// Worth asking before StartCountDown, which without a panel drops `complete` uncalled, so a race
// waiting on it would not begin.
bool UIManager::HasCountDown() const { return bool(countDownPanel); }

void UIManager::StartCountDown(Action complete) {
  if (countDownPanel) countDownPanel->StartCountDown(std::move(complete));
}

void UIManager::ShowInGame(const std::string& title) {
  if (!inGamePanel) return;
  // Shown before the title is set and animated, so the banner slides in on a visible panel with
  // the new text.
  inGamePanel->Show(nullptr);
  inGamePanel->SetUpTextTitle(title);
  inGamePanel->PlayAnimTitle();
}

void UIManager::HideInGame() {
  if (inGamePanel) inGamePanel->Hide();
}

void UIManager::ShowLevelBonusResult() {
  if (levelBonusPanel) levelBonusPanel->Show(nullptr);
}

void UIManager::ShowHome() {
  if (homePanel) homePanel->Show(nullptr);
}

void UIManager::ShowNotice(const std::string& content) {
  if (noticePanel) noticePanel->ShowNotice("", content, nullptr);
}

void UIManager::InitShop() {
  if (shopPanel) shopPanel->InitShop();
}

void UIManager::ActivateDailyReward() {
  if (dailyReward) dailyReward->SetActive(true);
}

std::vector<Ref<CharacterProgress>> UIManager::ProgressBars() const {
  return inGamePanel ? inGamePanel->characterProgresses : std::vector<Ref<CharacterProgress>>{};
}

void UIManager::ShowListMoreApp(Action actionHide, Action notAvirable) {
  // The flag is read again right after the check, so a connection found by then opens the list
  // without a second tap.
  if (getAppData && !getAppData->haveInternet) getAppData->CheckInternet();
  if (getAppData && getAppData->haveInternet) {
    if (moreApp) moreApp->Show(std::move(actionHide));
    return;
  }
  if (noticePanel)
    noticePanel->ShowNotice("", "Internet not available, Check your internet and comeback later.",
                            std::move(notAvirable));
}

// When this returns false, `actionHide` has not been run and the caller must carry on by itself.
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
  // Has to be set before SetNotice below, which finds the shop through it. A Show that runs
  // earlier hides the badge, and the call at the end of Start puts that right.
  uis = UIManager::Instance();
  Bind(btnPlay, this, &HomePanel::OnButtonPlay);
  Bind(btnShop, this, &HomePanel::OnButtonShop);
  Bind(btnSetting, this, &HomePanel::OnButtonSetting);
  Bind(btnRemoveAds, this, &HomePanel::OnButtonRemoveAds);
  Bind(btnMoreGame, this, &HomePanel::OnButtonMoreGame);
  if (inputName) {
    // Cleared first so that the name is not handled twice if listeners are already attached.
    inputName->onEndEdit.RemoveAllListeners();
    inputName->onEndEdit.AddListener([self = Ref<HomePanel>(this)](const std::string& text) {
      if (self) self->OnInputField(text);
    });
    const std::string name = DataCache::NamePlayer();
    inputName->characterLimit(kNameLimit);
    // The fallback "Player" is only displayed. Filling the field without notifying keeps it from
    // being stored as the player's chosen name.
    inputName->SetTextWithoutNotify(name.empty() ? "Player" : name);
  }
  SetUpText();
  SetUpRemoveAds();
  SetNotice();
  // A purchase delivered at launch (one the store completes from an earlier
  // run) is recorded a moment after this first frame, while the screen is up.
  auto* purchaser = GameCommon::IapPurchase::Purchaser::Recorded();
  // The handle guards against subscribing twice. The subscription lasts until OnDestroy, so
  // purchases recorded while the screen is hidden also update the button.
  if (purchaser && !purchases_.handle) {
    purchases_.source = purchaser;
    purchases_.handle = purchaser->onPurchaseRecorded.Add([self = Ref<HomePanel>(this)](const std::string&) {
      if (self) self->SetUpRemoveAds();
    });
  }
}

void HomePanel::OnDestroy() {
  if (purchases_.source) purchases_.source->onPurchaseRecorded.Remove(purchases_.handle);
  purchases_.source.Reset();
  purchases_.handle = 0;
}

void HomePanel::SetUpRemoveAds() {
  if (btnRemoveAds) btnRemoveAds->gameObject()->SetActive(!DataCache::RemovedAds());
}

void HomePanel::Show(Action actionClose) {
  FrameBase::Show(std::move(actionClose));
  SetUpText();
  SetUpRemoveAds();
  if (animLogo) animLogo->enabled(false);
  SetNotice();
}

void HomePanel::Hide() {
  FrameBase::Hide();
  // Ends the badge's shake loop, including a wait between two shakes. Show starts it again through
  // SetNotice.
  if (imgIconNotice) Tweens::KillTweensOf(imgIconNotice->transform());
}

bool HomePanel::OnBack() {
  // The request goes to the application, where QuitConfirm's handler puts the question, so back
  // and the window's close button share one path. Returning true marks the back action as handled.
  engine::Application::RequestQuit();
  return true;
}

void HomePanel::OnButtonPlay() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // Without a course the home screen stays: the flow shows why instead of a count-down.
  if (gm->CanStartRace()) Hide();
  gm->StartGamePlay();
}

namespace {
// A close callback that brings the home screen back with fresh texts.
Action ShowHomeAgain(HomePanel* home) {
  return [self = Ref<HomePanel>(home)] {
    if (self) self->Show(nullptr);
  };
}
}  // namespace

void HomePanel::OnButtonShop() {
  Hide();
  // Only the object comes back: coins, remove-ads button and badge keep what they showed.
  if (uis && uis->shopPanel)
    uis->shopPanel->Show([self = Ref<HomePanel>(this)] {
      if (self) self->gameObject()->SetActive(true);
    });
}

void HomePanel::OnButtonSetting() {
  Hide();
  if (uis && uis->settingPanel) uis->settingPanel->Show(ShowHomeAgain(this));
}

void HomePanel::OnButtonRemoveAds() {
  auto* purchaser = GameCommon::IapPurchase::Purchaser::Instance();
  auto notAvailable = [self = Ref<HomePanel>(this)] {
    if (self && self->uis && self->uis->noticePanel)
      self->uis->noticePanel->ShowNotice("", "Something is wrong, comeback later!", nullptr);
  };
  // The purchase below takes the first product in the list, so an empty list has to be turned away
  // here.
  if (!purchaser || purchaser->KeysData().ListProduct.empty()) {
    engine::Log::Info("Remove ads: no product to buy");
    notAvailable();
    return;
  }
  purchaser->BuyProduct(
      purchaser->KeysData().ListProduct[0].key,
      [self = Ref<HomePanel>(this)] {
        if (self && self->btnRemoveAds) self->btnRemoveAds->gameObject()->SetActive(false);
        // Stored outside the check above, so the purchase counts even if the home screen is gone
        // by the time it completes.
        DataCache::RemovedAds(true);
      },
      nullptr, notAvailable);
}

void HomePanel::OnButtonMoreGame() {
  Hide();
  // The same callback is passed twice, so home returns whether the player closes the list or
  // dismisses the no-internet notice.
  if (uis) uis->ShowListMoreApp(ShowHomeAgain(this), ShowHomeAgain(this));
}

void HomePanel::OnButtonHowToPlay() {
  Hide();
  if (uis && uis->howtousePanel) uis->howtousePanel->Show(ShowHomeAgain(this));
}

// An emptied field is not saved: the stored name is put back instead. The racer's name is then
// read from DataCache in both cases, so it matches what is stored and not what was typed.
void HomePanel::OnInputField(const std::string& text) {
  if (text.empty()) {
    if (inputName) inputName->SetTextWithoutNotify(DataCache::NamePlayer());
  } else {
    DataCache::NamePlayer(text);
  }
  if (PlayerController::Instance) PlayerController::Instance->nameCharacter = DataCache::NamePlayer();
}

void HomePanel::SetUpText() {
  if (txtCoins) txtCoins->text(CoinText(DataCache::TotalCoins()));
  // The level Play starts: the saved one, held to the list as the flow
  // holds it (past the end plays the last level). Read only: the flow
  // repairs the save when it builds the race.
  if (txtLevel) {
    // The saved level counts from 0. With five levels, a saved 7 is held to 4 and reads "LEVEL 5",
    // while a saved -2 becomes 0 and reads "LEVEL 1". Without a list nothing caps the value from
    // above, hence SaturatingAdd for the last step.
    int level = std::max(DataCache::CurrentLevel(), 0);
    if (AssetDataCache* list = AssetDataCache::Instance(); list && list->count() > 0)
      level = std::min(level, list->count() - 1);
    txtLevel->text("LEVEL " + std::to_string(DataCache::SaturatingAdd(level, 1)));
  }
}

void HomePanel::SetNotice() {
  if (!imgIconNotice) return;
  engine::Transform* badge = imgIconNotice->transform();
  if (!uis || !uis->shopPanel || !uis->shopPanel->CheckNoticeNew()) {
    Tweens::KillTweensOf(badge);
    imgIconNotice->gameObject()->SetActive(false);
    return;
  }
  // A new loop replaces a running one, so repeated Shows never stack shakes.
  Tweens::KillTweensOf(badge);
  imgIconNotice->gameObject()->SetActive(true);
  // A shake killed halfway can leave the badge tilted, and the next one would then swing around
  // that angle.
  badge->localEulerAngles(engine::Vec3(0.0f));
  ShakeRotation();
}

void HomePanel::ShakeRotation() {
  if (!imgIconNotice) return;
  engine::Transform* badge = imgIconNotice->transform();
  // Each finished shake books a 3-second wait, and the wait starts the next shake, so the loop
  // keeps itself going until the badge's tweens are killed. The panel is found through the badge's
  // parents, so the badge has to stay somewhere below HomePanel.
  Tweens::ShakeRotation(badge, 5.0f, engine::Vec3(0.0f, 0.0f, 30.0f), 20, 90.0f, true).OnComplete([badge] {
    // The wait belongs to the badge too, so killing the badge's tweens ends the loop.
    Tweens::DelayedCall(3.0f, [badge] {
      if (auto* self = badge->gameObject()->GetComponentInParent<HomePanel>()) self->ShakeRotation();
    }).SetTarget(badge);
  });
}

void HomePanel::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(btnPlay);
  v(btnShop);
  v(btnRemoveAds);
  v(btnSetting);
  v(btnHowtoPlay);
  v(btnMoreGame);
  v(inputName);
  v(uis);
  v(txtCoins);
  v(txtLevel);
  v(animLogo);
  v(imgIconNotice);
  v(purchases_.source);
}

// ---- In-game overlay ----------------------------------------------------------------

void InGamePanel::Awake() {
  // Taken before PlayAnimTitle first moves the banner. Read any later, it could be a position from
  // the middle of the slide instead of the resting place.
  if (imgTitle) posTitle = imgTitle->transform()->position();
}

void InGamePanel::Start() {
  FrameBase::Start();
  Bind(btnPause, this, &InGamePanel::OnButtonPause);
}

void InGamePanel::Show(engine::Action actionClose) {
  FrameBase::Show(std::move(actionClose));
  // Comes before the early return, so the bars are painted even when there is no level label.
  PaintBars();
  if (!txtLevel) return;
  if (ThemeManager* themes = ThemeManager::Instance()) txtLevel->color(themes->GetCurrentThemeInfor().levelColor);
}

namespace {
// Presses the real button instead of calling OnButtonPause, so a hidden button blocks the key too.
// Outside the Playing state, such as after LeaveRace has set Loss, the request does nothing.
void PauseIfRacing(engine::Button* btnPause) {
  if (!GameManager::Instance || GameManager::Instance->stateGame != StateGame::Playing) return;
  if (btnPause && btnPause->gameObject()->activeInHierarchy()) btnPause->Press();
}
}  // namespace

void InGamePanel::Update() {
  if (engine::Input::GetKeyDown(engine::Key::GamepadStart)) PauseIfRacing(btnPause.get());
}

bool InGamePanel::OnBack() {
  PauseIfRacing(btnPause.get());
  // Back is taken even when no pause follows, so it does not travel on to anything else during a
  // race.
  return true;
}

void InGamePanel::PaintBars() {
  MapManger* map = MapManger::Instance.get();
  if (!map) return;
  auto paint = [](CharacterController* racer) {
    if (racer && racer->progress) racer->progress->Paint(CharacterProgress::OutfitColour(*racer));
  };
  paint(map->player.get());
  for (auto& e : map->enemies) paint(e.get());
}

void InGamePanel::OnButtonPause() {
  Hide();
  if (UIManager* ui = UIManager::Instance(); ui && ui->pausePanel) ui->pausePanel->Show(nullptr);
  // The clock is stopped here and not in PausePanel::Show; PausePanel::Hide sets it back to 1. A
  // new way of opening the pause screen has to stop the clock itself.
  engine::Time::timeScale(0.0f);
}

void InGamePanel::SetUpTextTitle(const std::string& title) {
  if (txtRound) txtRound->text(title);
  // The stored level counts from 0, so a saved 4 reads "Level 5".
  if (txtCurLevel) txtCurLevel->text("Level " + std::to_string(DataCache::SaturatingAdd(DataCache::CurrentLevel(), 1)));
}

void InGamePanel::PlayAnimTitle() {
  if (!imgTitle || !startPosAnim) return;
  engine::Transform* t = imgTitle->transform();
  // Sets the whole starting position. The slides below change only x, so the banner keeps the
  // height of `startPosAnim` all the way across.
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
    // The banner takes 0.2 s to slide in, rests for 0.7 s and slides out in another 0.2 s, about
    // 1.1 s in all before it is switched off.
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
  v(txtLevel);
  v(characterProgresses);
}

// ---- Count-down -------------------------------------------------------------------------

void CountDownPanel::StartCountDown(Action complete) {
  Show(nullptr);
  // The previous count drained the image to 0, so it is filled again before the new one starts.
  if (imgCoutndown) imgCoutndown->fillAmount(1.0f);
  Ref<CountDownPanel> self(this);
  // The loop includes both ends. With `timeCount` 3 it books calls at 0, 1, 2 and 3 seconds
  // showing 3, 2, 1 and 0, and the finish follows at 4, which gives the 0 its own full second.
  for (int t = 0; t <= timeCount; ++t) {
    const int shown = timeCount - t;
    Tweens::DelayedCall(float(t), [self, shown] {
      if (self && self->txtCount) self->txtCount->text(std::to_string(shown));
      SoundManager::PlayCountTick();
    }).SetTarget(this);
  }
  // The action runs before the panel hides and does not depend on the panel still existing. Both
  // branches below use this one closure, so the finish is the same with or without a fill image.
  auto done = [self, complete = std::move(complete)] {
    SoundManager::PlayCountGo();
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
