// Asks before the game closes: the window's close button anywhere, and the
// back action (Escape, a phone's back button) on the home screen with
// nothing over it (HomePanel asks through Application::RequestQuit), bring
// up "Do you want quit game?"; back again answers No, as the popup's own
// back does. Lives on the screen manager's canvas, so it is there for the
// whole run.
#pragma once

#include "engine/core/Component.h"
#include "ui/FrameBase.h"

class QuitConfirm : public engine::Component {
 public:
  static inline const std::string kQuestion = "Do you want quit game?";

  /// Takes over the app's quit requests while enabled.
  void OnEnable() override;
  void OnDisable() override;
  /// Shows the question unless it is already up; always takes the request.
  bool AskToQuit();
  /// The question is on the screen.
  bool asking() const;

 private:
  engine::Ref<GameCommon::UI::PanelConfirm> popup_;
};
