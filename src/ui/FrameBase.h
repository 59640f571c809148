// The panel contract every screen follows: shown by activating its object,
// hidden by deactivating it, with an optional close button and a close
// callback handed in by Show. And the two message boxes built on it: the
// notice panel of the screen manager, and the popups made on demand.
//
// Every shown panel answers the back action (Escape, a phone's back button)
// when it is the topmost on screen: by default as its close button would,
// and a panel without one keeps the press (nothing under it reacts).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace GameCommon::UI {

class FrameBase : public engine::Component, public engine::IBackHandler {
 public:
  engine::Ref<engine::Button> btnClose;
  engine::Action actionHide;

  /// The start-up step: binds the close button (if any) to OnButtonClose.
  void Start() override;
  /// How long a panel takes to fade in when it is shown (real seconds).
  static constexpr float kShowSeconds = 0.15f;

  /// Stores the close callback (replacing the last one) and shows the panel,
  /// fading it in when it was hidden.
  virtual void Show(engine::Action actionClose);
  /// Runs the stored callback while still shown, then hides the panel.
  virtual void Hide();
  /// Back: OnButtonClose when the close button is on screen and can be
  /// pressed; always taken.
  bool OnBack() override;
  void VisitRefs(engine::RefVisitor& v) override { v(btnClose); }

 protected:
  virtual void OnButtonClose();
  void FadeIn();
  /// Replaces a button's code-added listeners with one call on this panel.
  template <class P>
  static void Bind(const engine::Ref<engine::Button>& button, P* panel, void (P::*method)()) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self = engine::Ref<P>(panel), method] {
      if (self) (self.get()->*method)();
    });
  }
};

class PanelConfirm : public FrameBase {
 public:
  engine::Ref<engine::Button> btnYes;
  engine::Ref<engine::Button> btnNo;
  engine::Ref<engine::Text> txtContent;
  engine::Ref<engine::Text> txtTitle;
  engine::Action actionYes;
  engine::Action actionNo;

  void Start() override;
  void Hide() override;
  void ShowConfirm(const std::string& title, const std::string& content, engine::Action YesAction,
                   engine::Action NoAction);
  void ShowNotice(const std::string& title, const std::string& content, engine::Action okAction);
  void OnButtonYes();
  void OnButtonNo();
  /// Back answers No; a popup with no No button closes as its close button
  /// would, and a notice with only OK is answered OK.
  bool OnBack() override;
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  void SetTexts(const std::string& title, const std::string& content);
};

class NoticePanel : public FrameBase {
 public:
  engine::Ref<engine::Text> txtContent;
  engine::Ref<engine::Text> txtTitle;
  /// Shows the texts; the callback runs when the notice is closed.
  void ShowNotice(const std::string& title, const std::string& content, engine::Action callBackk);
  void VisitRefs(engine::RefVisitor& v) override;
};

/// Where the rate popup sends the player: the store's product-page address
/// followed by the game's package identifier (asset "AppInfo").
struct AppInfo {
  std::string storePageAddress;
  std::string packageIdentifier;
  static const AppInfo& Get();
};

/// Popups on demand from the templates "CanvasFrame", "PanelConfirm",
/// "PanelNotice" and "PanelRate", on a popup canvas made in each scene.
class FrameShow : public engine::Component {
 public:
  static inline engine::Ref<engine::Canvas> canvasFrame;
  static inline engine::Ref<PanelConfirm> panelConfirm;
  static inline engine::Ref<PanelConfirm> panelRate;
  static inline engine::Ref<PanelConfirm> panelNotice;

  static PanelConfirm* ShowConfirm(const std::string& title, const std::string& content, engine::Action YesAction,
                                   engine::Action NoAction);
  static PanelConfirm* ShowNotice(const std::string& title, const std::string& content, engine::Action okAction);
  static PanelConfirm* ShowRatePopup(engine::Action rateAction, engine::Action latterAction);

 private:
  static bool CheckRefr();
  static PanelConfirm* SpawnPopup(PanelConfirm* prefab, bool scaleOne);
};

}  // namespace GameCommon::UI
