// Batch building without a GL context: draw order, few draw calls, culling
// and clipping, and the geometry of sliced and filled images.
#include <algorithm>
#include <cstring>
#include <functional>

#include "UiFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerReceiver.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSprites.h"

using namespace engine;
using namespace engine::uitest;

namespace {

using Batches = UiFixture;

// Builds UI batches on the CPU and checks the vertices, indices, draw calls and counters that come
// out. Tests make widgets through the factory, run a frame where layout has to settle, build, and
// pick a graphic's vertices out by its marker colour. The batcher is returned by reference and is
// the renderer's own, so its content changes with the next build; Snapshot copies it where two
// builds are compared. Later tests cover the reuse of unchanged geometry and the sprite atlas,
// whose pixels are drawn when first read.
const UiBatcher& Build() {
  UiRenderer::Instance().BuildBatches();
  return UiRenderer::Instance().batcher();
}

// Vertices whose colour is exactly `c` (a marker colour per graphic).
std::vector<UiVertex> WithColor(const UiBatcher& b, Vec4 c) {
  std::vector<UiVertex> out;
  // Packs the marker as the batcher packs vertex colours, so the comparison is exact. A marker
  // must therefore be unique on the screen and must not be altered by a group's alpha.
  const uint32_t packed = UiBatcher::PackColor(c);
  for (auto& v : b.vertices())
    if (v.color == packed) out.push_back(v);
  return out;
}

Rect Bounds(const std::vector<UiVertex>& vs) {
  // Starts inside out so that the first vertex sets both corners. With no vertices the result
  // stays inside out, so check for an empty list before relying on it.
  Vec2 mn(1e9f), mx(-1e9f);
  for (auto& v : vs) {
    mn = glm::min(mn, v.position);
    mx = glm::max(mx, v.position);
  }
  return Rect::MinMax(mn, mx);
}

TEST_F(Batches, AScreenOfWidgetsDrawsInOneCall) {
  UiFactory::CreatePanel(root, "Background", Vec4(0.1f, 0.2f, 0.3f, 1.0f));
  // Buttons stand 220 apart and are 160 high, so they leave gaps of 60 and do not overlap.
  for (int i = 0; i < 6; ++i) {
    Button* b = MakeButton("Button " + std::to_string(i), Vec2(540, 300 + 220 * i), Vec2(600, 160));
    (void)b;
  }
  UiFactory::CreateSlider(root, "Music", Vec2(600, 60));
  UiFactory::CreateInputField(root, "Name", "Your name", Vec2(600, 100));
  UiFactory::CreateProgressBar(root, "Progress", Vec2(500, 50), Vec4(1.0f), Vec4(0.2f, 0.9f, 0.2f, 1.0f));
  UiFactory::CreateIconButton(root, "Pause", "icon_pause", Vec2(120));
  UiFactory::CreateText(root, "Coins", "1200 <sprite=0>", 60, Vec2(400, 100));
  UiFactory::CreateTouchSurface(root, "Run", true);
  Frame();
  Build();
  // These counters tell how many GL draws the batch needs, which is not the number of calls the
  // batcher holds: one batcher call may be drawn whole or as several runs.
  const UiRenderStats& s = UiRenderer::Instance().stats();
  EXPECT_EQ(s.drawCalls, 1);
  EXPECT_EQ(UiRenderer::Instance().batcher().drawCalls()[0].textureCount, 1)
      << "sprites, glyphs and plain rectangles share the one atlas texture";
  EXPECT_GT(s.triangles, 100);

  // More distinct textures than a call has slots start a second call, in order.
  for (int i = 0; i < 4; ++i) {
    // A texture for each picture, so that with the atlas there are five on this screen.
    auto tex = std::make_shared<Texture>(4, 4);
    Image* img = UiFactory::CreateImage(root, "Picture", "", Vec2(50));
    img->sprite(Sprite::Create(tex));
  }
  Frame();
  Build();
  const auto& calls = UiRenderer::Instance().batcher().drawCalls();
  ASSERT_EQ(calls.size(), 2u);
  // The second call's indices begin where the first call's end, so the calls cover the index
  // buffer without a gap or an overlap.
  EXPECT_EQ(calls[1].firstIndex, calls[0].firstIndex + calls[0].indexCount);
  // Few texture changes: each one-texture run is a GL draw of its own (the
  // atlas, then the four pictures).
  EXPECT_EQ(UiRenderer::Instance().stats().drawCalls, 5);
}

TEST_F(Batches, ACallThatChangesTextureOftenIsDrawnWholeWithItsTextures) {
  auto red = std::make_shared<Texture>(4, 4), blue = std::make_shared<Texture>(4, 4);
  for (int i = 0; i < 40; ++i) {
    Image* img = UiFactory::CreateImage(root, "Picture", "", Vec2(20));
    // Alternating textures give the worst case: 40 pictures in draw order make 40 runs of one
    // texture each. Splitting by run, as suits the few changes in the test above, would cost 40
    // draws here.
    img->sprite(Sprite::Create(i % 2 ? red : blue));
  }
  Frame();
  const UiBatcher& batch = Build();
  ASSERT_EQ(batch.drawCalls().size(), 1u);
  EXPECT_EQ(batch.drawCalls()[0].textureCount, 2);
  EXPECT_EQ(UiRenderer::Instance().stats().drawCalls, 1) << "40 runs: one draw sampling both textures";
}

TEST_F(Batches, DrawOrderFollowsCanvasOrderThenHierarchy) {
  const Vec4 a(1, 0, 0, 1), b(0, 1, 0, 1), c(0, 0, 1, 1), top(1, 1, 0, 1);
  // Made before everything else on the root canvas, so that only its sorting order, and not its
  // age, can put it on top.
  Canvas* over = UiFactory::CreateCanvas("Over", 3);
  UiFactory::CreateImage(over->gameObject(), "top", "", Vec2(100), top);
  Image* first = UiFactory::CreateImage(root, "first", "", Vec2(100), a);
  UiFactory::CreateImage(first->gameObject(), "child", "", Vec2(50), b);
  UiFactory::CreateImage(root, "second", "", Vec2(100), c);
  // Holds a reference, so the lambda below reads the new vertices after the second Build without
  // being made again.
  const UiBatcher& batch = Build();
  auto firstIndex = [&](Vec4 col) {
    // Vertices are written in draw order, so the place of a colour's first vertex tells when its
    // graphic is drawn.
    const uint32_t p = UiBatcher::PackColor(col);
    for (size_t i = 0; i < batch.vertices().size(); ++i)
      if (batch.vertices()[i].color == p) return int(i);
    return -1;
  };
  EXPECT_LT(firstIndex(a), firstIndex(b)) << "parent under its child";
  EXPECT_LT(firstIndex(b), firstIndex(c)) << "earlier sibling's subtree under a later sibling";
  EXPECT_LT(firstIndex(c), firstIndex(top)) << "higher sorting order on top";
  // Below the root canvas now, so its image has to come before even the first of the root's
  // images.
  over->sortingOrder(-1);
  Build();
  EXPECT_GT(firstIndex(a), firstIndex(top));
}

TEST_F(Batches, HiddenAndClippedGeometryIsDropped) {
  const Vec4 row(0.5f, 0.25f, 1, 1), faded(0.25f, 0.5f, 1, 1), invisible(1, 0.5f, 0.25f, 0);
  ScrollRect* list = UiFactory::CreateScrollView(root, "List", Vec2(800, 400));
  Centre(list->gameObject()->GetComponent<RectTransform>(), Vec2(540, 960));  // 760..1160
  RectTransform* content = list->content();
  // The layout group stacks the rows and the fitter makes the content as high as they are, ten
  // rows of 100, against a viewport of 400.
  content->gameObject()->AddComponent<VerticalLayoutGroup>();
  content->gameObject()->AddComponentWith<ContentSizeFitter>(
      [](ContentSizeFitter& f) { f.verticalFit = ContentSizeFitter::FitMode::PreferredSize; });
  for (int i = 0; i < 10; ++i) UiFactory::CreateImage(content->gameObject(), "row", "", Vec2(800, 100), row);
  UiFactory::CreateImage(root, "transparent", "", Vec2(100), invisible);
  GameObject* groupObj = UiFactory::CreateObject("group", root);
  // The image in this group has an opaque colour of its own; it vanishes only through the alpha it
  // inherits.
  groupObj->AddComponent<CanvasGroup>()->alpha(0.0f);
  UiFactory::CreateImage(groupObj, "in faded group", "", Vec2(100), faded);
  Frame();
  Build();

  const UiBatcher& b = UiRenderer::Instance().batcher();
  const auto rows = WithColor(b, row);
  // The viewport of 400 holds four rows of 100, at four vertices a row: 16 vertices.
  EXPECT_EQ(rows.size(), 4u * 4u) << "only the four rows inside the viewport are emitted";
  for (auto& v : rows) {
    // The clip rect travels with each vertex as low and high edges, y and w being the bottom and
    // top of the viewport.
    EXPECT_NEAR(v.clip.y, 760.0f, 1e-3f);
    EXPECT_NEAR(v.clip.w, 1160.0f, 1e-3f);
  }
  EXPECT_TRUE(WithColor(b, Vec4(invisible.x, invisible.y, invisible.z, 0)).empty());
  EXPECT_TRUE(WithColor(b, faded).empty());
  // Ten rows less the four visible ones make six; the bound is a lower one because other graphics
  // may be counted too.
  EXPECT_GE(UiRenderer::Instance().stats().culled, 6);

  // Half a row scrolled into view is emitted and left to the clip rect.
  content->anchoredPosition(Vec2(0, 50));
  Frame();
  Build();
  // Shifted by 50, the view shows halves of the first and fifth rows and three whole ones between
  // them. All five keep their full quads, 20 vertices.
  EXPECT_EQ(WithColor(UiRenderer::Instance().batcher(), row).size(), 5u * 4u);
}

TEST_F(Batches, SlicedImagesKeepTheirCorners) {
  const Vec4 mark(0.5f, 0.5f, 0.75f, 1);
  Image* img = UiFactory::CreateImage(root, "panel", "panel", Vec2(600, 300), mark);
  // The image was not given a type here; the sprite named "panel" brings the slicing with it, and
  // the counts below depend on it.
  ASSERT_EQ(img->type(), Image::Type::Sliced);
  Centre(img->rectTransform(), Vec2(540, 960));
  auto vs = WithColor(Build(), mark);
  // Slicing cuts the image into three columns by three rows, nine quads of four vertices.
  ASSERT_EQ(vs.size(), 9u * 4u);
  const Vec4 border = img->sprite()->border;
  // The bottom-left quad is exactly the border's size in canvas units.
  const Rect corner = Bounds({vs.begin(), vs.begin() + 4});
  EXPECT_NEAR(corner.width, border.x, 1e-3f);
  EXPECT_NEAR(corner.height, border.y, 1e-3f);
  EXPECT_NEAR(Bounds(vs).width, 600.0f, 1e-3f);

  img->fillCenter(false);
  // Without the centre, the eight quads around it remain.
  EXPECT_EQ(WithColor(Build(), mark).size(), 8u * 4u);

  // Smaller than its borders: the corners shrink together and still meet.
  img->fillCenter(true);
  img->rectTransform()->sizeDelta(Vec2(48, 300));
  vs = WithColor(Build(), mark);
  EXPECT_NEAR(Bounds(vs).width, 48.0f, 1e-3f);
  // At a width of 48 the left and right borders no longer fit, so they share it evenly, 24 each,
  // and the middle column has no width left.
  EXPECT_NEAR(Bounds({vs.begin(), vs.begin() + 4}).width, 24.0f, 1e-3f);
}

TEST_F(Batches, FilledImagesShowTheirFillAmount) {
  const Vec4 mark(0.75f, 0.5f, 0.5f, 1);
  Image* img = UiFactory::CreateImage(root, "fill", "circle", Vec2(400, 200), mark);
  Centre(img->rectTransform(), Vec2(540, 960));  // 340..740 x 860..1060
  img->type(Image::Type::Filled);
  // Laid out as low u, low v, high u, high v; the check on the horizontal fill below uses x and z.
  const Vec4 uv = img->sprite()->uv();

  struct Case {
    const char* why;
    Image::FillMethod method;
    int origin;
    float amount;
    Rect bounds;
  };
  // Bounds are left, bottom, width and height inside 340..740 by 860..1060, centre (540, 960). A
  // quarter from the left is 0.25 * 400 = 100 wide; from the right it starts at 740 - 100 = 640.
  // Clockwise from the top, a quarter turn sweeps the upper right, 200 by 100 from the centre.
  // Clockwise from the bottom, a half turn sweeps the whole left side.
  const Case cases[] = {
      {"left quarter", Image::FillMethod::Horizontal, Image::kOriginLeft, 0.25f, {340, 860, 100, 200}},
      {"right quarter", Image::FillMethod::Horizontal, Image::kOriginRight, 0.25f, {640, 860, 100, 200}},
      {"bottom half", Image::FillMethod::Vertical, Image::kOriginBottom, 0.5f, {340, 860, 400, 100}},
      {"top half", Image::FillMethod::Vertical, Image::kOriginTop, 0.5f, {340, 960, 400, 100}},
      {"radial quarter clockwise from the top",
       Image::FillMethod::Radial360,
       Image::kRadialTop,
       0.25f,
       {540, 960, 200, 100}},
      {"radial half clockwise from the bottom",
       Image::FillMethod::Radial360,
       Image::kRadialBottom,
       0.5f,
       {340, 860, 200, 200}},
  };
  for (const auto& c : cases) {
    img->fillMethod(c.method);
    img->fillOrigin(c.origin);
    img->fillAmount(c.amount);
    const auto vs = WithColor(Build(), mark);
    // Stops here on an empty result, since Bounds has no meaningful answer for one.
    ASSERT_FALSE(vs.empty()) << c.why;
    const Rect r = Bounds(vs);
    EXPECT_NEAR(r.x, c.bounds.x, 1e-2f) << c.why;
    EXPECT_NEAR(r.y, c.bounds.y, 1e-2f) << c.why;
    EXPECT_NEAR(r.width, c.bounds.width, 1e-2f) << c.why;
    EXPECT_NEAR(r.height, c.bounds.height, 1e-2f) << c.why;
  }
  // The horizontal fill shows the matching part of the sprite, not a squeezed whole.
  img->fillMethod(Image::FillMethod::Horizontal);
  img->fillOrigin(Image::kOriginLeft);
  img->fillAmount(0.25f);
  float maxU = 0.0f;
  // The largest u must lie a quarter of the way across the sprite. A squeezed whole would have the
  // right width on screen but reach uv.z.
  for (auto& v : WithColor(Build(), mark)) maxU = std::max(maxU, v.uv.x);
  EXPECT_NEAR(maxU, uv.x + (uv.z - uv.x) * 0.25f, 1e-6f);

  img->fillAmount(0.0f);
  // A fill of zero emits no vertices at all, not quads without area.
  EXPECT_TRUE(WithColor(Build(), mark).empty());
}

TEST_F(Batches, AspectAndNativeSizeFollowTheSprite) {
  const Vec4 mark(0.25f, 0.75f, 0.5f, 1);
  auto tex = std::make_shared<Texture>(320, 156);
  Image* banner = UiFactory::CreateImage(root, "banner", "", Vec2(100), mark);
  Centre(banner->rectTransform(), Vec2(540, 960));
  // As a downloaded picture is shown: a sprite over the texture with its corner at the origin.
  banner->overrideSprite(Sprite::Create(tex, Rect(0, 0, 320, 156), Vec2(0, 0)));
  // Takes the size from the override sprite, as the image was made without one of its own and 100
  // wide.
  banner->SetNativeSize();
  EXPECT_NEAR(banner->rectTransform()->rect().width, 320.0f, 1e-3f);
  EXPECT_NEAR(banner->rectTransform()->rect().height, 156.0f, 1e-3f);

  banner->rectTransform()->sizeDelta(Vec2(640, 640));
  banner->preserveAspect(true);
  // The picture is 320 by 156, so at a width of 640 its height is 640 * 156 / 320 = 312. It fits
  // the width, and the spare height is split evenly, which keeps the centre at 960.
  const Rect r = Bounds(WithColor(Build(), mark));
  EXPECT_NEAR(r.width, 640.0f, 1e-3f);
  EXPECT_NEAR(r.height, 312.0f, 1e-3f);
  EXPECT_NEAR(r.center().y, 960.0f, 1e-3f);
}

}  // namespace

