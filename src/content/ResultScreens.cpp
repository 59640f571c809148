#include "content/ResultScreens.h"

#include "content/Palette.h"
#include "content/UiStyle.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/CoinText.h"
#include "game/GameDefine.h"
#include "ui/ResultPanels.h"

using namespace engine;

namespace content {

namespace {

using style::Edge;
using style::Pin;

constexpr Vec4 kBoardCard{0.09f, 0.13f, 0.28f, 0.9f};
constexpr Vec4 kRowBack{1.0f, 1.0f, 1.0f, 0.08f};

// Names vary in length: the longest (15 wide letters) shrinks to fit its
// line rather than wrap or run out of the row.
Text* OneLine(Text* t) {
  t->wordWrap(false);
  t->overflow(TextOverflow::Shrink);
  t->minFontSize(style::kCaption * 0.6f);
  return t;
}

GameObject* Screen(GameObject* parent, const std::string& name, const std::string& title, Vec4 titleColour) {
  GameObject* g = UiFactory::CreateObject(name, parent);
  RectTransform::Of(g)->Stretch();
  UiFactory::CreatePanel(g, "Back", palette::kDim)->raycastTarget(true);
  Text* t = OneLine(style::Label(g, "Title", title, style::kDisplay * 0.75f, Vec2(1000, 170), titleColour));
  Pin(t->gameObject(), Edge::Top, Vec2(0, -260));
  return g;
}

// The coin total where the home screen has it.
Text* CoinTotal(GameObject* parent) {
  style::CoinLabel c = style::Coins(parent, "Coins");
  Pin(c.back->gameObject(), Edge::TopLeft, Vec2(style::kMargin, -style::kMargin));
  return c.value;
}

// The ranking board: a card of three rows. A row is its ring (the row's own
// image), the racer's colour inside it and the label "1. Name".
std::vector<Ref<GameObject>> Board(GameObject* parent) {
  GameObject* card = style::Card(parent, "Board", Vec2(920, 520), kBoardCard);
  Pin(card, Edge::Center, Vec2(0, 140));
  std::vector<Ref<GameObject>> rows;
  for (int i = 0; i < 3; ++i) {
    const float y = 160.0f - 160.0f * float(i);
    const Vec4 layout = i == 0 ? palette::kAccent : palette::kWhite;
    Image* ring = UiFactory::CreateImage(card, "Row" + std::to_string(i + 1), "ring", Vec2(104, 104), layout);
    GameObject* row = ring->gameObject();
    RectTransform::Of(row)->anchoredPosition(Vec2(-350, y));
    // The plate belongs to its row, so a board of two hides the third plate
    // with its row; first of the row's children, under the dot and the name.
    Image* plate = UiFactory::CreateImage(row, "Plate", "pill", Vec2(860, 136), kRowBack);
    plate->raycastTarget(false);
    RectTransform::Of(plate->gameObject())->anchoredPosition(Vec2(350, 0));
    Image* dot = UiFactory::CreateImage(row, "Colour", "circle", Vec2(70, 70), palette::kMuted);
    dot->raycastTarget(false);
    Text* label = OneLine(style::Label(row, "Name", "", style::kBody, Vec2(660, 110), layout, TextAnchor::MiddleLeft));
    RectTransform::Of(label->gameObject())->anchoredPosition(Vec2(52 + 30 + 330, 0));
    rows.emplace_back(row);
  }
  return rows;
}

// The reward video: its icon left of the amount.
Button* VideoButton(GameObject* parent, const std::string& label, Vec2 size, Vec4 colour, float fromBottom) {
  Button* b = style::TextButton(parent, "Video", label, size, colour);
  Pin(b->gameObject(), Edge::Bottom, Vec2(0, fromBottom));
  Image* icon = UiFactory::CreateImage(b->gameObject(), "Icon", "icon_video", Vec2(96, 96));
  icon->raycastTarget(false);
  Pin(icon->gameObject(), Edge::Left, Vec2(50, 0));
  if (Transform* l = b->transform()->Find("Label")) RectTransform::Of(l->gameObject())->Stretch(160, 0, 40, 0);
  return b;
}

Button* MainButton(GameObject* parent, const std::string& name, const std::string& label, Vec4 colour,
                   float fromBottom) {
  Button* b = style::TextButton(parent, name, label, style::kButtonBig, colour);
  Pin(b->gameObject(), Edge::Bottom, Vec2(0, fromBottom));
  return b;
}

// A finishing-board screen: its banner, the coin total, the board, the
// reward video for `bonus` coins and the main button, which goes into the
// panel's `main` field (Next on the win screen, Replay on the loss screen).
template <class Panel>
Panel* BoardScreen(GameObject* parent, const std::string& name, const std::string& title, Vec4 titleColour, int bonus,
                   engine::Ref<Button> Panel::*main, const std::string& button, const std::string& label,
                   Vec4 buttonColour) {
  GameObject* g = Screen(parent, name, title, titleColour);
  Text* coins = CoinTotal(g);
  auto rows = Board(g);
  Button* video = VideoButton(g, "+" + CoinText(bonus) + " <sprite=0>", Vec2(620, 170), palette::kAccent, 430);
  Button* lead = MainButton(g, button, label, buttonColour, 180);
  auto* p = g->AddComponentWith<Panel>([&](Panel& panel) {
    panel.listWinner = rows;
    panel.*main = lead;
    panel.btnVideo = video;
    panel.txtCoins = coins;
  });
  g->SetActive(false);
  return p;
}

WinPanel* BuildWin(GameObject* parent) {
  return BoardScreen(parent, "WinPanel", "YOU QUALIFIED!", palette::kAccent, GameDefine::coinsBonusWin,
                     &WinPanel::btnNext, "Next", "NEXT", palette::kGo);
}

LossPanel* BuildLoss(GameObject* parent) {
  return BoardScreen(parent, "LossPanel", "ELIMINATED", palette::kBanner, GameDefine::coinsBonusLoss,
                     &LossPanel::btnReplay, "Replay", "REPLAY", palette::kSky);
}

LevelBonusPanel* BuildBonus(GameObject* parent) {
  GameObject* g = Screen(parent, "LevelBonusPanel", "LEVEL BONUS", palette::kAccent);
  Text* coins = CoinTotal(g);
  GameObject* card = style::Card(g, "Earned", Vec2(820, 420), kBoardCard);
  Pin(card, Edge::Center, Vec2(0, 140));
  Text* caption = style::Label(card, "Caption", "You collected", style::kBody, Vec2(760, 100), palette::kWhite,
                               TextAnchor::MiddleCenter, FontStyle::Regular);
  RectTransform::Of(caption->gameObject())->anchoredPosition(Vec2(0, 110));
  Text* earned = OneLine(style::Label(card, "Amount", "", style::kDisplay * 0.85f, Vec2(760, 200), palette::kAccent));
  RectTransform::Of(earned->gameObject())->anchoredPosition(Vec2(0, -50));
  Button* again = VideoButton(g, "PLAY AGAIN", Vec2(720, 180), palette::kGo, 400);
  again->gameObject()->name("PlayAgain");
  Button* noThanks = style::TextButton(g, "NoThanks", "No thanks", style::kButton, palette::kMuted);
  Pin(noThanks->gameObject(), Edge::Bottom, Vec2(0, 200));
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
