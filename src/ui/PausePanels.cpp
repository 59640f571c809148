/*
 * Fills the two volume sliders from DataCache each time the screen shows, applies music changes
 * live through SoundManager, and stores both values on hiding. PausePanel reuses that cycle and
 * puts the clock back to 1 in its own Hide. Home and Replay both pass through LeaveRace, which
 * marks the race lost, either shows an interstitial or raises the shared counter, and then hides
 * before it runs the chosen exit.
 */
#include "ui/PausePanels.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/DataCache.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "services/AdvertismentSynthetic.h"
#include "services/Purchaser.h"
#include "services/TrackingEvent.h"
#include "ui/Screens.h"
#include "ui/SoundManager.h"

using engine::Action;
using engine::Ref;
using GameCommon::GameAdvertisment::AdvertismentSynthetic;
using GameCommon::GameAdvertisment::TypeAds;

// ---- Settings ---------------------------------------------------------------------

void SettingPanel::Start() {
  FrameBase::Start();
  // Restoring purchases is not offered from here.
  if (btnRestore) btnRestore->gameObject()->SetActive(false);
  Bind(btnQuit, this, &SettingPanel::OnButtonQuit);
  if (slMusic) {
    Ref<SettingPanel> self(this);
    slMusic->onValueChanged.AddListener([self](float v) {
      if (self) self->OnChangeSoundBG(v);
    });
  }
  // The effects slider takes effect when the screen is hidden: no listener.
}

void SettingPanel::Show(Action actionClose) {
  FrameBase::Show(std::move(actionClose));
  SetUpValueSlide();
}

void SettingPanel::SetUpValueSlide() {
  if (slMusic) slMusic->value(DataCache::VolumBackGround());
  if (slSound) slSound->value(DataCache::VolumExfect());
}

void SettingPanel::Hide() {
  FrameBase::Hide();
  // The group stays alive to the end of the method, so both volume writes happen inside it. A
  // missing slider leaves its stored volume alone.
  engine::Prefs::Group together;
  if (slMusic) DataCache::VolumBackGround(slMusic->value());
  if (slSound) DataCache::VolumExfect(slSound->value());
}

void SettingPanel::OnChangeSoundBG(float volum) {
  if (SoundManager* sound = SoundManager::Instance()) sound->SetVolumBG(volum);
}

void SettingPanel::OnButtonQuit() {
  // Hiding first stores the slider volumes before the question can end the app.
  Hide();
  GameCommon::UI::FrameShow::ShowConfirm(
      "", "Do you want quit game?", [] { engine::Application::Quit(); }, nullptr);
}

void SettingPanel::OnButtonRestore() {
  if (auto* purchaser = GameCommon::IapPurchase::Purchaser::Instance()) purchaser->RestorePurchases();
}

void SettingPanel::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(slMusic);
  v(slSound);
  v(btnRestore);
  v(btnQuit);
  v(imgNotiveShop);
}

// ---- Pause ------------------------------------------------------------------------

void PausePanel::Start() {
  SettingPanel::Start();
  Bind(btnHome, this, &PausePanel::OnButtonHome);
  Bind(btnReplay, this, &PausePanel::OnButtonRePlay);
}

void PausePanel::Hide() {
  engine::Log::Info("hide");
  // Set before the base hide, so the close callback run there already finds the clock moving.
  engine::Time::timeScale(1.0f);
  SettingPanel::Hide();
}

void PausePanel::OnButtonClose() {
  FrameBase::OnButtonClose();
  if (UIManager* ui = UIManager::Instance(); ui && ui->inGamePanel) ui->inGamePanel->Show(nullptr);
  if (PlayerController::Instance) PlayerController::Instance->UpdateAudioVolum();
}

void PausePanel::OnButtonHome() {
  LeaveRace("OnButton Home", [] {
    GameManager* g = GameManager::Instance.get();
    if (!g) return;
    g->numComplete = 0;
    g->characterBoard.clear();
    engine::SceneManager::LoadScene(int(SceneId::GameScene));
    if (UIManager* ui = UIManager::Instance(); ui && ui->homePanel) ui->homePanel->Show(nullptr);
  });
}

void PausePanel::OnButtonRePlay() {
  LeaveRace("OnButton Play", [] {
    if (GameManager* g = GameManager::Instance.get()) g->SetValueReplay();
  });
}

void PausePanel::LeaveRace(const char* logLine, Action leave) {
  GameManager* g = GameManager::Instance.get();
  if (!g) return;
  engine::Log::Info("{}", logLine);
  g->stateGame = StateGame::Loss;
  // The interstitial is due when the counter is a multiple of `indexAds`. If that were 3, counts 1
  // and 2 would leave at once and become 2 and 3, and the third exit would show the advert and
  // restart at 1. A due advert with no video ready is passed over: 3 becomes 4 and the next chance
  // comes at 6.
  if (g->countShowVideo % GameDefine::indexAds != 0 || !AdvertismentSynthetic::CheckHasVideo()) {
    ++g->countShowVideo;
    Hide();
    engine::Invoke(leave);
    return;
  }
  // The screen and the stopped clock stay while the interstitial plays.
  const TypeAds drawn = AdvertismentSynthetic::DrawNetwork();
  Ref<PausePanel> self(this);
  AdvertismentSynthetic::ShowInterstitial(drawn, [self, drawn, leave = std::move(leave)] {
    if (GameManager* gm = GameManager::Instance.get()) gm->countShowVideo = 1;
    TrackingEvent::LogEventVideoFull(GameCommon::GameAdvertisment::ToString(drawn));
    // Only the hiding depends on the panel still being there; the exit runs either way.
    if (self) self->Hide();
    engine::Invoke(leave);
  });
}

void PausePanel::VisitRefs(engine::RefVisitor& v) {
  SettingPanel::VisitRefs(v);
  v(btnHome);
  v(btnReplay);
}
