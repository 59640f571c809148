// Layout of the daily-reward window: a card over a dimmed screen with a
// title, the days in a scroll list (each: "Day n", the reward's picture and
// amount, a check once claimed), the time left, Claim and the close buttons;
// and the reward popup on a canvas of its own above it.
#include "content/DailyRewardWindow.h"

#include "content/Palette.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFactory.h"
#include "services/DailyReward.h"
#include "services/DailyRewardsWindow.h"

using namespace engine;

namespace content {

namespace {

// Builds the window and its popup as one inactive tree and gives a DailyRewardsWindow pointers to
// the parts it works with. Both canvases hang under the same root, with sorting orders 20 and 22
// so that the popup lies on top. BuildCell makes the day rows, and the scroll content's height
// comes from the same constants as their positions. No click listeners are added here; the buttons
// are only handed over.
constexpr int kDays = 7;
// Row height and gap feed both the row positions and the content height, so a change here keeps
// the two in step.
constexpr float kRowHeight = 150.0f;
constexpr float kRowGap = 18.0f;

// Changes the position only; anchors and size stay as the factory or an earlier call set them.
void Place(GameObject* g, Vec2 anchored) { RectTransform::Of(g)->anchoredPosition(anchored); }

// Stretches over the parent, so the window and the popup each cover the same area as the root. The
// canvas with the higher `order` is drawn on top.
Canvas* NestedCanvas(GameObject* parent, const std::string& name, int order) {
  GameObject* g = UiFactory::CreateObject(name, parent);
  RectTransform::Of(g)->Stretch();
  return g->AddComponentWith<Canvas>([&](Canvas& c) { c.sortingOrder(order); });
}

// Creates one row and returns pointers to the parts that change later. `index` counts from 0 while
// the label and object name count from 1. The amount starts empty, and the coin is only the
// starting picture.
DailyRewardCell BuildCell(GameObject* content, int index) {
  DailyRewardCell cell;
  Image* back = UiFactory::CreateImage(content, "Day" + std::to_string(index + 1), "panel_small", Vec2(820, kRowHeight),
                                       palette::kCard);
  back->type(Image::Type::Sliced);
  // Rows hang from the content's top edge, so their offsets are negative and point to row centres.
  // Row 0 sits at -(18 + 0 + 75) = -93 and row 1 at -(18 + 168 + 75) = -261, which leaves 18
  // between them.
  RectTransform::Of(back->gameObject())
      ->SetLayout(Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f),
                  Vec2(0.0f, -(kRowGap + index * (kRowHeight + kRowGap) + kRowHeight / 2)), Vec2(820, kRowHeight));
  GameObject* g = back->gameObject();
  Text* day = UiFactory::CreateText(g, "Day", "Day " + std::to_string(index + 1), 56, Vec2(280, 100),
                                    TextAnchor::MiddleLeft, palette::kInk);
  Place(day->gameObject(), Vec2(-190, 0));
  Image* icon = UiFactory::CreateImage(g, "Icon", "icon_coin", Vec2(100, 100));
  Place(icon->gameObject(), Vec2(90, 0));
  Text* amount = UiFactory::CreateText(g, "Amount", "", 56, Vec2(220, 100), TextAnchor::MiddleLeft, palette::kInk);
  Place(amount->gameObject(), Vec2(270, 0));
  Image* check = UiFactory::CreateImage(g, "Claimed", "icon_check", Vec2(64, 64), palette::kGo);
  Place(check->gameObject(), Vec2(-368, 0));
  check->gameObject()->SetActive(false);
  cell.background = back;
  cell.textDay = day;
  cell.textReward = amount;
  cell.imageReward = icon;
  cell.imageClaimed = check;
  return cell;
}

}  // namespace

