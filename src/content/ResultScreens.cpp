#include "content/ResultScreens.h"

#include "content/Palette.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/GameDefine.h"
#include "ui/ResultPanels.h"

using namespace engine;

namespace content {

namespace {

// Reference canvas 1080 x 1920. Vertical positions count from the edge the
// element anchors to, so a taller window adds room between, never cuts.
enum class Edge { Top, Middle, Bottom };

void Anchor(GameObject* g, Edge edge, Vec2 offset) {
  RectTransform* rt = RectTransform::Of(g);
  const float y = edge == Edge::Top ? 1.0f : edge == Edge::Bottom ? 0.0f : 0.5f;
  rt->SetAnchors(Vec2(0.5f, y), Vec2(0.5f, y));
  rt->anchoredPosition(offset);
}

constexpr Vec4 kBoardCard{0.09f, 0.13f, 0.28f, 0.88f};
constexpr Vec4 kRowBack{1.0f, 1.0f, 1.0f, 0.08f};
// The type scale of the result screens.
constexpr float kTitleSize = 110.0f;
constexpr float kRowSize = 56.0f;
constexpr float kButtonSize = 64.0f;


// Names and totals vary in length: the longest (15 wide letters, seven
// digits) shrink to fit their box rather than run out of it.
Text* Fitting(Text* t) {
  t->wordWrap(false);
  t->overflow(TextOverflow::Shrink);
  t->minFontSize(28.0f);
  return t;
}

GameObject* Screen(GameObject* parent, const std::string& name, const std::string& title, Vec4 titleColour) {
  GameObject* g = UiFactory::CreateObject(name, parent);
  RectTransform::Of(g)->Stretch();
  UiFactory::CreatePanel(g, "Back", palette::kDim)->raycastTarget(true);
  Text* t = Fitting(UiFactory::CreateText(g, "Title", title, kTitleSize, Vec2(1000, 170), TextAnchor::MiddleCenter, titleColour));
  Anchor(t->gameObject(), Edge::Top, Vec2(0, -400));
  return g;
}

// The coin total at the top right, as on the home screen: icon and a label
// wide enough for seven digits.
Text* CoinTotal(GameObject* parent) {
  Image* back = UiFactory::CreateImage(parent, "Coins", "pill", Vec2(420, 110), Vec4(0, 0, 0, 0.35f));
  Anchor(back->gameObject(), Edge::Top, Vec2(270, -100));
  Image* icon = UiFactory::CreateImage(back->gameObject(), "Icon", "icon_coin", Vec2(90, 90));
  RectTransform::Of(icon->gameObject())->anchoredPosition(Vec2(-150, 0));
  Text* value = Fitting(UiFactory::CreateText(back->gameObject(), "Value", "0", kRowSize, Vec2(290, 100),
                                              TextAnchor::MiddleCenter, palette::kWhite));
  RectTransform::Of(value->gameObject())->anchoredPosition(Vec2(45, 0));
  return value;
}

// The ranking board: a card of three rows. A row is its ring (the row's own
// image), the racer's colour inside it and the label "1. Name".
std::vector<Ref<GameObject>> Board(GameObject* parent) {
  GameObject* card = UiFactory::CreateObject("Board", parent, Vec2(920, 520));
  Anchor(card, Edge::Middle, Vec2(0, 140));
  UiFactory::CreatePanel(card, "Back", kBoardCard);
  std::vector<Ref<GameObject>> rows;
  for (int i = 0; i < 3; ++i) {
    const float y = 160.0f - 160.0f * float(i);
    Image* plate = UiFactory::CreateImage(card, "Plate" + std::to_string(i + 1), "pill", Vec2(860, 136), kRowBack);
    RectTransform::Of(plate->gameObject())->anchoredPosition(Vec2(0, y));
    const Vec4 layout = i == 0 ? palette::kAccent : palette::kWhite;
    Image* ring = UiFactory::CreateImage(card, "Row" + std::to_string(i + 1), "ring", Vec2(104, 104), layout);
    GameObject* row = ring->gameObject();
    RectTransform::Of(row)->anchoredPosition(Vec2(-350, y));
    Image* dot = UiFactory::CreateImage(row, "Colour", "circle", Vec2(70, 70), palette::kMuted);
    dot->raycastTarget(false);
    Text* label = Fitting(UiFactory::CreateText(row, "Name", "", kRowSize, Vec2(660, 110), TextAnchor::MiddleLeft, layout));
    RectTransform::Of(label->gameObject())->anchoredPosition(Vec2(52 + 30 + 330, 0));
    rows.emplace_back(row);
  }
  return rows;
}

Button* VideoButton(GameObject* parent, int coins, float fromBottom) {
  Button* b = UiFactory::CreateButton(parent, "Video", "+" + std::to_string(coins) + " <sprite=0>", Vec2(620, 160),
                                      palette::kAccent);
  Anchor(b->gameObject(), Edge::Bottom, Vec2(0, fromBottom));
  Image* icon = UiFactory::CreateImage(b->gameObject(), "Icon", "icon_video", Vec2(96, 96));
  icon->raycastTarget(false);
  RectTransform::Of(icon->gameObject())->anchoredPosition(Vec2(-220, 0));
  if (auto* t = b->gameObject()->GetComponentInChildren<Text>(true)) t->fontSize(kButtonSize);
  return b;
}

Button* MainButton(GameObject* parent, const std::string& name, const std::string& label, Vec4 colour, float fromBottom) {
  Button* b = UiFactory::CreateButton(parent, name, label, Vec2(560, 180), colour);
  Anchor(b->gameObject(), Edge::Bottom, Vec2(0, fromBottom));
  if (auto* t = b->gameObject()->GetComponentInChildren<Text>(true)) t->fontSize(kButtonSize + 8);
  return b;
}

WinPanel* BuildWin(GameObject* parent) {
  GameObject* g = Screen(parent, "WinPanel", "YOU QUALIFIED!", palette::kAccent);
  Text* coins = CoinTotal(g);
  auto rows = Board(g);
  Button* video = VideoButton(g, GameDefine::coinsBonusWin, 480);
  Button* next = MainButton(g, "Next", "NEXT", palette::kGo, 230);
  auto* p = g->AddComponentWith<WinPanel>([&](WinPanel& w) {
    w.listWinner = rows;
    w.btnNext = next;
    w.btnVideo = video;
    w.txtCoins = coins;
  });
  g->SetActive(false);
  return p;
}

LossPanel* BuildLoss(GameObject* parent) {
  GameObject* g = Screen(parent, "LossPanel", "ELIMINATED", palette::kBanner);
  Text* coins = CoinTotal(g);
  auto rows = Board(g);
  Button* video = VideoButton(g, GameDefine::coinsBonusLoss, 480);
  Button* replay = MainButton(g, "Replay", "REPLAY", palette::kSky, 230);
  auto* p = g->AddComponentWith<LossPanel>([&](LossPanel& l) {
    l.listWinner = rows;
    l.btnReplay = replay;
    l.btnVideo = video;
    l.txtCoins = coins;
  });
  g->SetActive(false);
  return p;
}

LevelBonusPanel* BuildBonus(GameObject* parent) {
  GameObject* g = Screen(parent, "LevelBonusPanel", "LEVEL BONUS", palette::kAccent);
  Text* coins = CoinTotal(g);
  GameObject* card = UiFactory::CreateObject("Earned", g, Vec2(820, 420));
  Anchor(card, Edge::Middle, Vec2(0, 140));
  UiFactory::CreatePanel(card, "Back", kBoardCard);
  Text* caption = UiFactory::CreateText(card, "Caption", "You collected", kRowSize, Vec2(760, 100), TextAnchor::MiddleCenter,
                                        palette::kWhite, FontStyle::Regular);
  RectTransform::Of(caption->gameObject())->anchoredPosition(Vec2(0, 110));
  Text* earned = Fitting(UiFactory::CreateText(card, "Amount", "", 130, Vec2(760, 200), TextAnchor::MiddleCenter, palette::kAccent));
  RectTransform::Of(earned->gameObject())->anchoredPosition(Vec2(0, -50));
  Button* again = UiFactory::CreateButton(g, "PlayAgain", "PLAY AGAIN", Vec2(720, 180), palette::kGo);
  Anchor(again->gameObject(), Edge::Bottom, Vec2(0, 430));
  if (auto* t = again->gameObject()->GetComponentInChildren<Text>(true)) {
    t->fontSize(kButtonSize);
    RectTransform::Of(t->gameObject())->Stretch(150, 0, 30, 0);
  }
  Image* icon = UiFactory::CreateImage(again->gameObject(), "Icon", "icon_video", Vec2(96, 96));
  icon->raycastTarget(false);
  RectTransform::Of(icon->gameObject())->anchoredPosition(Vec2(-260, 0));
  Button* noThanks = UiFactory::CreateButton(g, "NoThanks", "No thanks", Vec2(420, 120), palette::kMuted);
  Anchor(noThanks->gameObject(), Edge::Bottom, Vec2(0, 230));
  if (auto* t = noThanks->gameObject()->GetComponentInChildren<Text>(true)) t->fontSize(kRowSize);
  auto* p = g->AddComponentWith<LevelBonusPanel>([&](LevelBonusPanel& b) {
    b.txtCoinEarn = earned;
    b.btnPlayAgain = again;
    b.btnNothank = noThanks;
    b.txtCoins = coins;
  });
  g->SetActive(false);
  return p;
}

}  // namespace

ResultScreens BuildResultScreens(GameObject* parent) {
  return {BuildWin(parent), BuildLoss(parent), BuildBonus(parent)};
}

}  // namespace content