namespace {

// The batch as plain data, for comparing one build with another.
struct Snapshot {
  // Copies, not references: the batcher's own buffers change with the next build, and a comparison
  // through them would be of a thing with itself.
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCall> calls;
  static Snapshot Of(const UiBatcher& b) { return {b.vertices(), b.indices(), b.drawCalls()}; }
  bool operator==(const Snapshot& o) const {
    auto sameCall = [](const UiDrawCall& a, const UiDrawCall& b) {
      return a.firstIndex == b.firstIndex && a.indexCount == b.indexCount && a.textures == b.textures &&
             a.textureCount == b.textureCount;
    };
    // The sizes are compared first because memcmp reads the same number of bytes from both sides.
    // Comparing bytes asks for identical vertices, with no tolerance for rounding.
    return vertices.size() == o.vertices.size() &&
           std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(UiVertex)) == 0 &&
           indices == o.indices && std::equal(calls.begin(), calls.end(), o.calls.begin(), o.calls.end(), sameCall);
  }
};

}  // namespace

TEST_F(Batches, AStillScreenRebuildsNothingAndEachChangeRebuildsOnlyWhatItTouches) {
  UiFactory::CreatePanel(root, "Background", Vec4(0.1f, 0.2f, 0.3f, 1.0f));
  Text* label = UiFactory::CreateText(root, "Coins", "1200 <sprite=0>", 60, Vec2(400, 100));
  Centre(label->rectTransform(), Vec2(540, 1700));
  Image* icon = UiFactory::CreateImage(root, "Icon", "icon_play", Vec2(120));
  Centre(icon->rectTransform(), Vec2(200, 1500));
  Image* bar = UiFactory::CreateProgressBar(root, "Progress", Vec2(500, 50), Vec4(1.0f), Vec4(0.2f, 0.9f, 0.2f, 1.0f));
  Centre(bar->rectTransform(), Vec2(540, 1300));
  GameObject* group = UiFactory::CreateObject("Group", root);
  CanvasGroup* fade = group->AddComponent<CanvasGroup>();
  UiFactory::CreateImage(group, "Grouped", "circle", Vec2(100), Vec4(1, 0, 0, 1));
  Canvas* over = UiFactory::CreateCanvas("Over", 2);
  UiFactory::CreateImage(over->gameObject(), "Popup", "panel", Vec2(300), Vec4(0, 0, 1, 1));
  UiRenderer& r = UiRenderer::Instance();

  Build();
  const int all = r.stats().graphics;
  ASSERT_GT(all, 6);
  // Nothing is kept before the first build, so every graphic has to run Populate.
  EXPECT_EQ(r.stats().populated, all);
  // Read after the first build, as the number that the still frames below must leave unchanged.
  const uint64_t builds = r.batchBuilds();
  const Snapshot still = Snapshot::Of(r.batcher());
  for (int i = 0; i < 3; ++i) {
    Frame();  // layout, input and the rest of the frame run between builds
    Build();
    EXPECT_FALSE(r.stats().rebuilt) << "a still screen keeps its batch";
    EXPECT_EQ(r.stats().populated, 0);
  }
  EXPECT_EQ(r.batchBuilds(), builds);
  EXPECT_TRUE(Snapshot::Of(r.batcher()) == still);

  struct Change {
    const char* what;
    std::function<void()> apply;
    // Tells whether the change must lead to a new batch. Setting a value that is already there
    // must not.
    bool rebuilds;
    int maxPopulated;  // graphics that may run Populate for it
  };
  // The rows run in order on one screen and their effects add up: "reactivated" needs the row
  // before it, and the later ones act on what is left. Hiding, disabling or reordering changes
  // which pieces are in the batch and where, but not the pieces, so a rebuild with no Populate is
  // expected there.
  const Change changes[] = {
      {"same text again", [&] { label->text("1200 <sprite=0>"); }, false, 0},
      {"same colour again", [&] { icon->color(icon->color()); }, false, 0},
      {"text", [&] { label->text("1250 <sprite=0>"); }, true, 1},
      {"image sprite", [&] { icon->sprite(SpriteLibrary::Instance().Get("icon_star")); }, true, 1},
      {"image colour", [&] { icon->color(Vec4(1, 1, 0, 1)); }, true, 1},
      {"fill amount", [&] { bar->fillAmount(0.3f); }, true, 1},
      {"rect layout", [&] { icon->rectTransform()->sizeDelta(Vec2(150)); }, true, 1},
      {"moved through its Transform (a tween)", [&] { label->transform()->localPosition(Vec3(10, 20, 0)); }, true, 1},
      {"group alpha", [&] { fade->alpha(0.5f); }, true, 1},
      {"deactivated", [&] { icon->gameObject()->SetActive(false); }, true, 0},
      {"reactivated", [&] { icon->gameObject()->SetActive(true); }, true, 1},
      {"disabled graphic", [&] { label->enabled(false); }, true, 0},
      {"canvas order", [&] { over->sortingOrder(-1); }, true, 0},
      {"canvas disabled", [&] { over->enabled(false); }, true, 0},
  };
  for (const Change& c : changes) {
    c.apply();
    // A whole frame before the build lets layout carry out what the change asked for, such as new
    // rects.
    Frame();
    Build();
    EXPECT_EQ(r.stats().rebuilt, c.rebuilds) << c.what;
    EXPECT_LE(r.stats().populated, c.maxPopulated) << c.what;
    // A row that allows Populate must also use it; otherwise an old piece could pass unnoticed
    // under the upper limit.
    if (c.rebuilds && c.maxPopulated > 0) {
      EXPECT_GE(r.stats().populated, 1) << c.what;
    }
    const Snapshot kept = Snapshot::Of(r.batcher());
    // Throws the kept pieces away so that the next build makes everything anew. If it differs from
    // the batch kept just before, the partial rebuild left something stale.
    r.Invalidate();
    Build();
    EXPECT_EQ(r.stats().populated, r.stats().graphics) << c.what;
    EXPECT_TRUE(Snapshot::Of(r.batcher()) == kept) << c.what << ": the kept pieces give what a full build gives";
    // Nothing changed since the full build, so this one must find nothing to do.
    Build();
    EXPECT_FALSE(r.stats().rebuilt) << c.what << ": and then it stands still again";
  }

  // Hidden and shown again, a graphic's kept geometry serves as it was.
  icon->gameObject()->SetActive(false);
  // No Invalidate comes between hiding and showing here. In the loop above, one came while the
  // icon was hidden and dropped its geometry, which is why "reactivated" needed a Populate there
  // and none is needed here.
  Build();
  icon->gameObject()->SetActive(true);
  Build();
  EXPECT_TRUE(r.stats().rebuilt);
  EXPECT_EQ(r.stats().populated, 0);
}

