// The test-purchase sheet, built in code on the UI toolkit.
#include "services/StoreSandboxSheet.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

using namespace engine;

namespace GameCommon::IapPurchase {

namespace {
// The store's own look, apart from the game's palette: a sheet from the
// system, not a screen of the game.
constexpr Vec4 kShade{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Vec4 kSheet{0.97f, 0.97f, 0.98f, 1.0f};
constexpr Vec4 kBand{1.0f, 0.78f, 0.1f, 1.0f};
constexpr Vec4 kInk{0.1f, 0.1f, 0.12f, 1.0f};
constexpr Vec4 kSoft{0.38f, 0.38f, 0.42f, 1.0f};
constexpr Vec4 kBuy{0.1f, 0.45f, 0.95f, 1.0f};
constexpr Vec4 kCancel{0.8f, 0.8f, 0.84f, 1.0f};

// Places an object relative to its anchors. The rows of the sheet go from 250 for the notice down
// to -310 for Cancel.
void At(GameObject* g, Vec2 pos) { RectTransform::Of(g)->anchoredPosition(pos); }
}  // namespace

// Builds the sheet and returns at once; `answer` is kept in the component and runs later, from
// Close.
StoreSandboxSheet* StoreSandboxSheet::Open(const std::string& title, const std::string& price,
                                           std::function<void(bool)> answer) {
  Canvas* canvas = UiFactory::CreateCanvas("StoreSandboxSheet", 500);
  GameObject* root = canvas->gameObject();
  // The sheet must survive a scene change: if it vanished unanswered, the store's inFlight_ would
  // stay set and later purchases would be refused as ExistingPurchasePending.
  SceneManager::MarkPersistent(root);
  // Blocks every touch to the game while the store asks.
  Image* shade = UiFactory::CreateImage(root, "Shade", "", Vec2(100.0f), kShade);
  RectTransform::Of(shade->gameObject())->Stretch();

  GameObject* sheet = UiFactory::CreateObject("Sheet", root);
  // Anchored along the whole bottom edge. With a centred pivot, 420 is half of the height 840, so
  // the sheet rests on that edge.
  RectTransform::Of(sheet)->SetLayout(Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(0.0f, 420.0f), Vec2(0.0f, 840.0f));
  UiFactory::CreatePanel(sheet, "Back", kSheet);

  Image* band = UiFactory::CreateImage(sheet, "Band", "", Vec2(100.0f, 120.0f), kBand);
  // The same scheme at the top edge: -60 is half of the height 120, so the band hangs just inside
  // the sheet.
  RectTransform::Of(band->gameObject())
      ->SetLayout(Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, -60.0f), Vec2(0.0f, 120.0f));
  Text* heading = UiFactory::CreateText(band->gameObject(), "Heading", kHeading, 64, Vec2(1000, 110),
                                        TextAnchor::MiddleCenter, kInk);
  (void)heading;
  Text* notice = UiFactory::CreateText(sheet, "Notice", kNotice, 40, Vec2(980, 80), TextAnchor::MiddleCenter, kSoft,
                                       FontStyle::Regular);
  At(notice->gameObject(), Vec2(0, 250));
  Text* txtTitle = UiFactory::CreateText(sheet, "Title", title, 64, Vec2(980, 100), TextAnchor::MiddleCenter, kInk);
  At(txtTitle->gameObject(), Vec2(0, 130));
  Text* txtPrice = UiFactory::CreateText(sheet, "Price", price, 96, Vec2(980, 130), TextAnchor::MiddleCenter, kInk);
  At(txtPrice->gameObject(), Vec2(0, 10));
  Button* buy = UiFactory::CreateButton(sheet, "Buy", "Buy (test)", Vec2(860, 150), kBuy);
  At(buy->gameObject(), Vec2(0, -150));
  Button* cancel = UiFactory::CreateButton(sheet, "Cancel", "Cancel", Vec2(860, 130), kCancel);
  // Taking positions as centres, Buy ends at -150 - 75 = -225 and Cancel begins at -310 + 65 =
  // -245, which leaves a gap of 20.
  At(cancel->gameObject(), Vec2(0, -310));
  if (Text* label = cancel->gameObject()->GetComponentInChildren<Text>()) label->color(kInk);

  // The fields are filled in here because Start attaches the click handlers to these buttons.
  return root->AddComponentWith<StoreSandboxSheet>([&](StoreSandboxSheet& s) {
    s.btnConfirm = buy;
    s.btnCancel = cancel;
    s.txtTitle = txtTitle;
    s.txtPrice = txtPrice;
    s.answer = std::move(answer);
  });
}

void StoreSandboxSheet::Start() {
  // The handlers hold a Ref instead of `this`: it turns false once the sheet is destroyed, so a
  // late click does nothing.
  const Ref<StoreSandboxSheet> self(this);
  if (btnConfirm)
    btnConfirm->onClick.AddListener([self] {
      if (self) self->Confirm();
    });
  if (btnCancel)
    btnCancel->onClick.AddListener([self] {
      if (self) self->Cancel();
    });
}

void StoreSandboxSheet::Close(bool confirmed) {
  // The callback is moved out and the member emptied, so a second call finds nothing and the
  // answer is given at most once.
  std::function<void(bool)> a = std::move(answer);
  answer = nullptr;
  // Destruction is requested before the callback runs, since the callback may lead the game to
  // start another purchase and open a new sheet.
  Destroy(gameObject());
  if (a) a(confirmed);
}

// Passes on the object references the sheet holds; `answer` is a plain function and is not among
// them.
void StoreSandboxSheet::VisitRefs(RefVisitor& v) {
  v(btnConfirm);
  v(btnCancel);
  v(txtTitle);
  v(txtPrice);
}

}  // namespace GameCommon::IapPurchase
