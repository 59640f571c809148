// Draws a UI scene with every widget kind through a real GL context (Mesa
// offscreen, no display needed) and checks the picture on coarse properties.
// Skipped, with the reason, where no context can be made.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "UiFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerReceiver.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;
using namespace engine::uitest;

namespace {

// Builds scenes in canvas units, renders a frame into a hidden SDL window and reads the pixels
// back to compare colours at chosen points. Both tests share the context that GlContext makes on
// first use; SetUp makes it current and reports the surface and screen sizes before the base
// fixture sets up. Capture runs one frame and returns its pixels, and At maps a canvas point into
// them for Near and Bright. At this window size the canvas scale is 0.5, so canvas point (200,
// 1450) lands on pixel (100, 725).
constexpr int kWidth = 600, kHeight = 960;  // a little wider than 9:16: the canvas grows to 1200 x 1920

// One hidden window and context for the whole test program. It is never
// torn down: unloading Mesa's driver mid-run would hide what it allocated
// from the leak checker's view and report it as lost.
struct GlContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;

  // The local static runs Make once, on the first call. A failure is kept too, so a later test
  // skips with the same stored error instead of trying again.
  static GlContext& Get() {
    static GlContext c = Make();
    return c;
  }
  // Every early return leaves context null with error filled in. SetUp tests nothing but the
  // context, so a step added here has to keep that pairing.
  static GlContext Make() {
    GlContext c;
    // SDL chooses its video driver during the init below, so this comes first; the 1 replaces a
    // value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      c.error = std::string("no SDL video: ") + SDL_GetError();
      return c;
    }
    // SDL applies these attributes when it creates the window and the context, so they are set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    c.window = SDL_CreateWindow("ui-test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!c.window) {
      c.error = std::string("no window: ") + SDL_GetError();
      return c;
    }
    c.context = SDL_GL_CreateContext(c.window);
    if (!c.context) c.error = std::string("no GL 3.3 core context: ") + SDL_GetError();
    return c;
  }
};

struct Screenshot : UiFixture {
  void SetUp() override {
    GlContext& gl = GlContext::Get();
    if (!gl.context) GTEST_SKIP() << gl.error;
    SDL_GL_MakeCurrent(gl.window, gl.context);
    int w = 0, h = 0;
    // The drawable size is in pixels: Capture allocates its buffer from it and At indexes with it.
    SDL_GL_GetDrawableSize(gl.window, &w, &h);
    Graphics::SetDrawableSize({w, h});
    Graphics::SetAvailable(true);
    Input::screenSize(Vec2(float(kWidth), float(kHeight)));
    UiFixture::SetUp();
  }

  void TearDown() override {
    // GL objects go while their context is still current.
    Runtime::Reset();
    Texture::White()->ReleaseGl();
    Graphics::SetAvailable(false);
  }