TEST_F(Batches, HeadlessFramesBuildNoBatch) {
  UiFactory::CreatePanel(root, "Background", Vec4(0.1f, 0.2f, 0.3f, 1.0f));
  UiFactory::CreateText(root, "Title", "KORVANTA", 80, Vec2(600, 120));
  for (int i = 0; i < 3; ++i) Frame();
  // Asks the batcher directly, because the Build helper would make the very batch whose absence is
  // checked.
  EXPECT_TRUE(UiRenderer::Instance().batcher().vertices().empty()) << "nobody draws them";
  EXPECT_EQ(UiRenderer::Instance().batchBuilds(), 0u);
  EXPECT_FALSE(SpriteLibrary::Instance().white()->texture->pixelsDrawn())
      << "the sprite atlas is placed, not drawn, until something reads its pixels";
  // A tool or test that asks still gets them.
  EXPECT_FALSE(Build().vertices().empty());
}

TEST(UiSpriteAtlas, IsDrawnOnFirstReadWithEverySpriteInItsPlace) {
  TestWorld world;
  SpriteLibrary& lib = SpriteLibrary::Instance();
  const SpritePtr circle = lib.Get("circle");
  ASSERT_TRUE(circle && circle->texture);
  // A reference to the atlas that the sprite looked up above lies on; the later checks expect the
  // built-in shapes to share it.
  Texture& atlas = *circle->texture;
  EXPECT_FALSE(atlas.pixelsDrawn());
  EXPECT_EQ(circle->nativeSize(), Vec2(128)) << "sizes are known before any pixel is drawn";
  // This read is what makes the atlas draw itself, so the check before it has to come first.
  const std::vector<uint8_t>& px = atlas.pixels();
  EXPECT_TRUE(atlas.pixelsDrawn());
  // Four bytes a pixel, rows without padding; the index sums below depend on that.
  ASSERT_EQ(px.size(), size_t(atlas.width()) * size_t(atlas.height()) * 4);
  for (const std::string& name : UiSprites::BuiltInNames()) {
    const SpritePtr s = lib.Get(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->texture.get(), &atlas) << name;
    // Every built-in shape has visible pixels along its middle row (the
    // gradient is half transparent there).
    const Rect& r = s->pixelRect;
    int covered = 0;
    // Takes the row through the middle of the sprite's rect, counted in atlas pixels.
    const int y = int(r.center().y);
    for (int x = int(r.xMin()); x < int(r.xMax()); ++x)
      covered += px[(size_t(y) * size_t(atlas.width()) + size_t(x)) * 4 + 3] > 64;
    // Counts pixels with an alpha, the fourth byte, above 64 of 255. The limit lies well under
    // half, so the half-transparent gradient still counts.
    EXPECT_GT(covered, 0) << name << " has pixels in its place";
  }
}

