// The popup canvas and the three popup templates.
#include "common/PoolManager.h"
#include "content/Content.h"
#include "content/Palette.h"
#include "engine/assets/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "ui/FrameBase.h"

using namespace engine;
using GameCommon::UI::PanelConfirm;

namespace content {

namespace {

// A dimmed full-screen popup with a card, a title, a text and one or two buttons.
std::unique_ptr<GameObject> BuildPopup(const std::string& name, const std::string& yes, const std::string& no) {
  // An empty `no` asks for a notice with a single button. The tree is detached and belongs to the
  // caller until it is placed in a scene.
  auto root = GameObject::CreateDetached(name);
  RectTransform::Of(root.get())->Stretch();
  // The dim colour is painted by the root itself, so it covers the whole stretched area behind the
  // card.
  auto* dim = root->AddComponent<Image>();
  dim->color(palette::kDim);
  GameObject* card = UiFactory::CreateObject("Card", root.get(), Vec2(900, 700));
  UiFactory::CreatePanel(card, "Back", palette::kCard);
  Text* title = UiFactory::CreateText(card, "Title", "", 72, Vec2(800, 120), TextAnchor::MiddleCenter, palette::kInk);
  RectTransform::Of(title->gameObject())->anchoredPosition(Vec2(0, 250));
  Text* content = UiFactory::CreateText(card, "Content", "", 48, Vec2(780, 300), TextAnchor::MiddleCenter,
                                        palette::kInkSoft, FontStyle::Regular);
  content->wordWrap(true);
  RectTransform::Of(content->gameObject())->anchoredPosition(Vec2(0, 40));
  // A lone button is centred and 420 wide. A pair is 360 wide each at x = -200 and 200, leaving 40
  // between them and 70 to the card's sides.
  Button* btnYes = UiFactory::CreateButton(card, "Yes", yes, Vec2(no.empty() ? 420 : 360, 140), palette::kGo);
  Button* btnNo = nullptr;
  if (!no.empty()) {
    btnNo = UiFactory::CreateButton(card, "No", no, Vec2(360, 140), palette::kMuted);
    RectTransform::Of(btnNo->gameObject())->anchoredPosition(Vec2(-200, -230));
    RectTransform::Of(btnYes->gameObject())->anchoredPosition(Vec2(200, -230));
  } else {
    RectTransform::Of(btnYes->gameObject())->anchoredPosition(Vec2(0, -230));
  }
  root->AddComponentWith<PanelConfirm>([&](PanelConfirm& p) {
    p.btnYes = btnYes;
    // Stays null for the one-button form, so code using the panel has to allow for that.
    p.btnNo = btnNo;
    p.txtTitle = title;
    p.txtContent = content;
  });
  return root;
}

}  // namespace

void RegisterPopupTemplates() {
  Templates::Register("CanvasFrame", [] {
    auto root = GameObject::CreateDetached("CanvasFrame");
    // The high order puts popups in front of canvases with a lower one.
    root->AddComponentWith<Canvas>([](Canvas& c) { c.sortingOrder(100); });
    // The result is not needed; the call makes sure the root has its RectTransform before it is
    // handed out.
    RectTransform::Of(root.get());
    return root;
  });
  // The three templates share one component and differ in name and labels. Each request runs the
  // lambda again and yields a fresh tree.
  Templates::Register("PanelConfirm", [] { return BuildPopup("PanelConfirm", "Yes", "No"); });
  Templates::Register("PanelNotice", [] { return BuildPopup("PanelNotice", "OK", ""); });
  Templates::Register("PanelRate", [] { return BuildPopup("PanelRate", "Rate", "Later"); });
}

}  // namespace content
