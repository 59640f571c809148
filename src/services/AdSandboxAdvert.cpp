// The sandbox's full-screen test advert and test banner, on the UI toolkit.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "services/AdSandbox.h"

using namespace engine;

namespace AdSandbox {

namespace {

// Test adverts look nothing like the game: a dark page under a hazard-yellow
// band, so nobody mistakes one for a real advert or for a game screen.
constexpr Vec4 kPage{0.09f, 0.10f, 0.13f, 1.0f};
constexpr Vec4 kBand{1.0f, 0.82f, 0.10f, 1.0f};
constexpr Vec4 kBandInk{0.10f, 0.10f, 0.12f, 1.0f};
constexpr Vec4 kCard{0.18f, 0.20f, 0.26f, 1.0f};
constexpr Vec4 kSoft{0.72f, 0.75f, 0.82f, 1.0f};
constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vec4 kRingBack{1.0f, 1.0f, 1.0f, 0.12f};

// Above every screen and popup of the game (popups use 100).
constexpr int kAdvertSorting = 1000;

// The one advert on screen, held as a static inside a function so it is constructed on first use.
// Open fills it; End and OnDestroy empty it.
Ref<TestAdvert>& CurrentRef() {
  static Ref<TestAdvert> current;
  return current;
}

void Place(GameObject* g, Vec2 p) { RectTransform::Of(g)->anchoredPosition(p); }

// `at` is the offset from the label's anchor and `box` the area the text wraps in, so a long
// network name or unit id breaks into lines within its box.
Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 box, Vec2 at,
            Vec4 color, FontStyle style = FontStyle::Bold) {
  Text* t = UiFactory::CreateText(parent, name, text, size, box, TextAnchor::MiddleCenter, color, style);
  t->wordWrap(true);
  Place(t->gameObject(), at);
  return t;
}

// No default case: a value outside the enumerators falls through to the empty string after the
// switch.
const char* KindName(AdKind k) {
  switch (k) {
    case AdKind::Banner: return "Banner";
    case AdKind::Interstitial: return "Interstitial";
    case AdKind::Rewarded: return "Rewarded video";
  }
  return "";
}

}  // namespace

TestAdvert* TestAdvert::Current() { return CurrentRef().get(); }

