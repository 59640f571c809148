#include "content/HomeScreens.h"

#include <cmath>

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

void Place(GameObject* g, Vec2 anchored) { RectTransform::Of(g)->anchoredPosition(anchored); }

// The logo's idle animation: a slow breathing scale on real time.
class LogoPulse : public Component {
 public:
  LogoPulse() = default;
  LogoPulse(const LogoPulse&) = default;
  void Update() override {
    const float s = 1.0f + 0.04f * std::sin(Time::unscaledTime() * 2.4f);
    transform()->localScale(Vec3(s, s, 1.0f));
  }
  void OnDisable() override { transform()->localScale(Vec3(1.0f)); }
};

// The racers' colours, in the order of the in-game bars: AI 0, AI 1, player.
constexpr Vec4 kRacerColors[3] = {Vec4(1.0f, 0.55f, 0.15f, 1.0f), Vec4(0.75f, 0.35f, 0.9f, 1.0f),
                                  Vec4(0.2f, 0.55f, 1.0f, 1.0f)};

Image* Shape(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 size, Vec2 at, Vec4 color,
             float degrees = 0.0f) {
  Image* img = UiFactory::CreateImage(parent, name, sprite, size, color);
  img->raycastTarget(false);
  Place(img->gameObject(), at);
  if (degrees != 0.0f) img->transform()->localEulerAngles(Vec3(0.0f, 0.0f, degrees));
  return img;
}

// A little racer drawn with discs and pills; `running` leans it and spreads its legs.
void Racer(GameObject* parent, Vec2 at, bool running) {
  GameObject* g = UiFactory::CreateObject(running ? "RacerRunning" : "RacerStanding", parent, Vec2(160, 240));
  Place(g, at);
  const Vec4 body = kRacerColors[2];
  const float lean = running ? -14.0f : 0.0f;
  Shape(g, "LegBack", "pill", Vec2(30, 90), Vec2(running ? 22 : 14, -70), body, running ? -35.0f : 0.0f);
  Shape(g, "LegFront", "pill", Vec2(30, 90), Vec2(running ? -22 : -14, -70), body, running ? 35.0f : 0.0f);
  Shape(g, "Body", "pill", Vec2(84, 120), Vec2(running ? 6 : 0, 10), body, lean);
  Shape(g, "ArmBack", "pill", Vec2(24, 70), Vec2(running ? 40 : 48, 10), body, running ? 50.0f : 8.0f);
  Shape(g, "ArmFront", "pill", Vec2(24, 70), Vec2(running ? -34 : -48, 10), body, running ? -50.0f : -8.0f);
  Shape(g, "Head", "circle", Vec2(74, 74), Vec2(running ? 14 : 0, 100), Vec4(1.0f, 0.85f, 0.7f, 1.0f));
}

// A hand with its pointing finger, pressing (down) or lifted off the pad.
void Hand(GameObject* parent, Vec2 at, bool pressing) {
  GameObject* g = UiFactory::CreateObject(pressing ? "HandHolding" : "HandLifted", parent, Vec2(200, 260));
  Place(g, at);
  const Vec4 skin(1.0f, 0.82f, 0.66f, 1.0f);
  // The touch pad under the finger, lit while pressed.
  Shape(g, "Pad", "panel_small", Vec2(180, 40), Vec2(0, -110), pressing ? palette::kGo : palette::kMuted);
  const float lift = pressing ? 0.0f : 50.0f;
  Shape(g, "Finger", "pill", Vec2(40, 120), Vec2(-10, -40 + lift), skin);
  Shape(g, "Palm", "panel_small", Vec2(120, 120), Vec2(10, 50 + lift), skin);
  Shape(g, "Thumb", "pill", Vec2(34, 80), Vec2(-56, 50 + lift), skin, -40.0f);
  if (pressing)
    Shape(g, "Touch", "ring", Vec2(90, 40), Vec2(-10, -100), palette::kWhite);
  else
    Shape(g, "Up", "icon_arrow", Vec2(60, 60), Vec2(70, -40), palette::kInkSoft, 90.0f);
}

}  // namespace

