#include "ui/QuitConfirm.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"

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
  popup_ = FrameShow::ShowConfirm(
      "", kQuestion, [] { engine::Application::Quit(); }, nullptr);
  // No popup could be made: asking is impossible, so the request stands.
  return popup_ != nullptr;
}
