#include "content/ResultScreens.h"

#include <algorithm>
#include <vector>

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
// White at 8% opacity, so a plate only lightens the card behind it.
constexpr Vec4 kRowBack{1.0f, 1.0f, 1.0f, 0.08f};

// Names vary in length: the longest (15 wide letters) shrinks to fit its
// line rather than wrap or run out of the row.
Text* OneLine(Text* t) {
  t->wordWrap(false);
  t->overflow(TextOverflow::Shrink);
  // The floor comes from the caption size, not the label's own, so a large title and a small name
  // may shrink to the same limit.
  t->minFontSize(style::kCaption * 0.6f);
  return t;
}

GameObject* Screen(GameObject* parent, const std::string& name, const std::string& title, Vec4 titleColour) {
  GameObject* g = UiFactory::CreateObject(name, parent);
  RectTransform::Of(g)->Stretch();
  // Lighter than the other screens' dim: the winner dances behind it.
  style::Dim(g, "Back", Vec4(palette::kDim.x, palette::kDim.y, palette::kDim.z, 0.4f));
  // A margin either side at every width; the edged letters read over the
  // winner's dance and the course behind the dim layer.
  Text* t = style::OutlinedLabel(g, "Title", title, style::kDisplay * 0.72f, Vec2(920, 150), titleColour);
  OneLine(t);
  for (int i = 0; i < t->transform()->parent()->childCount(); ++i)
    if (auto* copy = t->transform()->parent()->GetChild(i)->gameObject()->GetComponent<Text>()) OneLine(copy);
  Pin(t->transform()->parent()->gameObject(), Edge::Top, Vec2(0, -190));
  return g;
}

// The coin total where the home screen has it.
Text* CoinTotal(GameObject* parent) {
  style::CoinLabel c = style::Coins(parent, "Coins");
  Pin(c.back->gameObject(), Edge::TopLeft, Vec2(style::kMargin, -style::kMargin));
  // Only the number is returned, since the backing needs no further change once pinned.
  return c.value;
}

constexpr float kRowStep = 124.0f, kBoardPad = 22.0f;

// Fits the board's card to the rows shown, top down from the card's top
// edge: a board of two is a card of two rows, not three with a hole.
class BoardFit : public Component {
 public:
  BoardFit() = default;
  BoardFit(const BoardFit&) = default;
  std::vector<Ref<GameObject>> rows;
  void LateUpdate() override {
    RectTransform* card = RectTransform::Of(gameObject());
    int shown = 0;
    for (auto& r : rows)
      if (r && r->activeSelf()) {
        const Vec2 at(-350.0f, -kBoardPad - kRowStep * (float(shown) + 0.5f));
        if (RectTransform::Of(r.get())->anchoredPosition() != at) RectTransform::Of(r.get())->anchoredPosition(at);
        ++shown;
      }
    const float height = 2.0f * kBoardPad + kRowStep * float(std::max(shown, 1));
    if (card->sizeDelta().y != height) card->sizeDelta(Vec2(card->sizeDelta().x, height));
  }
  void VisitRefs(RefVisitor& v) override { v(rows); }
};