namespace {

TEST(UiSpriteAtlas, DrawingsAddedLaterJoinTheAtlasAndTheDefaultSheet) {
  TestWorld world;
  SpriteLibrary& lib = SpriteLibrary::Instance();
  // Kept from before the addition, to be compared with what the library hands out afterwards.
  const SpritePtr white = lib.white();
  ASSERT_TRUE(white);
  const SpriteSheetPtr before = lib.defaultSheet();
  const uint64_t sheetVersion = lib.defaultSheetVersion();
  // The name must be unknown at first, or finding it later would prove nothing.
  EXPECT_FALSE(lib.Has("test_bar"));

  // Added after this library placed its atlas: the next lookup places it again.
  SpriteDrawing bar;
  bar.name = "test_bar";
  bar.w = 40;
  bar.h = 24;
  // The box is centred at (20, 12) and reaches 18 and 10 from there, so it covers 2..38 by 2..22
  // of the 40 by 24 shape. The margin of 2 is what leaves the corner pixel clear in the last
  // check.
  bar.draw = WhiteShape([](Vec2 q) { return sdf::Box(q, {20, 12}, {18, 10}, 4); });
  bar.border = Vec4(6.0f);
  UiSprites::Add(bar);
  // Position in this list becomes the index in the sheet. The last name matches no sprite, on
  // purpose.
  UiSprites::DefaultSheet({"test_bar", "white", "no_such_sprite"});
  // The library is told nothing directly; this lookup has to notice the addition and place the
  // atlas again.
  const SpritePtr added = lib.Get("test_bar");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->nativeSize(), Vec2(40, 24));
  EXPECT_EQ(added->border, Vec4(6.0f));
  EXPECT_EQ(added->texture, lib.white()->texture) << "one atlas for the toolkit's shapes and the added ones";
  EXPECT_NE(lib.white(), white) << "sprites of the old atlas are not handed out any more";
  const std::vector<std::string> names = UiSprites::BuiltInNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "test_bar"), names.end());

  const SpriteSheetPtr sheet = lib.defaultSheet();
  EXPECT_NE(sheet, before);
  EXPECT_GT(lib.defaultSheetVersion(), sheetVersion) << "texts drawn from the old sheet are made again";
  ASSERT_EQ(sheet->sprites.size(), 3u);
  EXPECT_EQ(sheet->Get(0), added);
  EXPECT_EQ(sheet->Get(1), lib.white());
  // An unknown name keeps its place as null, so the indices of the other sprites do not shift.
  EXPECT_EQ(sheet->Get(2), nullptr);

  // The added shape is drawn in its place: opaque in the middle, clear at the corner.
  const std::vector<uint8_t>& px = added->texture->pixels();
  const int w = added->texture->width();
  const Rect& r = added->pixelRect;
  // Index of a pixel is (y * width + x) * 4, and + 3 picks its alpha. Here that is the middle of
  // the bar, and in the line below the lowest left pixel of its rect.
  EXPECT_EQ(px[(size_t(r.center().y) * size_t(w) + size_t(r.center().x)) * 4 + 3], 255);
  EXPECT_EQ(px[(size_t(r.yMin()) * size_t(w) + size_t(r.xMin())) * 4 + 3], 0);
}

}  // namespace