HomePanel* BuildHome(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("HomePanel", parent);
  RectTransform::Of(g)->Stretch();

  style::CoinLabel coins = style::Coins(g, "Coins");
  Pin(coins.back->gameObject(), Edge::TopLeft, Vec2(style::kMargin, -style::kMargin));
  Button* setting = style::IconButton(g, "Setting", "icon_gear", style::kIconButton, palette::kSky);
  Pin(setting->gameObject(), Edge::TopRight, Vec2(-style::kMargin, -style::kMargin));

  Text* logo = style::Label(g, "Logo", "KORVANTA", style::kDisplay, Vec2(1000, 220), palette::kWhite);
  Pin(logo->gameObject(), Edge::Top, Vec2(0, -300));
  LogoPulse* pulse = logo->gameObject()->AddComponent<LogoPulse>();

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

  Button* play = style::TextButton(g, "Play", "PLAY", style::kButtonBig, palette::kGo);
  Pin(play->gameObject(), Edge::Bottom, Vec2(0, 420));
  const Vec2 small(460, 130);
  Button* shop = style::TextButton(g, "Shop", "SHOP", small, palette::kAccent);
  Pin(shop->gameObject(), Edge::Bottom, Vec2(-245, 250));
  Button* howto = style::TextButton(g, "HowToPlay", "HOW TO PLAY", small, palette::kSky);
  Pin(howto->gameObject(), Edge::Bottom, Vec2(245, 250));
  Button* more = style::TextButton(g, "MoreGames", "MORE GAMES", small, palette::kSky);
  Pin(more->gameObject(), Edge::Bottom, Vec2(-245, 90));
  Button* removeAds = style::TextButton(g, "RemoveAds", "REMOVE ADS", small, palette::kBanner);
  Pin(removeAds->gameObject(), Edge::Bottom, Vec2(245, 90));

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

void BindHowToPlay(HomePanel* home) {
  if (!home || !home->btnHowtoPlay) return;
  // A listener of the layout itself: the home screen's start-up clears only code-added ones.
  home->btnHowtoPlay->onClick.AddPersistentListener(home, &HomePanel::OnButtonHowToPlay);
}

CountDownPanel* BuildCountDown(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("CountDownPanel", parent);
  RectTransform::Of(g)->Stretch();
  // A dark band under the words: white on the course's white road would not read.
  Shape(g, "ReadyBand", "pill", Vec2(820, 150), Vec2(0, 330), Vec4(0.0f, 0.0f, 0.0f, 0.35f));
  Text* ready = style::Label(g, "Ready", "GET READY!", style::kTitle, Vec2(760, 140), palette::kWhite);
  Place(ready->gameObject(), Vec2(0, 330));
  Shape(g, "Disc", "circle", Vec2(400, 400), Vec2(0), Vec4(0.0f, 0.0f, 0.0f, 0.3f));
  Image* ring = UiFactory::CreateImage(g, "Ring", "ring", Vec2(400, 400), palette::kAccent);
  ring->type(Image::Type::Filled);
  ring->fillMethod(Image::FillMethod::Radial360);
  ring->raycastTarget(false);
  Text* digit = style::Label(g, "Count", "3", style::kDisplay * 1.4f, Vec2(360, 300), palette::kWhite);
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
  Button* pause = style::IconButton(g, "Pause", "icon_pause", style::kIconButton, palette::kSky);
  Pin(pause->gameObject(), Edge::TopLeft, Vec2(style::kMargin, -style::kMargin));
  Image* levelBack = UiFactory::CreateImage(g, "LevelBack", "pill", Vec2(420, 110), Vec4(0.0f, 0.0f, 0.0f, 0.35f));
  Pin(levelBack->gameObject(), Edge::Top, Vec2(0, -60));
  Text* level = style::Label(levelBack->gameObject(), "Level", "Level 1", style::kBody, Vec2(380, 90), palette::kWhite);

  // The racers' bars, top to bottom: AI racer 0, AI racer 1, the player; a dot of the racer's colour leads each.
  GameObject* bars = UiFactory::CreateObject("Progress", g, Vec2(CharacterProgress::maxSize + 80, 140));
  Pin(bars, Edge::Top, Vec2(0, -200));
  std::vector<Ref<CharacterProgress>> progress;
  for (int b = 0; b < 3; ++b) {
    const float y = 45.0f - 45.0f * b;
    Image* back = UiFactory::CreateImage(bars, "Progress" + std::to_string(b), "pill",
                                         Vec2(CharacterProgress::maxSize, 28), Vec4(0, 0, 0, 0.35f));
    back->raycastTarget(false);
    Place(back->gameObject(), Vec2(0, y));
    // The dot belongs to its bar, so a racer left out of the race takes both away.
    Shape(back->gameObject(), "Dot", "circle", Vec2(34, 34), Vec2(-CharacterProgress::maxSize / 2 - 34, 0),
          kRacerColors[b]);
    Image* fill = UiFactory::CreateImage(back->gameObject(), "Fill", "pill", Vec2(0, 0), kRacerColors[b]);
    fill->raycastTarget(false);
    RectTransform* fr = RectTransform::Of(fill->gameObject());
    fr->pivot(Vec2(0.0f, 0.5f));
    fr->SetLayout(Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f), Vec2(0.0f), Vec2(0.0f, 1.0f));
    progress.emplace_back(
        back->gameObject()->AddComponentWith<CharacterProgress>([&](CharacterProgress& c) { c.imgProgess = fr; }));
  }

  Image* banner = UiFactory::CreateImage(g, "Title", "pill", Vec2(720, 170), palette::kBanner);
  banner->raycastTarget(false);
  Place(banner->gameObject(), Vec2(0, 300));
  Text* round = style::Label(banner->gameObject(), "Round", "Round 1", style::kTitle, Vec2(660, 150), palette::kWhite);
  // The banner enters and leaves beyond the side edges at every window width.
  GameObject* from = UiFactory::CreateObject("TitleFrom", g, Vec2(10));
  Place(from, Vec2(-1100, 300));
  UiFactory::PinToEdge(from, Vec2(0, 0.5f));
  GameObject* to = UiFactory::CreateObject("TitleTo", g, Vec2(10));
  Place(to, Vec2(1100, 300));
  UiFactory::PinToEdge(to, Vec2(1, 0.5f));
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
  UiFactory::CreatePanel(g, "Back", palette::kDim)->rectTransform()->Stretch(-20, -20, -20, -20);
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