DailyRewardsWindow* BuildDailyReward(GameObject* parent) {
  GameObject* root = UiFactory::CreateObject("DailyReward", parent);
  RectTransform::Of(root)->Stretch();
  DailyRewards* calendar = root->AddComponent<DailyRewards>();

  // The window.
  Canvas* windowCanvas = NestedCanvas(root, "Window", 20);
  GameObject* window = windowCanvas->gameObject();
  Image* dim = UiFactory::CreateImage(window, "Dim", "", Vec2(0), palette::kDim);
  RectTransform::Of(dim->gameObject())->Stretch();
  GameObject* card = UiFactory::CreateObject("Card", window, Vec2(960, 1480));
  UiFactory::CreatePanel(card, "Back", palette::kSky);
  Text* title = UiFactory::CreateText(card, "Title", "DAILY REWARDS", 80, Vec2(760, 140), TextAnchor::MiddleCenter,
                                      palette::kWhite);
  Place(title->gameObject(), Vec2(-30, 620));
  Button* closeWindow =
      UiFactory::CreateIconButton(card, "CloseWindow", "icon_close", Vec2(120, 120), palette::kBanner);
  // The 120 wide button spans x 370 to 490 on a card whose edge is at 480, so it overhangs the
  // corner slightly. The title is shifted left by 30 and ends at x 350, clear of it.
  Place(closeWindow->gameObject(), Vec2(430, 690));

  ScrollRect* scroll = UiFactory::CreateScrollView(card, "Days", Vec2(880, 900));
  Place(scroll->gameObject(), Vec2(0, 60));
  scroll->horizontal(false);
  scroll->vertical(true);
  // Clamped stops the list dead at its ends instead of letting it spring past them.
  scroll->movementType(ScrollRect::MovementType::Clamped);
  RectTransform* content = scroll->content();
  // One gap on top plus seven rows with a gap each: 18 + 7 * 168 = 1194. The last row ends at
  // 1176, so 18 stays free below it. The view is 900 high, which leaves 294 to scroll.
  content->sizeDelta(Vec2(0.0f, kRowGap + kDays * (kRowHeight + kRowGap)));
  std::vector<DailyRewardCell> cells;
  cells.reserve(kDays);
  for (int i = 0; i < kDays; ++i) cells.push_back(BuildCell(content->gameObject(), i));

  Text* timeLeft = UiFactory::CreateText(card, "TimeLeft", "", 52, Vec2(880, 90), TextAnchor::MiddleCenter,
                                         palette::kWhite, FontStyle::Regular);
  Place(timeLeft->gameObject(), Vec2(0, -460));
  Button* claim = UiFactory::CreateButton(card, "Claim", "CLAIM", Vec2(480, 160), palette::kGo);
  Place(claim->gameObject(), Vec2(0, -610));
  Button* close = UiFactory::CreateButton(card, "Close", "CLOSE", Vec2(300, 130), palette::kMuted);
  Place(close->gameObject(), Vec2(300, -610));

  // The popup after a claim.
  Canvas* popupCanvas = NestedCanvas(root, "RewardPopup", 22);
  GameObject* popup = popupCanvas->gameObject();
  Image* popupDim = UiFactory::CreateImage(popup, "Dim", "", Vec2(0), palette::kDim);
  RectTransform::Of(popupDim->gameObject())->Stretch();
  GameObject* popupCard = UiFactory::CreateObject("Card", popup, Vec2(820, 760));
  UiFactory::CreatePanel(popupCard, "Back", palette::kCard);
  Image* picture = UiFactory::CreateImage(popupCard, "Picture", "icon_coin", Vec2(260, 260));
  Place(picture->gameObject(), Vec2(0, 150));
  Text* gotText =
      UiFactory::CreateText(popupCard, "Text", "", 64, Vec2(760, 140), TextAnchor::MiddleCenter, palette::kInk);
  Place(gotText->gameObject(), Vec2(0, -60));
  Button* ok = UiFactory::CreateButton(popupCard, "Ok", "OK", Vec2(360, 140), palette::kGo);
  Place(ok->gameObject(), Vec2(0, -260));

  // Frames the window's reward art; never the main camera, which is the race camera tagged "MainCamera".
  GameObject* camObject = GameObject::Create("RewardCamera", root);
  // The camera is a child of the root, so it goes on and off together with the window.
  Camera* cam = camObject->AddComponentWith<Camera>([](Camera& c) { c.backgroundColor(palette::kSky); });

  // The callback reads this function's locals by reference, so it is valid only during this call.
  // `canvas` and `panelReward` receive the GameObjects of the two canvases, not their Canvas
  // components.
  DailyRewardsWindow* w = root->AddComponentWith<DailyRewardsWindow>([&](DailyRewardsWindow& win) {
    win.dailyRewards = calendar;
    win.canvas = window;
    win.panelReward = popup;
    win.imageReward = picture;
    win.textReward = gotText;
    win.buttonClaim = claim;
    win.buttonCloseReward = ok;
    win.buttonClose = close;
    win.buttonCloseWindow = closeWindow;
    win.textTimeLeft = timeLeft;
    win.scrollRect = scroll;
    win.cells = cells;
    win.camReward = cam;
  });
  // Done last, once the tree is complete and wired. Only the root is switched off; the popup's own
  // active flag is not touched here.
  root->SetActive(false);
  return w;
}

}  // namespace content
