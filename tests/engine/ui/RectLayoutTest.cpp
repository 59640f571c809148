// Rect layout: anchors, pivots, offsets, adopting Transform moves, and the
// layout groups and fitter.
#include <glm/gtc/epsilon.hpp>

#include "UiFixture.h"
#include "engine/ui/Layout.h"

using namespace engine;
using namespace engine::uitest;

namespace {

// Compares the two rects field by field to within 0.001 canvas units. Position and size are
// checked by separate non-fatal expectations, so one bad layout reports each field that is off,
// tagged with `why`.
void ExpectRect(const Rect& got, const Rect& want, const char* why) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << why;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << why;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << why;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << why;
}

// The rows below fill this struct by position, so the order of its members matters. canvasRect is
// the expected result as x, y, width, height, with the origin at the canvas's bottom-left corner
// and y pointing up.
struct AnchorCase {
  const char* why;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect canvasRect;
};

using RectLayout = UiFixture;

// The expected rects follow one rule: size is the anchor span times the parent size plus
// sizeDelta, and the pivot lands at its point between the anchors plus anchoredPosition. For the
// top band the height is 0 + 200 and the pivot sits at 1920 - 100 = 1820; being at the rect's top,
// it puts the bottom edge at 1620.
TEST_F(RectLayout, AnchorsPivotsAndSizeGiveTheCanvasRect) {
  const AnchorCase cases[] = {
      {"centred in the canvas", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
      {"bottom-left corner, pivot there too", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
      {"top-right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {970, 1850, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {20, 30, 1040, 1860}},
      {"top band, pivot at its top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 200}, {0, 1620, 1080, 200}},
      {"pivot at the corner moves the rect, not the anchor",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {200, 100},
       {540, 960, 200, 100}},
      {"anchors span the lower-right quarter", {0.5f, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {540, 0, 540, 960}},
  };
  for (const auto& c : cases) {
    GameObject* go = UiFactory::CreateObject(c.why, root);
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->pivot(c.pivot);
    rt->sizeDelta(c.sizeDelta);
    rt->anchoredPosition(c.anchoredPosition);
    ExpectRect(rt->canvasRect(), c.canvasRect, c.why);
    // The rect is relative to the pivot, and the pivot is the Transform's position.
    const Rect local = rt->rect();
    // Local x is the distance from the pivot to the left edge: with margins the rect is 1040 wide
    // and its pivot is central, so -520.
    EXPECT_NEAR(local.x, -c.pivot.x * c.canvasRect.width, 1e-3f) << c.why;
    const Vec3 world = go->transform()->position();
    const Vec3 rootWorld = root->transform()->position();
    // Adding 540, half the canvas width, turns an offset from the root's position into a distance
    // from the canvas's left edge. The top-right case gives 970 + 1 * 100 = 1070, which is 10
    // inside the edge. World and canvas units match one to one here.
    EXPECT_NEAR(world.x - rootWorld.x + 540.0f, c.canvasRect.x + c.pivot.x * c.canvasRect.width, 1e-3f) << c.why;
  }
}

TEST_F(RectLayout, OnAnyWindowShapeRectsKeepToTheEdgesTheyAreAnchoredTo) {
  // Both anchors share one point and the pivot is central, so `pos` is the offset of the rect's
  // centre from that anchor and `size` does not vary with the canvas.
  auto make = [&](const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* go = UiFactory::CreateObject(name, root, size);
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->pivot(Vec2(0.5f));
    rt->anchoredPosition(pos);
    return rt;
  };
  RectTransform* panel = UiFactory::CreateObject("Panel", root)->GetComponent<RectTransform>();
  panel->Stretch();
  RectTransform* topRight = make("TopRight", {1, 1}, {-100, -100}, {100, 100});
  RectTransform* middle = make("Middle", {0.5f, 0.5f}, {0, 0}, {100, 100});
  // Placed from the centre for 1080 x 1920, then pinned: the same place there.
  RectTransform* coins = make("Coins", {0.5f, 0.5f}, {300, 860}, {360, 110});
  // Pinning changes the anchor and keeps the place. The centre at (540 + 300, 960 + 860) = (840,
  // 1820) becomes an offset of (-240, -100) from the top-right corner. This happens while the
  // canvas is still 1080 x 1920; pinning after a resize would record different offsets.
  UiFactory::PinToEdge(coins->gameObject(), {1, 1});
  RectTransform* play = make("Play", {0.5f, 0.5f}, {0, -560}, {560, 200});
  UiFactory::PinToEdge(play->gameObject(), {0.5f, 0});
  Canvas::ForceUpdateCanvases();
  // Checked before the window changes, so a failure here points to the pinning and not to the
  // resizing.
  ExpectRect(coins->canvasRect(), {660, 1765, 360, 110}, "pinned coins stay where they were placed at 9:16");
  ExpectRect(play->canvasRect(), {260, 300, 560, 200}, "pinned Play too");

  struct Shape {
    Vec2 window, canvas;
  };
  // One shape for each way the canvas scales: the tall window keeps the width at 1080 and grows to
  // about 2337 high, the wide one keeps the height at 1920 and grows to about 3413 wide.
  for (const Shape& sh :
       {Shape{{390, 844}, {1080, 1080.0f * 844 / 390}}, Shape{{960, 540}, {1920.0f * 960 / 540, 1920}}}) {
    SCOPED_TRACE(sh.window.x);
    Input::screenSize(sh.window);
    Graphics::SetDrawableSize({int(sh.window.x), int(sh.window.y)});
    Canvas::ForceUpdateCanvases();
    const Vec2 c = sh.canvas;
    ExpectRect(panel->canvasRect(), {0, 0, c.x, c.y}, "a stretched panel covers the whole canvas");
    ExpectRect(topRight->canvasRect(), {c.x - 150, c.y - 150, 100, 100}, "a corner rect keeps its inset");
    ExpectRect(middle->canvasRect(), {c.x / 2 - 50, c.y / 2 - 50, 100, 100}, "a centred rect stays centred");
    // The left edge is 240 + 360 / 2 = 420 from the right side, and the bottom edge is 100 + 110 /
    // 2 = 155 from the top.
    ExpectRect(coins->canvasRect(), {c.x - 420, c.y - 155, 360, 110}, "pinned coins keep to the top-right corner");
    ExpectRect(play->canvasRect(), {c.x / 2 - 280, 300, 560, 200}, "pinned Play keeps to the bottom");
  }
}

TEST_F(RectLayout, NestedRectsFollowTheirParent) {
  GameObject* panel = UiFactory::CreateObject("panel", root, Vec2(400, 300));
  Centre(panel->GetComponent<RectTransform>(), Vec2(300, 400));  // spans 100..500 x 250..550
  GameObject* child = UiFactory::CreateObject("child", panel);
  auto* rt = child->GetComponent<RectTransform>();
  // The insets go left, bottom, right, top: x is 100 + 10, y is 250 + 20, the width is 400 - 10 -
  // 30 and the height 300 - 20 - 40.
  rt->Stretch(10, 20, 30, 40);
  ExpectRect(rt->canvasRect(), Rect(110, 270, 360, 240), "insets from the parent's edges");

  // Zero corner offsets make a rect fill its anchors, as popups are fitted to their canvas.
  rt->offsetMin(Vec2(0.0f));
  rt->offsetMax(Vec2(0.0f));
  ExpectRect(rt->canvasRect(), Rect(100, 250, 400, 300), "both corner offsets zero");

  // Resizing the parent moves the stretched child with it at the next layout.
  panel->GetComponent<RectTransform>()->sizeDelta(Vec2(600, 300));
  Canvas::ForceUpdateCanvases();
  ExpectRect(rt->canvasRect(), Rect(0, 250, 600, 300), "parent grew about its centre");
}

// Covers code that writes the Transform directly instead of anchoredPosition. The layout has to
// take the new position over as its own, or its next pass would undo the move.
TEST_F(RectLayout, MovingTheTransformIsAdoptedByTheLayout) {
  GameObject* go = UiFactory::CreateObject("banner", root, Vec2(200, 100));
  auto* rt = go->GetComponent<RectTransform>();
  Centre(rt, Vec2(540, 960));
  // A tween moves the world position; the layout must not snap it back.
  Vec3 p = go->transform()->position();
  go->transform()->position(Vec3(p.x + 250.0f, p.y, p.z));
  Frame();
  // Centre measures from the canvas's left edge, so the adopted value is the canvas coordinate
  // itself, 790.
  EXPECT_NEAR(rt->anchoredPosition().x, 540.0f + 250.0f, 1e-3f);
  EXPECT_NEAR(rt->canvasRect().center().x, 790.0f, 1e-3f);
  // Later layout changes keep the adopted offset.
  rt->sizeDelta(Vec2(300, 100));
  // A position held by the Transform alone would fall back to 540 when the size change lays the
  // rect out again.
  EXPECT_NEAR(rt->canvasRect().center().x, 790.0f, 1e-3f);
}

// canvasRect gives the upright box around the turned corners, while the point test follows the
// turned shape.
TEST_F(RectLayout, RotationAndScaleShowInTheCorners) {
  GameObject* go = UiFactory::CreateObject("badge", root, Vec2(200, 100));
  auto* rt = go->GetComponent<RectTransform>();
  Centre(rt, Vec2(540, 960));
  go->transform()->localEulerAngles(Vec3(0, 0, 90));
  go->transform()->localScale(Vec3(2, 2, 1));
  const Rect r = rt->canvasRect();
  EXPECT_NEAR(r.width, 200.0f, 1e-2f);  // 100 tall, doubled, turned on its side
  EXPECT_NEAR(r.height, 400.0f, 1e-2f);
  // Half the turned height is 200, so 190 up is inside; half the turned width is 100, so 150
  // across is outside. Without the rotation both answers would be reversed.
  EXPECT_TRUE(rt->ContainsCanvasPoint(Vec2(540, 960 + 190)));
  EXPECT_FALSE(rt->ContainsCanvasPoint(Vec2(540 + 150, 960)));
}

TEST_F(RectLayout, VerticalGroupStacksAndTheFitterSizesTheContent) {
  GameObject* content = UiFactory::CreateObject("content", root, Vec2(500, 100));
  auto* crt = content->GetComponent<RectTransform>();
  // Anchor and pivot both sit at the top centre, so when the fitter changes the height the content
  // grows downwards and its top edge stays at 1920.
  crt->SetAnchors(Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f));
  crt->pivot(Vec2(0.5f, 1.0f));
  crt->anchoredPosition(Vec2(0.0f));
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  // The last two values are the top and bottom padding, 20 and 30, as the height sum below shows.
  group->padding = {10, 10, 20, 30};
  group->spacing = 10;
  group->childAlignment = TextAnchor::UpperCenter;
  auto* fit = content->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  const float heights[] = {100, 150, 50};
  std::vector<RectTransform*> rows;
  for (float h : heights)
    rows.push_back(UiFactory::CreateObject("row", content, Vec2(200, h))->GetComponent<RectTransform>());
  // An inactive child must add neither its height nor a gap; counted, it would make the content
  // 999 + 10 taller.
  UiFactory::CreateObject("hidden", content, Vec2(200, 999))->SetActive(false);
  Frame();

  EXPECT_NEAR(crt->rect().height, 20 + 100 + 10 + 150 + 10 + 50 + 30, 1e-3f);
  // Walks down from the content's top edge less the top padding. The row tops come out at 1900,
  // 1790 and 1630, each lower by the previous row's height plus the spacing of 10.
  float top = 1920.0f - 20.0f;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Rect r = rows[i]->canvasRect();
    EXPECT_NEAR(r.yMax(), top, 1e-3f) << "row " << i;
    EXPECT_NEAR(r.center().x, 540.0f, 1e-3f) << "row " << i << " centred across";
    top -= heights[i] + 10.0f;
  }
}

TEST_F(RectLayout, HorizontalGroupHandsSpareRoomToFlexibleChildren) {
  GameObject* bar = UiFactory::CreateObject("bar", root, Vec2(1000, 100));
  // The bar spans 540 - 500 = 40 to 1040 across, hence the 40 in the expectations below.
  Centre(bar->GetComponent<RectTransform>(), Vec2(540, 960));
  auto* group = bar->AddComponent<HorizontalLayoutGroup>();
  group->childControlWidth = true;
  group->childControlHeight = true;
  group->childForceExpandHeight = true;
  group->spacing = 20;
  auto* a = UiFactory::CreateObject("fixed", bar, Vec2(200, 10));
  a->AddComponentWith<LayoutElement>([](LayoutElement& e) { e.preferredWidth = 200; });
  auto* b = UiFactory::CreateObject("flex", bar, Vec2(10, 10));
  // Preferred widths and the gap use 200 + 100 + 20 = 320 of the 1000. The remaining 680 goes to
  // this child, the one given a flexible width, making it 780 wide.
  b->AddComponentWith<LayoutElement>([](LayoutElement& e) {
    e.preferredWidth = 100;
    e.flexibleWidth = 1;
  });
  Frame();
  const Rect ra = a->GetComponent<RectTransform>()->canvasRect();
  const Rect rb = b->GetComponent<RectTransform>()->canvasRect();
  EXPECT_NEAR(ra.x, 40.0f, 1e-3f);
  EXPECT_NEAR(ra.width, 200.0f, 1e-3f);
  EXPECT_NEAR(rb.x, 40.0f + 200.0f + 20.0f, 1e-3f);
  EXPECT_NEAR(rb.width, 1000.0f - 200.0f - 20.0f, 1e-3f);
  // The child was created 10 tall; height control with forced expansion stretches it to the bar.
  EXPECT_NEAR(rb.height, 100.0f, 1e-3f);

  // The flexible child takes all the room, so centring moves nothing.
  group->childAlignment = TextAnchor::MiddleCenter;
  Frame();
  EXPECT_NEAR(a->GetComponent<RectTransform>()->canvasRect().x, 40.0f, 1e-3f);
}

TEST_F(RectLayout, GridFillsRowsAndGrowsTheContent) {
  GameObject* content = UiFactory::CreateObject("grid", root, Vec2(0, 0));
  auto* crt = content->GetComponent<RectTransform>();
  // The anchors span the full top edge and sizeDelta.x is 0, so the width is the canvas's 1080.
  // The initial height of 10 is replaced by the fitter.
  crt->SetAnchors(Vec2(0, 1), Vec2(1, 1));
  crt->pivot(Vec2(0.5f, 1));
  crt->sizeDelta(Vec2(0, 10));
  crt->anchoredPosition(Vec2(0));
  auto* grid = content->AddComponent<GridLayoutGroup>();
  grid->cellSize = Vec2(300, 200);
  grid->spacing = Vec2(20, 20);
  grid->childAlignment = TextAnchor::UpperCenter;
  auto* fit = content->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(UiFactory::CreateObject("cell", content)->GetComponent<RectTransform>());
  Frame();

  // 1080 wide fits three 300-wide cells with 20 between: a 940-wide block, centred.
  EXPECT_EQ(grid->Columns(7, 1080.0f), 3);
  // Seven cells in three columns need three rows, the last holding one cell: 600 of cells and 40
  // of gaps.
  EXPECT_NEAR(crt->rect().height, 3 * 200 + 2 * 20, 1e-3f);
  const Rect first = cells[0]->canvasRect(), fourth = cells[3]->canvasRect(), last = cells[6]->canvasRect();
  EXPECT_NEAR(first.x, 70.0f, 1e-3f);
  EXPECT_NEAR(first.yMax(), 1920.0f, 1e-3f);
  EXPECT_NEAR(fourth.x, 70.0f, 1e-3f) << "fourth cell starts the second row";
  // One row step is the cell height plus the gap, 200 + 20 = 220.
  EXPECT_NEAR(fourth.yMax(), 1920.0f - 220.0f, 1e-3f);
  EXPECT_NEAR(last.yMax(), 1920.0f - 440.0f, 1e-3f);
  EXPECT_NEAR(cells[1]->canvasRect().x, 70.0f + 320.0f, 1e-3f);

  // A fixed count overrides what would fit: two columns although three have room, so seven cells
  // take four rows and the height becomes 860.
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 2;
  Frame();
  EXPECT_NEAR(crt->rect().height, 4 * 200 + 3 * 20, 1e-3f);
}

}  // namespace