TestAdvert* TestAdvert::Open(const std::string& network, AdKind kind, const std::string& unitId, double seconds,
                             std::function<void(AdvertEnd)> onEnd) {
  Canvas* canvas = UiFactory::CreateCanvas("TestAdvert", kAdvertSorting);
  GameObject* root = canvas->gameObject();
  // An advert outlives a scene load that happens under it.
  SceneManager::MarkPersistent(root);
  Image* page = UiFactory::CreateImage(root, "Page", "", Vec2(0), kPage);
  page->rectTransform()->Stretch();  // also takes every touch meant for the game below

  Image* band = UiFactory::CreateImage(root, "Band", "", Vec2(1080, 230), kBand);
  RectTransform* bandRt = band->rectTransform();
  // Anchored to both top corners, with a width delta of 0 below, so the band follows the canvas
  // width and only its height of 230 is fixed.
  bandRt->SetAnchors(Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f));
  bandRt->pivot(Vec2(0.5f, 1.0f));
  bandRt->sizeDelta(Vec2(0.0f, 230.0f));
  bandRt->anchoredPosition(Vec2(0.0f));
  // Shifted 90 to the left to clear the close button: the title's box runs from -470 to 290 about
  // the centre, and the button from 345 to 495.
  Label(band->gameObject(), "Title", "Test advert", 100, Vec2(760, 200), Vec2(-90, 0), kBandInk);

  Button* close =
      UiFactory::CreateIconButton(root, "Close", "icon_close", Vec2(150, 150), Vec4(0.25f, 0.27f, 0.33f, 1));
  Place(close->gameObject(), Vec2(420, 845));

  Label(root, "Network", network + " sandbox network", 54, Vec2(1000, 90), Vec2(0, 640), kWhite);
  Label(root, "Kind", KindName(kind), 54, Vec2(980, 90), Vec2(0, 545), kBand);

  GameObject* card = UiFactory::CreateObject("Card", root, Vec2(940, 520));
  Place(card, Vec2(0, 160));
  UiFactory::CreatePanel(card, "Back", kCard);
  Label(card, "Line1", "This is a test advert.", 60, Vec2(860, 90), Vec2(0, 150), kWhite);
  Label(card, "Line2", "No real advert is shown and nothing is paid.", 44, Vec2(860, 140), Vec2(0, 20), kSoft,
        FontStyle::Regular);
  Label(card, "Unit", "Unit: " + unitId, 40, Vec2(860, 120), Vec2(0, -150), kSoft, FontStyle::Regular);

  // Three stacked circles make the countdown ring: a faint full disc, the radial fill over it,
  // then a disc in the page colour. With diameters 300 and 230 a band 35 wide stays visible, so
  // the creation order matters.
  Image* ringBack = UiFactory::CreateImage(root, "RingBack", "circle", Vec2(300, 300), kRingBack);
  Place(ringBack->gameObject(), Vec2(0, -330));
  Image* ring = UiFactory::CreateImage(root, "Ring", "circle", Vec2(300, 300), kBand);
  Place(ring->gameObject(), Vec2(0, -330));
  ring->type(Image::Type::Filled);
  ring->fillMethod(Image::FillMethod::Radial360);
  ring->fillOrigin(Image::kRadialTop);
  Image* hole = UiFactory::CreateImage(root, "Hole", "circle", Vec2(230, 230), kPage);
  Place(hole->gameObject(), Vec2(0, -330));
  Text* digits = Label(root, "Countdown", "", 110, Vec2(220, 160), Vec2(0, -330), kWhite);
  Text* status = Label(root, "Status", "", 52, Vec2(980, 150), Vec2(0, -590), kSoft);

  TestAdvert* ad = root->AddComponentWith<TestAdvert>([&](TestAdvert& a) {
    a.txtCountdown = digits;
    a.txtStatus = status;
    a.imgRing = ring;
    a.btnClose = close;
    a.kind_ = kind;
    // A negative length becomes 0. Such an advert shows an empty ring and ends as Finished on its
    // first Update.
    a.seconds_ = std::max(0.0, seconds);
    a.remaining_ = a.seconds_;
    a.onEnd_ = std::move(onEnd);
  });
  // The listener holds a Ref and tests it, so a click that arrives once the advert is gone does
  // nothing.
  close->onClick.AddListener([self = Ref<TestAdvert>(ad)] {
    if (self) self->Close();
  });
  CurrentRef() = ad;
  ad->Refresh();
  return ad;
}

void TestAdvert::VisitRefs(RefVisitor& v) {
  Component::VisitRefs(v);
  v(txtCountdown);
  v(txtStatus);
  v(imgRing);
  v(btnClose);
}

void TestAdvert::Refresh() {
  // Rounds up, so 2.4 s left reads 3 and 0 appears only at the end. The tiny subtraction keeps a
  // rounding error just above a whole second from showing the next higher number.
  const int second = int(std::ceil(remaining_ - 1e-9));
  // Runs on every call so the ring shrinks smoothly: 2 s left of 5 gives 0.4. The test avoids
  // dividing zero by zero for an advert without length.
  if (imgRing) imgRing->fillAmount(seconds_ > 0.0 ? float(remaining_ / seconds_) : 0.0f);
  // The texts change once a second at most, so the strings are not rebuilt each frame.
  if (second == shownSecond_) return;
  shownSecond_ = second;
  if (txtCountdown) txtCountdown->text(std::to_string(second));
  if (txtStatus)
    txtStatus->text(kind_ == AdKind::Rewarded ? "Reward in " + std::to_string(second) + " s. Closing now skips it."
                                              : "Closes by itself in " + std::to_string(second) + " s");
}

