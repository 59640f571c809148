// Asks before the game closes: Escape on the home screen, or the window's
// close button anywhere, brings up "Do you want quit game?". Lives on the
// screen manager's canvas, so it is there for the whole run.
#pragma once

#include "engine/core/Component.h"
#include "ui/FrameBase.h"

class QuitConfirm : public engine::Component {
 public:
  static inline const std::string kQuestion = "Do you want quit game?";

  /// Takes over the app's quit requests while enabled.
  void OnEnable() override;
  void OnDisable() override;
  /// Escape on the home screen asks; Escape again answers No.
  void Update() override;
  /// Shows the question unless it is already up; always takes the request.
  bool AskToQuit();
  /// The question is on the screen.
  bool asking() const;

 private:
  /// The home screen is up with nothing over it.
  static bool HomeOnTop();
  engine::Ref<GameCommon::UI::PanelConfirm> popup_;
};
