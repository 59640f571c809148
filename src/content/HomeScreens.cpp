#include "content/HomeScreens.h"

#include <cmath>
#include <vector>

#include "content/Palette.h"
#include "content/UiStyle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "racers/CharacterProgress.h"
#include "ui/SaveNotice.h"
#include "ui/Screens.h"

using namespace engine;
using content::style::Edge;
using content::style::Pin;
using GameCommon::UI::FrameBase;
namespace style = content::style;

namespace content {

namespace {

// Moves an object relative to the anchors it already has. Widgets that must follow a screen edge
// go through Pin instead.
void Place(GameObject* g, Vec2 anchored) { RectTransform::Of(g)->anchoredPosition(anchored); }

// The logo's idle animation: a slow breathing scale on real time.
class LogoPulse : public Component {
 public:
  LogoPulse() = default;
  LogoPulse(const LogoPulse&) = default;
  void Update() override {
    // The scale swings between 0.96 and 1.04, and one breath takes 2 * pi / 2.4, about 2.6
    // seconds. Unscaled time keeps it moving while the game's time scale is zero.
    const float s = 1.0f + 0.04f * std::sin(Time::unscaledTime() * 2.4f);
    transform()->localScale(Vec3(s, s, 1.0f));
  }
  // Puts the logo back to its normal size, so that a pulse cut off halfway does not leave it
  // slightly too large or small.
  void OnDisable() override { transform()->localScale(Vec3(1.0f)); }
};

// The racers' colours, in the order of the in-game bars: AI 0, AI 1, player.
constexpr Vec4 kRacerColors[3] = {Vec4(1.0f, 0.55f, 0.15f, 1.0f), Vec4(0.75f, 0.35f, 0.9f, 1.0f),
                                  Vec4(0.2f, 0.55f, 1.0f, 1.0f)};

// Creates a decorative image. It ignores touches, so it cannot take a press meant for a button
// beneath it. The angle turns it about z, in degrees, and positive values turn it anticlockwise.
Image* Shape(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 size, Vec2 at, Vec4 color,
             float degrees = 0.0f) {
  Image* img = UiFactory::CreateImage(parent, name, sprite, size, color);
  img->raycastTarget(false);
  Place(img->gameObject(), at);
  if (degrees != 0.0f) img->transform()->localEulerAngles(Vec3(0.0f, 0.0f, degrees));
  return img;
}

// One limb or body part: a pill from `from` to `to` (layout units), `width` thick.
void Segment(GameObject* parent, const std::string& name, Vec2 from, Vec2 to, float width, Vec4 color) {
  const Vec2 d = to - from;
  const float length = std::sqrt(d.x * d.x + d.y * d.y) + width;
  // A pill stands upright; turned by the angle of its direction from straight up.
  const float degrees = -std::atan2(d.x, d.y) * 57.29578f;
  Shape(parent, name, "pill", Vec2(width, length), (from + to) * 0.5f, color, degrees);
}

// A little racer in the game's outfit and cap, seen from the side: running
// (leaning into a long stride, arms swinging) or standing still.
void Racer(GameObject* parent, Vec2 at, bool running) {
  GameObject* g = UiFactory::CreateObject(running ? "RacerRunning" : "RacerStanding", parent, Vec2(200, 280));
  Place(g, at);
  const Vec4 body = kRacerColors[2];
  const Vec4 limb(body.x * 0.8f, body.y * 0.8f, body.z * 0.85f, 1.0f);
  const Vec4 skin(1.0f, 0.85f, 0.7f, 1.0f);
  const Vec4 cap = palette::kBanner;
  if (running) {
    const Vec2 hip(0, -20), neck(28, 70), shoulder(22, 58);
    Segment(g, "ThighBack", hip, Vec2(-30, -72), 30, limb);
    Segment(g, "ShinBack", Vec2(-30, -72), Vec2(-78, -52), 28, limb);
    Segment(g, "ArmBack", shoulder, Vec2(-8, 22), 24, limb);
    Segment(g, "ForearmBack", Vec2(-8, 22), Vec2(-36, 40), 22, limb);
    Segment(g, "Body", hip, neck, 58, body);
    Segment(g, "Thigh", hip, Vec2(50, -58), 32, body);
    Segment(g, "Shin", Vec2(50, -58), Vec2(36, -122), 30, body);
    Shape(g, "Shoe", "pill", Vec2(30, 52), Vec2(48, -126), palette::kInk, 90.0f);
    Segment(g, "Arm", shoulder, Vec2(52, 30), 26, body);
    Segment(g, "Forearm", Vec2(52, 30), Vec2(76, 60), 24, body);
    Shape(g, "Head", "circle", Vec2(70, 70), Vec2(42, 112), skin);
    Shape(g, "Cap", "pill", Vec2(74, 34), Vec2(44, 138), cap, -12.0f);
    Shape(g, "CapPeak", "pill", Vec2(44, 16), Vec2(80, 130), cap, -12.0f);
    // Speed lines behind the runner.
    for (int i = 0; i < 3; ++i)
      Shape(g, "Speed" + std::to_string(i), "pill", Vec2(70 - 14 * i, 12), Vec2(-110 + 10 * i, 60 - 40 * i),
            Vec4(1.0f, 1.0f, 1.0f, 0.9f));
  } else {
    const Vec2 hip(0, -20), neck(0, 72);
    Segment(g, "LegBack", Vec2(-14, -20), Vec2(-16, -118), 30, limb);
    Segment(g, "Leg", Vec2(14, -20), Vec2(16, -118), 30, body);
    Shape(g, "ShoeBack", "pill", Vec2(28, 48), Vec2(-20, -126), palette::kInk, 90.0f);
    Shape(g, "Shoe", "pill", Vec2(28, 48), Vec2(20, -126), palette::kInk, 90.0f);
    Segment(g, "Body", hip, neck, 74, body);
    Segment(g, "ArmBack", Vec2(-40, 56), Vec2(-50, -12), 24, limb);
    Segment(g, "Arm", Vec2(40, 56), Vec2(50, -12), 24, body);
    Shape(g, "Head", "circle", Vec2(70, 70), Vec2(0, 114), skin);
    Shape(g, "Cap", "pill", Vec2(74, 34), Vec2(0, 140), cap);
    Shape(g, "CapPeak", "pill", Vec2(44, 16), Vec2(34, 132), cap);
  }
}

// A hand seen from the side with its index finger pointing down: pressing
// the pad (a touch ring under the fingertip) or lifted off it.
void Hand(GameObject* parent, Vec2 at, bool pressing) {
  GameObject* g = UiFactory::CreateObject(pressing ? "HandHolding" : "HandLifted", parent, Vec2(220, 300));
  Place(g, at);
  g->transform()->localScale(Vec3(0.85f, 0.85f, 1.0f));
  const Vec4 skin(1.0f, 0.8f, 0.64f, 1.0f);
  const Vec4 shade(0.9f, 0.66f, 0.52f, 1.0f);
  // The touch pad under the finger, lit while pressed.
  Shape(g, "Pad", "panel_small", Vec2(190, 40), Vec2(0, -122), pressing ? palette::kGo : palette::kMuted);
  const float lift = pressing ? 0.0f : 30.0f;
  GameObject* hand = UiFactory::CreateObject("Hand", g, Vec2(220, 300));
  Place(hand, Vec2(0, lift));
  Shape(hand, "Sleeve", "panel_small", Vec2(96, 44), Vec2(34, 140), kRacerColors[2], -8.0f);
  Shape(hand, "Palm", "panel_small", Vec2(116, 118), Vec2(30, 72), skin, -8.0f);
  // The other three fingers curled under the palm, the knuckles in a row.
  for (int i = 0; i < 3; ++i)
    Shape(hand, "Curled" + std::to_string(i), "pill", Vec2(40, 62), Vec2(34 + 26 * i, 18 + 4 * i), shade, 80.0f);
  Shape(hand, "Thumb", "pill", Vec2(36, 86), Vec2(-26, 66), skin, -32.0f);
  Shape(hand, "Finger", "pill", Vec2(42, 130), Vec2(-4, -34), skin);
  Shape(hand, "Nail", "pill", Vec2(26, 30), Vec2(-10, -82), Vec4(1.0f, 0.92f, 0.88f, 1.0f));
  if (pressing)
    Shape(g, "Touch", "ring", Vec2(110, 44), Vec2(-4, -106), palette::kWhite);
  else
    Shape(g, "Up", "icon_arrow", Vec2(60, 60), Vec2(86, -40), palette::kInkSoft, 90.0f);
}

// The home screen's small buttons: two columns, rows from the top, and a
// lone button in the last row across the whole row.
constexpr float kFlowCell = 460.0f, kFlowRow = 130.0f, kFlowGap = 30.0f;
constexpr float kFlowWidth = 2 * kFlowCell + kFlowGap;

class TwoColumnFlow : public Component {
 public:
  TwoColumnFlow() = default;
  TwoColumnFlow(const TwoColumnFlow&) = default;
  void LateUpdate() override { Arrange(); }
  void Arrange() {
    int count = 0;
    for (int i = 0; i < transform()->childCount(); ++i) count += transform()->GetChild(i)->gameObject()->activeSelf();
    const float top = RectTransform::Of(gameObject())->sizeDelta().y * 0.5f;
    int at = 0;
    for (int i = 0; i < transform()->childCount(); ++i) {
      GameObject* child = transform()->GetChild(i)->gameObject();
      if (!child->activeSelf()) continue;
      RectTransform* r = RectTransform::Of(child);
      const bool lone = at + 1 == count && at % 2 == 0;
      const int row = at / 2;  // two buttons a row
      const float y = top - kFlowRow * 0.5f - float(row) * (kFlowRow + kFlowGap);
      const float x = lone ? 0.0f : (at % 2 == 0 ? -1.0f : 1.0f) * (kFlowCell + kFlowGap) * 0.5f;
      const Vec2 size(lone ? kFlowWidth : kFlowCell, kFlowRow);
      if (r->sizeDelta() != size) r->sizeDelta(size);
      if (r->anchoredPosition() != Vec2(x, y)) r->anchoredPosition(Vec2(x, y));
      ++at;
    }
  }
};

// The race's bars in a column from its top edge; a hidden bar leaves no
// gap. Placed without any allocation, as every racing frame must be.
class BarColumn : public Component {
 public:
  BarColumn() = default;
  BarColumn(const BarColumn&) = default;
  float spacing = 12.0f;
  void LateUpdate() override { Arrange(); }
  void Arrange() {
    float y = RectTransform::Of(gameObject())->sizeDelta().y * 0.5f;
    for (int i = 0; i < transform()->childCount(); ++i) {
      GameObject* child = transform()->GetChild(i)->gameObject();
      if (!child->activeSelf()) continue;
      RectTransform* r = RectTransform::Of(child);
      const float h = r->sizeDelta().y;
      const Vec2 at(0.0f, y - h * 0.5f);
      if (r->anchoredPosition() != at) r->anchoredPosition(at);
      y -= h + spacing;
    }
  }
};

}  // namespace

HomePanel* BuildHome(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("HomePanel", parent);
  RectTransform::Of(g)->Stretch();

  style::CoinLabel coins = style::Coins(g, "Coins");
  Pin(coins.back->gameObject(), Edge::TopLeft, Vec2(style::kMargin, -style::kMargin));
  Button* setting = style::IconButton(g, "Setting", "icon_gear", style::kIconButton, palette::kSky);
  Pin(setting->gameObject(), Edge::TopRight, Vec2(-style::kMargin, -style::kMargin));

  // The title on a plate of its own, edged and shadowed: it reads over every
  // theme's sky, road and decorations alike.
  GameObject* logo = UiFactory::CreateObject("Logo", g, Vec2(980, 250));
  Pin(logo, Edge::Top, Vec2(0, -220));
  Image* plate = UiFactory::CreateImage(logo, "Plate", "panel", Vec2(980, 250), style::kPlate);
  plate->type(Image::Type::Sliced);
  plate->raycastTarget(false);
  Text* title = style::OutlinedLabel(logo, "Title", "KORVANTA", style::kDisplay, Vec2(920, 210), style::kTitleFace);
  (void)title;
  LogoPulse* pulse = logo->AddComponent<LogoPulse>();

  GameObject* nameCard = style::Card(g, "NameCard", Vec2(760, 250), Vec4(1.0f, 1.0f, 1.0f, 0.92f));
  Place(nameCard, Vec2(0, 300));
  Text* nameTitle = style::Label(nameCard, "Title", "YOUR NAME", style::kCaption, Vec2(680, 60), palette::kInkSoft);
  Place(nameTitle->gameObject(), Vec2(0, 75));
  InputField* name = UiFactory::CreateInputField(nameCard, "InputName", "Player", Vec2(680, 120));
  Place(name->gameObject(), Vec2(0, -25));
  if (Text* t = name->textComponent()) {
    t->fontSize(style::kBody);
    t->color(palette::kInk);
  }

  // The level Play starts, on a plate just over the Play button.
  Image* levelBack = UiFactory::CreateImage(g, "LevelBack", "pill", Vec2(420, 100), style::kPlate);
  levelBack->raycastTarget(false);
  Pin(levelBack->gameObject(), Edge::Bottom, Vec2(0, 640));
  Text* level =
      style::Label(levelBack->gameObject(), "Level", "LEVEL 1", style::kBody, Vec2(380, 84), style::kHighlight);
  level->raycastTarget(false);

  Button* play = style::TextButton(g, "Play", "PLAY", style::kButtonBig, palette::kGo);
  Pin(play->gameObject(), Edge::Bottom, Vec2(0, 420));
  // The small buttons flow in rows of two; when one is hidden (remove ads
  // once bought) the others close up and a lone last one spans its row.
  GameObject* more4 = UiFactory::CreateObject("Buttons", g, Vec2(kFlowWidth, 2 * kFlowRow + kFlowGap));
  Pin(more4, Edge::Bottom, Vec2(0, 90));
  const Vec2 small(kFlowCell, kFlowRow);
  Button* shop = style::TextButton(more4, "Shop", "SHOP", small, palette::kAccent);
  Button* howto = style::TextButton(more4, "HowToPlay", "HOW TO PLAY", small, palette::kSky);
  Button* more = style::TextButton(more4, "MoreGames", "MORE GAMES", small, palette::kSky);
  Button* removeAds = style::TextButton(more4, "RemoveAds", "REMOVE ADS", small, palette::kBanner);
  more4->AddComponent<TwoColumnFlow>()->Arrange();

  // The badge sits on the shop button's corner, pivoting at its centre so it shakes in place.
  Image* badge = UiFactory::CreateImage(shop->gameObject(), "Notice", "circle", Vec2(64, 64), palette::kBanner);
  badge->raycastTarget(false);
  RectTransform* br = badge->rectTransform();
  br->SetAnchors(Vec2(1.0f, 1.0f), Vec2(1.0f, 1.0f));
  br->anchoredPosition(Vec2(-14, -14));
  Text* mark = style::Label(badge->gameObject(), "Mark", "!", style::kCaption, Vec2(60, 60), palette::kWhite);
  (void)mark;
  badge->gameObject()->SetActive(false);

  return g->AddComponentWith<HomePanel>([&](HomePanel& h) {
    h.btnPlay = play;
    h.btnShop = shop;
    h.btnRemoveAds = removeAds;
    h.btnSetting = setting;
    h.btnHowtoPlay = howto;
    h.btnMoreGame = more;
    h.inputName = name;
    h.txtCoins = coins.value;
    h.txtLevel = level;
    h.animLogo = pulse;
    h.imgIconNotice = badge;
  });
}

SaveNotice* BuildSaveNotice(GameObject* parent, InGamePanel* inGame) {
  GameObject* g = UiFactory::CreateObject("SaveNotice", parent);
  RectTransform::Of(g)->Stretch();
  // Under the top bar's coin counter and buttons, clear of the logo; a warm
  // warning colour that reads over every sky, and dark ink on it.
  constexpr Vec4 kWarning(1.0f, 0.8f, 0.2f, 0.97f);
  Image* strip = UiFactory::CreateImage(g, "Strip", "panel", Vec2(1000, 124), kWarning);
  strip->raycastTarget(false);
  Pin(strip->gameObject(), Edge::Top, Vec2(0, -168));
  Text* title =
      style::Label(strip->gameObject(), "Title", SaveNotice::kCannotSave, 42.0f, Vec2(940, 56), palette::kInk);
  title->raycastTarget(false);
  Place(title->gameObject(), Vec2(0, 24));
  Text* detail = style::Label(strip->gameObject(), "Detail", SaveNotice::kCannotSaveDetail, 34.0f, Vec2(940, 46),
                              palette::kInk, TextAnchor::MiddleCenter, FontStyle::Regular);
  detail->raycastTarget(false);
  Place(detail->gameObject(), Vec2(0, -28));
  strip->gameObject()->SetActive(false);
  return g->AddComponentWith<SaveNotice>([&](SaveNotice& n) {
    n.strip = strip->gameObject();
    n.txtTitle = title;
    n.txtDetail = detail;
    // Under the race's progress bars (three rows at most) instead.
    n.makeRoomFor = inGame->gameObject();
    n.roomDown = 260.0f;
  });
}

// Call this with the panel returned by BuildHome. A null panel or an unset button is ignored.
// Nothing here looks for an earlier binding, so one call per panel is enough.
void BindHowToPlay(HomePanel* home) {
  if (!home || !home->btnHowtoPlay) return;
  // A listener of the layout itself: the home screen's start-up clears only code-added ones.
  home->btnHowtoPlay->onClick.AddPersistentListener(home, &HomePanel::OnButtonHowToPlay);
}

CountDownPanel* BuildCountDown(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("CountDownPanel", parent);
  RectTransform::Of(g)->Stretch();
  // Over the far road, above the racers at the start: the words on a dark
  // band (white on the course's white road would not read), the count under them.
  Shape(g, "ReadyBand", "pill", Vec2(820, 150), Vec2(0, 620), style::kPlate);
  Text* ready = style::Label(g, "Ready", "GET READY!", style::kTitle, Vec2(760, 140), palette::kWhite);
  Place(ready->gameObject(), Vec2(0, 620));
  Shape(g, "Disc", "circle", Vec2(340, 340), Vec2(0, 330), style::kPlate);
  Image* ring = UiFactory::CreateImage(g, "Ring", "ring", Vec2(340, 340), palette::kAccent);
  Place(ring->gameObject(), Vec2(0, 330));
  ring->type(Image::Type::Filled);
  ring->fillMethod(Image::FillMethod::Radial360);
  ring->raycastTarget(false);
  Text* digit = style::Label(g, "Count", "3", style::kDisplay * 1.2f, Vec2(300, 260), palette::kWhite);
  Place(digit->gameObject(), Vec2(0, 330));
  auto* p = g->AddComponentWith<CountDownPanel>([&](CountDownPanel& c) {
    c.imgCoutndown = ring;
    c.txtCount = digit;
    c.timeCount = 3;
  });
  g->SetActive(false);
  return p;
}

InGamePanel* BuildInGame(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("InGamePanel", parent);
  RectTransform::Of(g)->Stretch();
  // One compact row along the top edge (pause, the bars, the level), so the
  // course's far end and its traps stay clear below it.
  Button* pause = style::IconButton(g, "Pause", "icon_pause", Vec2(120, 120), palette::kSky);
  Pin(pause->gameObject(), Edge::TopLeft, Vec2(30, -30));
  Image* levelBack = UiFactory::CreateImage(g, "LevelBack", "pill", Vec2(300, 84), style::kPlate);
  levelBack->raycastTarget(false);
  Pin(levelBack->gameObject(), Edge::TopRight, Vec2(-30, -48));
  Text* level =
      style::Label(levelBack->gameObject(), "Level", "Level 1", style::kCaption, Vec2(270, 70), palette::kWhite);

  // The racers' bars, top to bottom: AI racer 0, AI racer 1, the player. The
  // column closes up over a racer left out of the race. Each bar's dot and
  // fill take its racer's outfit colour at the start (InGamePanel::PaintBars);
  // the player's dot has a white edge, the others a dark one.
  constexpr float kBarHeight = 26.0f;
  GameObject* bars = UiFactory::CreateObject("Progress", g, Vec2(CharacterProgress::maxSize, 3 * kBarHeight + 24));
  Pin(bars, Edge::TopLeft, Vec2(215, -36));
  auto* column = bars->AddComponent<BarColumn>();
  std::vector<Ref<CharacterProgress>> progress;
  for (int b = 0; b < 3; ++b) {
    const bool player = b == 2;
    Image* back = UiFactory::CreateImage(bars, "Progress" + std::to_string(b), "pill",
                                         Vec2(CharacterProgress::maxSize, kBarHeight), Vec4(0.0f, 0.0f, 0.0f, 0.42f));
    back->raycastTarget(false);
    // The dot belongs to its bar, so a racer left out of the race takes both away.
    const Vec2 dotAt(-CharacterProgress::maxSize / 2 - 30, 0);
    Shape(back->gameObject(), "DotEdge", "circle", Vec2(player ? 50 : 44), dotAt,
          player ? palette::kWhite : style::kEdge);
    Image* dot = Shape(back->gameObject(), "Dot", "circle", Vec2(player ? 36 : 32), dotAt, kRacerColors[b]);
    Image* fill = UiFactory::CreateImage(back->gameObject(), "Fill", "pill", Vec2(0, 0), kRacerColors[b]);
    fill->raycastTarget(false);
    RectTransform* fr = RectTransform::Of(fill->gameObject());
    fr->pivot(Vec2(0.0f, 0.5f));
    fr->SetLayout(Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f), Vec2(0.0f), Vec2(0.0f, 1.0f));
    progress.emplace_back(back->gameObject()->AddComponentWith<CharacterProgress>([&](CharacterProgress& c) {
      c.imgProgess = fr;
      c.imgDot = dot;
    }));
  }