// Unscaled time: an interstitial from the pause screen plays at time scale 0.
void TestAdvert::Update() {
  if (ended_) return;
  // Clamped at 0, so a frame longer than the time left still ends the advert exactly at zero.
  remaining_ = std::max(0.0, remaining_ - double(Time::unscaledDeltaTime()));
  Refresh();
  if (remaining_ <= 0.0) End(AdvertEnd::Finished);
}

// Shared by the close button and OnBack. Time left on the countdown makes it Closed, which for a
// rewarded advert means skipped; a second call does nothing.
void TestAdvert::Close() {
  if (!ended_) End(remaining_ <= 0.0 ? AdvertEnd::Finished : AdvertEnd::Closed);
}

bool TestAdvert::OnBack() {
  Close();
  return true;
}

// The order matters. `ended_` is set first so that OnDestroy does not report a second end, and the
// callback is moved to a local because this object may be gone after Destroy. It runs last, with
// the current advert already cleared, so it can open another one.
void TestAdvert::End(AdvertEnd how) {
  ended_ = true;
  // Cleared only if it still names this advert; a newer one opened meanwhile keeps its entry.
  if (CurrentRef().get() == this) CurrentRef().Reset();
  auto onEnd = std::move(onEnd_);
  onEnd_ = nullptr;
  if (gameObject()) Destroy(gameObject());
  if (onEnd) onEnd(how);
}

// Torn down from outside (an engine reset): the advert counts as closed, so
// whoever showed it is not left waiting.
void TestAdvert::OnDestroy() {
  // Skipped when End has already run, so the callback runs once whichever way the advert goes.
  if (!ended_) {
    ended_ = true;
    if (CurrentRef().get() == this) CurrentRef().Reset();
    auto onEnd = std::move(onEnd_);
    onEnd_ = nullptr;
    if (onEnd) onEnd(AdvertEnd::Closed);
  }
}

// ---------------------------------------------------------------------------
namespace first {

// Removes the previous strip first, so repeated loads leave one banner. It is visible at once, and
// the request's contents are not used.
void BannerView::LoadAd(const AdRequest&) {
  Destroy();
  // One below the full-screen advert, which therefore covers the banner, yet still above the
  // game's popups.
  Canvas* canvas = UiFactory::CreateCanvas("TestBanner", kAdvertSorting - 1);
  GameObject* root = canvas->gameObject();
  SceneManager::MarkPersistent(root);
  // The standard banner is 320x50 points; at the canvas's 1080 width that is 170 high.
  Image* strip = UiFactory::CreateImage(root, "Strip", "", Vec2(1080, 170), kBand);
  RectTransform* rt = strip->rectTransform();
  // One value serves as anchor and pivot: 1 puts the strip's top edge on the canvas's top, 0 its
  // bottom edge on the bottom. Any position other than Top counts as bottom.
  const float y = position_ == AdPosition::Top ? 1.0f : 0.0f;
  rt->SetAnchors(Vec2(0.0f, y), Vec2(1.0f, y));
  rt->pivot(Vec2(0.5f, y));
  rt->sizeDelta(Vec2(0.0f, 170.0f));
  rt->anchoredPosition(Vec2(0.0f));
  Label(strip->gameObject(), "Title", "Test banner - Admob sandbox network", 48, Vec2(1000, 80), Vec2(0, 30), kBandInk);
  Label(strip->gameObject(), "Unit", "Unit: " + unitId_, 34, Vec2(1000, 60), Vec2(0, -40), kBandInk,
        FontStyle::Regular);
  strip_ = root;
}

void BannerView::Destroy() {
  // Qualified because the member function of the same name hides the engine's. With no strip the
  // call only resets an empty reference, so LoadAd can call it unconditionally.
  if (strip_) engine::Destroy(strip_.get());
  strip_.Reset();
}

bool BannerView::IsShown() const { return bool(strip_); }

}  // namespace first

}  // namespace AdSandbox