// The ranking board: a card of up to three rows under the title, clear of
// the middle of the screen where the winner dances. A row is its ring (the
// row's own image), the racer's colour inside it and the label "1. Name".
std::vector<Ref<GameObject>> Board(GameObject* parent) {
  GameObject* card = style::Card(parent, "Board", Vec2(920, 2 * kBoardPad + 3 * kRowStep), kBoardCard);
  Pin(card, Edge::Top, Vec2(0, -370));
  std::vector<Ref<GameObject>> rows;
  for (int i = 0; i < 3; ++i) {
    const Vec4 layout = i == 0 ? palette::kAccent : palette::kWhite;
    Image* ring = UiFactory::CreateImage(card, "Row" + std::to_string(i + 1), "ring", Vec2(92, 92), layout);
    GameObject* row = ring->gameObject();
    // Rows hang from the card's top edge (BoardFit places them).
    RectTransform* rr = RectTransform::Of(row);
    rr->SetAnchors(Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f));
    rr->anchoredPosition(Vec2(-350, -kBoardPad - kRowStep * (float(i) + 0.5f)));
    // The plate belongs to its row, so a board of two hides the third plate
    // with its row; first of the row's children, under the dot and the name.
    Image* plate = UiFactory::CreateImage(row, "Plate", "pill", Vec2(860, 110), kRowBack);
    plate->raycastTarget(false);
    RectTransform::Of(plate->gameObject())->anchoredPosition(Vec2(350, 0));
    Image* dot = UiFactory::CreateImage(row, "Colour", "circle", Vec2(62, 62), palette::kMuted);
    dot->raycastTarget(false);
    Text* label = OneLine(style::Label(row, "Name", "", style::kBody, Vec2(660, 96), layout, TextAnchor::MiddleLeft));
    RectTransform::Of(label->gameObject())->anchoredPosition(Vec2(52 + 30 + 330, 0));
    rows.emplace_back(row);
  }
  card->AddComponentWith<BoardFit>([&](BoardFit& f) { f.rows = rows; });
  return rows;
}

// The reward video: its icon left of the amount.
Button* VideoButton(GameObject* parent, const std::string& label, Vec2 size, Vec4 colour, float fromBottom) {
  Button* b = style::TextButton(parent, "Video", label, size, colour);
  Pin(b->gameObject(), Edge::Bottom, Vec2(0, fromBottom));
  Image* icon = UiFactory::CreateImage(b->gameObject(), "Icon", "icon_video", Vec2(96, 96));
  // The icon ignores raycasts, so a tap on it still reaches the button.
  icon->raycastTarget(false);
  Pin(icon->gameObject(), Edge::Left, Vec2(50, 0));
  // The larger inset of 160 keeps the text clear of the icon; the label is looked up by name, and
  // without one this step is skipped.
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
                   Vec4 buttonColour, Vec4 firstColour) {
  GameObject* g = Screen(parent, name, title, titleColour);
  Text* coins = CoinTotal(g);
  auto rows = Board(g);
  Button* video = VideoButton(g, "+" + CoinText(bonus) + " <sprite=0>", Vec2(620, 170), palette::kAccent, 430);
  Button* lead = MainButton(g, button, label, buttonColour, 180);
  auto* p = g->AddComponentWith<Panel>([&](Panel& panel) {
    panel.listWinner = rows;
    panel.colFirst = firstColour;
    panel.colPlayer = style::kHighlight;
    panel.colPlate = kRowBack;
    panel.colPlayerPlate = Vec4(1.0f, 0.84f, 0.2f, 0.28f);
    panel.*main = lead;
    panel.btnVideo = video;
    panel.txtCoins = coins;
  });
  g->SetActive(false);
  return p;
}

WinPanel* BuildWin(GameObject* parent) {
  return BoardScreen(parent, "WinPanel", "YOU QUALIFIED!", palette::kAccent, GameDefine::coinsBonusWin,
                     &WinPanel::btnNext, "Next", "NEXT", palette::kGo, palette::kAccent);
}

LossPanel* BuildLoss(GameObject* parent) {
  return BoardScreen(parent, "LossPanel", "ELIMINATED", palette::kBanner, GameDefine::coinsBonusLoss,
                     &LossPanel::btnReplay, "Replay", "REPLAY", palette::kSky, palette::kWhite);
}

LevelBonusPanel* BuildBonus(GameObject* parent) {
  GameObject* g = Screen(parent, "LevelBonusPanel", "LEVEL BONUS", palette::kAccent);
  Text* coins = CoinTotal(g);
  GameObject* card = style::Card(g, "Earned", Vec2(820, 420), kBoardCard);
  Pin(card, Edge::Top, Vec2(0, -370));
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
  // The order must match the fields of ResultScreens; braces also evaluate left to right, so the
  // win screen is created first.
  return {BuildWin(parent), BuildLoss(parent), BuildBonus(parent)};
}

}  // namespace content
