// A tester's panel: add coins, jump to a level, fire the test analytics
// event and the reminder notification. Nothing in the game's flow shows it:
// F2 on the home screen, or a long press on the home screen's coin counter.
#pragma once

#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvents.h"
#include "ui/FrameBase.h"

class PanelDebug : public GameCommon::UI::FrameBase {
 public:
  /// The level to jump to, 1-based as the player sees it.
  engine::Ref<engine::InputField> inputLevel;
  /// Why a jump was refused; empty otherwise.
  engine::Ref<engine::Text> txtMessage;

  void Show(engine::Action actionClose) override;
  void AddCoins();
  /// Jumps to the typed level and back to the home screen; 0 or a number
  /// past 103 reloads the current level. A level the game does not ship is
  /// refused with a message, and the panel stays.
  void PlayeLevel();
  void TestTracking();
  void TestNotify();
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  void Say(const std::string& message);
};

/// Opens the debug panel from the keyboard (F2) while the home screen is up.
class DebugPanelKey : public engine::Component {
 public:
  engine::Ref<PanelDebug> panel;
  void Update() override;
  void VisitRefs(engine::RefVisitor& v) override { v(panel); }
  /// The home screen is shown, so the panel may open.
  static bool CanOpen();
};

/// A long press (kHoldSeconds of real time without letting go) on the object
/// it sits on opens the debug panel: the touch screen's way in.
class DebugPanelHold : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  static constexpr float kHoldSeconds = 2.0f;
  engine::Ref<PanelDebug> panel;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void Update() override;
  void OnDisable() override { holding_ = false; }
  void VisitRefs(engine::RefVisitor& v) override { v(panel); }

 private:
  bool holding_ = false;
  double downAt_ = 0;
};