  std::vector<uint8_t> Capture() {
    const glm::ivec2 d = Graphics::drawableSize();
    // Black differs from the scenes' background, so a strip the UI fails to cover reads as (0, 0,
    // 0) and not as about (38, 51, 89).
    glClearColor(0, 0, 0, 1);
    glViewport(0, 0, d.x, d.y);
    glClear(GL_COLOR_BUFFER_BIT);
    // Exactly one frame per capture, which is what lets the second test compare upload counts
    // between captures.
    Frame();  // the UI renderer draws
    glFinish();
    std::vector<uint8_t> px(size_t(d.x) * size_t(d.y) * 4);
    // Rows carry no padding, so pixel (x, y) starts at byte (y * width + x) * 4, the formula At
    // uses.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d.x, d.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;  // bottom row first
  }
  // The pixel under a canvas point.
  static glm::u8vec4 At(const std::vector<uint8_t>& px, Vec2 canvasPoint) {
    // The viewport's offset is added because it need not start at the window's corner. Canvas y
    // and the rows read back both run upwards, so no flip is needed.
    const glm::ivec4 vp = Graphics::viewport();
    const Vec2 d = Vec2(vp.x, vp.y) + canvasPoint / Canvas::size() * Vec2(vp.z, vp.w);
    // A point on the far edge maps one past the last pixel: canvas x 1200 gives 600, which is
    // clamped to 599.
    const int x = std::clamp(int(d.x), 0, Graphics::drawableSize().x - 1);
    const int y = std::clamp(int(d.y), 0, Graphics::drawableSize().y - 1);
    const uint8_t* p = &px[(size_t(y) * size_t(Graphics::drawableSize().x) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Compares red, green and blue and ignores alpha. The wanted value is truncated to a byte, so
  // 0.15 becomes 38 and the default tolerance accepts 26 to 50.
  static bool Near(glm::u8vec4 a, Vec3 want, int tol = 12) {
    return std::abs(int(a.x) - int(want.x * 255)) <= tol && std::abs(int(a.y) - int(want.y * 255)) <= tol &&
           std::abs(int(a.z) - int(want.z * 255)) <= tol;
  }
  // Bright pixels (text) inside a canvas rect.
  static int Bright(const std::vector<uint8_t>& px, const Rect& r) {
    int n = 0;
    // Two canvas units are one pixel at scale 0.5, so the result counts pixels here; at another
    // scale it would count samples.
    for (float y = r.yMin(); y < r.yMax(); y += 2.0f)
      for (float x = r.xMin(); x < r.xMax(); x += 2.0f) {
        const auto p = At(px, Vec2(x, y));
        // All three channels must be high, so the red swatch and the yellow ring, whose blue is
        // about 51, don't count as text.
        if (p.x > 200 && p.y > 200 && p.z > 200) ++n;
      }
    return n;
  }
};

TEST_F(Screenshot, EveryWidgetKindDrawsWhereItIs) {
  if (!FontLibrary::Instance().Default(FontStyle::Bold)) GTEST_SKIP() << "no font found through fontconfig";
  const Vec3 background(0.15f, 0.2f, 0.35f), red(0.9f, 0.1f, 0.1f), row(0.2f, 0.7f, 0.3f);
  Image* bg = UiFactory::CreateImage(root, "Background", "", Vec2(0), Vec4(background, 1));
  bg->rectTransform()->Stretch();

  Text* title = UiFactory::CreateText(root, "Title", "KORVANTA", 120, Vec2(900, 200), TextAnchor::MiddleCenter);
  Centre(title->rectTransform(), Vec2(540, 1750));
  Image* swatch = UiFactory::CreateImage(root, "Swatch", "", Vec2(200, 200), Vec4(red, 1));
  Centre(swatch->rectTransform(), Vec2(200, 1450));
  Image* ring = UiFactory::CreateImage(root, "Countdown", "circle", Vec2(200, 200), Vec4(1, 0.8f, 0.2f, 1));
  Centre(ring->rectTransform(), Vec2(880, 1450));
  ring->type(Image::Type::Filled);
  ring->fillMethod(Image::FillMethod::Radial360);
  ring->fillOrigin(Image::kRadialTop);
  ring->fillAmount(0.25f);  // clockwise from the top: the upper-right quarter only

  Button* play = MakeButton("Play", Vec2(540, 1450), Vec2(300, 140));
  play->gameObject()->GetComponentInChildren<Text>()->text("PLAY");
  Button* pause = UiFactory::CreateIconButton(root, "Pause", "icon_pause", Vec2(120));
  Centre(pause->gameObject()->GetComponent<RectTransform>(), Vec2(100, 1800));
  Slider* slider = UiFactory::CreateSlider(root, "Music", Vec2(700, 60));
  Centre(slider->gameObject()->GetComponent<RectTransform>(), Vec2(540, 1250));
  slider->value(0.6f);
  InputField* field = UiFactory::CreateInputField(root, "Name", "Your name", Vec2(700, 110));
  Centre(field->gameObject()->GetComponent<RectTransform>(), Vec2(540, 1100));
  field->text("Player");
  Image* bar = UiFactory::CreateProgressBar(root, "Progress", Vec2(700, 60), Vec4(1), Vec4(0.3f, 0.9f, 0.3f, 1));
  Centre(bar->rectTransform(), Vec2(540, 960));
  UiFactory::CreateText(bar->gameObject(), "Coins", "<sprite=0> 200", 44, Vec2(300, 60));

  ScrollRect* list = UiFactory::CreateScrollView(root, "List", Vec2(800, 500));
  // The viewport spans x 140 to 940, which the row samples at x 160 further down depend on.
  Centre(list->gameObject()->GetComponent<RectTransform>(), Vec2(540, 500));  // 250..750
  list->content()->gameObject()->AddComponentWith<VerticalLayoutGroup>([](VerticalLayoutGroup& g) { g.spacing = 20; });
  list->content()->gameObject()->AddComponentWith<ContentSizeFitter>(
      [](ContentSizeFitter& f) { f.verticalFit = ContentSizeFitter::FitMode::PreferredSize; });
  // Eight rows of 150 with seven gaps of 20 make 1340 units of content in a viewport of 500, so
  // there is plenty to clip.
  for (int i = 0; i < 8; ++i) {
    Image* r =
        UiFactory::CreateImage(list->content()->gameObject(), "Row", "panel_small", Vec2(800, 150), Vec4(row, 1));
    UiFactory::CreateText(r->gameObject(), "Label", "Game " + std::to_string(i + 1), 50, Vec2(600, 100));
  }
  list->content()->anchoredPosition(Vec2(0, 60));  // the first row partly scrolled out at the top
  // Created after the widgets sampled below, whose colours must still match, so the surface must
  // not paint over them.
  UiFactory::CreateTouchSurface(root, "Run", true);

  const std::vector<uint8_t> px = Capture();
  const glm::ivec2 d = Graphics::drawableSize();
  if (const char* dir = std::getenv("KORVANTA_UI_SHOT_DIR")) {
    std::vector<uint8_t> flipped(px.size());
    // The rows read back start at the bottom and a PNG starts at the top, so row 0 is copied to
    // row 959.
    for (int y = 0; y < d.y; ++y)
      std::copy_n(&px[size_t(y) * size_t(d.x) * 4], size_t(d.x) * 4, &flipped[size_t(d.y - 1 - y) * size_t(d.x) * 4]);
    stbi_write_png((std::filesystem::path(dir) / "ui_widgets.png").c_str(), d.x, d.y, 4, flipped.data(), d.x * 4);
  }

  EXPECT_GE(UiRenderer::Instance().stats().drawCalls, 1);
  // The upper bound guards batching: sprites, text, inline icons and the clipped list together may
  // cost two draws at most, so a change that splits the batch further fails here.
  EXPECT_LE(UiRenderer::Instance().stats().drawCalls, 2);
  // Not blank, and the background reaches every edge of the window: no bars.
  int distinct = 0;
  std::vector<bool> seen(4096, false);
  for (size_t i = 0; i < px.size(); i += 4) {
    // Four bits per channel give 4096 buckets, so tiny shading differences don't count as new
    // colours. The background (38, 51, 89) becomes 2, 3, 5, which is key 565.
    const int key = (px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4);
    if (!seen[size_t(key)]) seen[size_t(key)] = true, ++distinct;
  }
  EXPECT_GT(distinct, 20);
  EXPECT_FLOAT_EQ(Canvas::size().x, 1200.0f);
  EXPECT_FLOAT_EQ(Canvas::size().y, 1920.0f);
  // These are raw pixel positions that bypass At, so a bar outside the viewport would be noticed.
  for (glm::ivec2 p : {glm::ivec2(2, d.y / 2), glm::ivec2(d.x - 3, d.y / 2), glm::ivec2(d.x - 3, 2)}) {
    const uint8_t* edge = &px[(size_t(p.y) * size_t(d.x) + size_t(p.x)) * 4];
    EXPECT_TRUE(Near({edge[0], edge[1], edge[2], 255}, background)) << "background at pixel " << p.x << "," << p.y;
  }

  // Colours where the images are.
  EXPECT_TRUE(Near(At(px, Vec2(200, 1450)), red)) << "the red swatch";
  EXPECT_TRUE(Near(At(px, Vec2(60, 40)), background)) << "background in an empty corner";
  // The ring is centred on (880, 1450) with radius 100. This point is 50 right and 50 up, in the
  // middle of the filled quarter; the next one is 50 left and 50 down, inside the circle but
  // outside the fill.
  EXPECT_TRUE(Near(At(px, Vec2(930, 1500)), Vec3(1, 0.8f, 0.2f), 20)) << "filled quarter of the ring";
  EXPECT_TRUE(Near(At(px, Vec2(830, 1400)), background)) << "unfilled part of the ring";
  // With the content 60 above the viewport's top edge at 750, the first row covers 660 to 810 and
  // the second 490 to 640. So y 600 is in the second row, and y 770 would show the first row if
  // clipping failed.
  EXPECT_TRUE(Near(At(px, Vec2(160, 600)), row, 20)) << "a list row inside the viewport";
  EXPECT_TRUE(Near(At(px, Vec2(160, 770)), background)) << "rows are clipped above the viewport";

  // Text pixels where the labels are, none in a plain area of the same size.
  const Rect titleRect = title->rectTransform()->canvasRect();
  // The 900 x 200 rect yields 450 x 100 samples, so 300 is a low bar that doesn't depend on the
  // font found.
  EXPECT_GT(Bright(px, titleRect), 300) << "the title";
  EXPECT_EQ(Bright(px, Rect(100, 20, 800, 200)), 0) << "empty background";
  const Rect fieldRect = field->textComponent()->rectTransform()->canvasRect();
  int dark = 0;
  for (float x = fieldRect.xMin(); x < fieldRect.xMax(); x += 2.0f) {
    const auto p = At(px, Vec2(x, fieldRect.center().y));
    // The limit of 80 lies below the background's blue of 89, so background showing through would
    // not pass for dark text.
    if (p.x < 80 && p.y < 80 && p.z < 80) ++dark;
  }
  EXPECT_GT(dark, 10) << "dark text on the white field";
}

// The kept buffers must be reused while nothing changes and refreshed as soon as a colour or
// position does. Pixels and the upload counter are both checked, since a stale picture could come
// with a correct count.
TEST_F(Screenshot, AStillScreenIsUploadedOnceAndAChangeIsDrawn) {
  const Vec3 background(0.15f, 0.2f, 0.35f), red(0.9f, 0.1f, 0.1f), green(0.1f, 0.8f, 0.2f);
  UiFactory::CreateImage(root, "Background", "", Vec2(0), Vec4(background, 1))->rectTransform()->Stretch();
  Image* swatch = UiFactory::CreateImage(root, "Swatch", "", Vec2(200, 200), Vec4(red, 1));
  Centre(swatch->rectTransform(), Vec2(300, 1000));
  UiRenderer& r = UiRenderer::Instance();

  const std::vector<uint8_t> first = Capture();
  const uint64_t uploads = r.uploads();
  EXPECT_GE(uploads, 1u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Capture(), first) << "frame " << i << " draws the kept buffers";
  EXPECT_EQ(r.uploads(), uploads) << "nothing changed, nothing sent";
  EXPECT_TRUE(Near(At(first, Vec2(300, 1000)), red));

  swatch->color(Vec4(green, 1));
  const std::vector<uint8_t> changed = Capture();
  // Exactly one more upload: the counter was read after the first capture, and the three still
  // frames must not have raised it.
  EXPECT_EQ(r.uploads(), uploads + 1);
  EXPECT_TRUE(Near(At(changed, Vec2(300, 1000)), green)) << "the new colour is drawn";
  // The square is 200 wide, so it moves from x 200..400 to 600..800. The two don't overlap, and
  // the old centre must show background again.
  swatch->rectTransform()->anchoredPosition(Vec2(700, 1000));
  const std::vector<uint8_t> moved = Capture();
  EXPECT_TRUE(Near(At(moved, Vec2(700, 1000)), green));
  EXPECT_TRUE(Near(At(moved, Vec2(300, 1000)), background)) << "and nothing is left where it was";
}

}  // namespace
