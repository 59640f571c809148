// The sandbox store's confirmation sheet, like a platform store's test-mode
// sheet: it says plainly that this is a test purchase and nothing is
// charged, shows the product and the store's price, and asks Buy or Cancel.
// It sits on a canvas of its own above every screen and survives scene
// loads (it belongs to the store, not to the screen that asked), and removes
// itself once answered. Back (Escape, a phone's back button) cancels, as a
// platform's sheet does.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace GameCommon::IapPurchase {

class StoreSandboxSheet : public engine::Component, public engine::IBackHandler {
 public:
  static constexpr const char* kHeading = "TEST PURCHASE";
  static constexpr const char* kNotice = "Sandbox store: no money will be charged.";

  engine::Ref<engine::Button> btnConfirm;
  engine::Ref<engine::Button> btnCancel;
  engine::Ref<engine::Text> txtTitle;
  engine::Ref<engine::Text> txtPrice;
  /// Hears true for Buy, false for Cancel; runs once.
  std::function<void(bool)> answer;

  /// Builds and shows the sheet.
  static StoreSandboxSheet* Open(const std::string& title, const std::string& price, std::function<void(bool)> answer);

  void Start() override;
  void Confirm() { Close(true); }
  void Cancel() { Close(false); }
  bool OnBack() override {
    if (answer) Cancel();
    return true;
  }
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  void Close(bool confirmed);
};

}  // namespace GameCommon::IapPurchase
