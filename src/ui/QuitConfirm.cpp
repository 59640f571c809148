#include "ui/QuitConfirm.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "services/DailyRewardsWindow.h"
#include "ui/Screens.h"
#include "ui/ShopPanel.h"

using GameCommon::UI::FrameBase;
using GameCommon::UI::FrameShow;

void QuitConfirm::OnEnable() {
  engine::Ref<QuitConfirm> self(this);
  engine::Application::SetQuitHandler([self] { return self ? self->AskToQuit() : false; });
}

void QuitConfirm::OnDisable() { engine::Application::SetQuitHandler(nullptr); }

bool QuitConfirm::asking() const { return popup_ && popup_->gameObject()->activeInHierarchy(); }

bool QuitConfirm::AskToQuit() {
  // One click on the close button arrives as two requests (the window's and
  // the app's): the second must not answer the question for the player.
  if (asking()) return true;
  popup_ = FrameShow::ShowConfirm("", kQuestion, [] { engine::Application::Quit(); }, nullptr);
  // No popup could be made: asking is impossible, so the request stands.
  return popup_ != nullptr;
}

bool QuitConfirm::HomeOnTop() {
  UIManager* ui = UIManager::Recorded();
  if (!ui || !ui->homePanel || !ui->homePanel->gameObject()->activeInHierarchy()) return false;
  auto shown = [](const FrameBase* p) { return p && p->gameObject()->activeInHierarchy(); };
  if (shown(ui->settingPanel.get()) || shown(ui->noticePanel.get()) || shown(ui->howtousePanel.get()) ||
      shown(ui->moreApp.get()) || shown(ui->moreAppFull.get()) || shown(ui->shopPanel.get()))
    return false;
  // The calendar's object stays active; its window and reward popup count.
  if (auto* daily = ui->dailyReward ? ui->dailyReward->GetComponent<DailyRewardsWindow>() : nullptr)
    if ((daily->canvas && daily->canvas->activeInHierarchy()) ||
        (daily->panelReward && daily->panelReward->activeInHierarchy()))
      return false;
  // Any popup already up (a rate popup, a notice) keeps Escape for itself.
  if (FrameShow::canvasFrame)
    for (int i = 0; i < FrameShow::canvasFrame->transform()->childCount(); ++i)
      if (FrameShow::canvasFrame->transform()->GetChild(i)->gameObject()->activeSelf()) return false;
  return true;
}

void QuitConfirm::Update() {
  if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
  if (asking()) {
    popup_->OnButtonNo();
    return;
  }
  if (HomeOnTop()) AskToQuit();
}