  // The round banner crosses the lower part of the screen, over the road
  // behind the racers: nothing the player needs at the start is there.
  Image* banner = UiFactory::CreateImage(g, "Title", "pill", Vec2(640, 140), palette::kBanner);
  banner->raycastTarget(false);
  Pin(banner->gameObject(), Edge::Bottom, Vec2(0, 240));
  Text* round = style::OutlinedLabel(banner->gameObject(), "Round", "Round 1", style::kTitle * 0.85f, Vec2(580, 120),
                                     palette::kWhite, Vec4(0.55f, 0.08f, 0.14f, 1.0f), 4.0f);
  // The banner enters and leaves beyond the side edges at every window width,
  // at its own height above the bottom edge (it starts where TitleFrom is).
  const float bannerY = -1920.0f * 0.5f + 240.0f + 70.0f;
  GameObject* from = UiFactory::CreateObject("TitleFrom", g, Vec2(10));
  Place(from, Vec2(-1100, bannerY));
  UiFactory::PinToEdge(from, Vec2(0, 0));
  GameObject* to = UiFactory::CreateObject("TitleTo", g, Vec2(10));
  Place(to, Vec2(1100, bannerY));
  UiFactory::PinToEdge(to, Vec2(1, 0));
  column->Arrange();
  auto* p = g->AddComponentWith<InGamePanel>([&](InGamePanel& i) {
    i.characterProgresses = progress;
    i.btnPause = pause;
    i.txtCurLevel = level;
    i.txtLevel = level;
    i.txtRound = round;
    i.imgTitle = banner;
    i.startPosAnim = from->transform();
    i.endPosAnim = to->transform();
  });
  banner->gameObject()->SetActive(false);
  g->SetActive(false);
  return p;
}

FrameBase* BuildHowToPlay(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("HowToPlayPanel", parent);
  RectTransform::Of(g)->Stretch();
  style::Dim(g, "Back", palette::kDim);
  GameObject* c = style::Card(g, "Card", Vec2(920, 1300));
  Text* title = style::Label(c, "Title", "HOW TO PLAY", style::kTitle, Vec2(840, 130), palette::kInk);
  Place(title->gameObject(), Vec2(0, 540));

  // Two scenes, each a hand, a racer and what happens: hold and run, lift and stop.
  const float rows[2] = {210.0f, -260.0f};
  for (int r = 0; r < 2; ++r) {
    const bool hold = r == 0;
    GameObject* row = UiFactory::CreateObject(hold ? "Hold" : "Release", c, Vec2(840, 420));
    Place(row, Vec2(0, rows[r]));
    UiFactory::CreateImage(row, "Back", "panel_small", Vec2(840, 420),
                           hold ? Vec4(0.86f, 0.97f, 0.88f, 1.0f) : Vec4(0.99f, 0.92f, 0.86f, 1.0f))
        ->raycastTarget(false);
    Hand(row, Vec2(-270, 40), hold);
    Racer(row, Vec2(60, 40), hold);
    if (hold) {
      Shape(row, "Arrow1", "icon_arrow", Vec2(80, 80), Vec2(220, 50), palette::kGo);
      Shape(row, "Arrow2", "icon_arrow", Vec2(80, 80), Vec2(300, 50), palette::kGo);
    } else {
      Shape(row, "Stop", "circle", Vec2(110, 110), Vec2(260, 50), palette::kBanner);
      Shape(row, "StopBar", "white", Vec2(70, 18), Vec2(260, 50), palette::kWhite);
    }
    Text* line = style::Label(row, "Text", hold ? "HOLD to run" : "RELEASE to stop", style::kHeading, Vec2(780, 100),
                              palette::kInk);
    Place(line->gameObject(), Vec2(0, -150));
  }
  Text* tip = style::Label(c, "Tip", "Stop before the traps hit you!", style::kCaption, Vec2(820, 70),
                           palette::kInkSoft, TextAnchor::MiddleCenter, FontStyle::Regular);
  Place(tip->gameObject(), Vec2(0, -520));
  Button* ok = style::TextButton(g, "Close", "GOT IT", style::kButton, palette::kGo);
  Pin(ok->gameObject(), Edge::Bottom, Vec2(0, 150));
  auto* p = g->AddComponentWith<FrameBase>([&](FrameBase& f) { f.btnClose = ok; });
  g->SetActive(false);
  return p;
}

}  // namespace content
