// The real game drawn in windows of three shapes (9:16, a 9:19.5 phone and a
// wide desktop window) through an offscreen GL context: no black bars, every
// visible element inside the canvas, the home screen's coins at the top and
// its Play button at the bottom, the race's pause button at the top, a
// notice's backdrop over the whole window, a tap on Play starting the
// count-down, and a resize laid out at the next frame. The pictures go to the test output
// folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../engine/render/GlTestContext.h"
#include "content/Content.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "game/GameManager.h"
#include "racers/CharacterProgress.h"
#include "services/DailyReward.h"
#include "ui/Screens.h"

using namespace engine;

namespace {

struct Shape {
  const char* name;
  glm::ivec2 size;
};
const Shape kShapes[] = {{"9x16", {540, 960}}, {"9x19.5", {390, 844}}, {"wide", {960, 540}}};

// Named in test listings by the shape, not by its bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

std::string ShapeName(const ::testing::TestParamInfo<Shape>& info) {
  std::string n = info.param.name;
  std::replace(n.begin(), n.end(), '.', '_');
  return n;
}

struct WindowShape : ::testing::TestWithParam<Shape> {
  std::string dir;
  std::unique_ptr<TestWorld> world;

  void SetUp() override {
    KORVANTA_REQUIRE_GL();
    Application::Reset();
    Input::Reset();
    ASSERT_EQ(engine::testing::ResizeTestWindow(GetParam().size), GetParam().size);
    ASSERT_EQ(Input::screenSize(), Vec2(GetParam().size));
    // One folder per test and shape: ctest runs them in parallel processes.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    test = test.substr(0, test.find('/'));
    dir = std::string(KORVANTA_TEST_TMP) + "/window-shape/" + ShapeName({GetParam(), 0}) + "-" + test;
    std::filesystem::create_directories(dir);
    std::filesystem::remove_all(dir + "/data");
    world = std::make_unique<TestWorld>();
    ASSERT_TRUE(Prefs::Open(dir + "/data"));
    // Today's daily reward is taken, so the game opens on the home screen.
    DailyRewards::SetClock([] { return std::chrono::system_clock::from_time_t(1798106400); });
    Prefs::SetString(DailyRewards::kClaimKey,
                     "1," + DailyRewards::DateText(DailyRewards::LocalDayNumber(DailyRewards::Now())));
    Runtime::GetSystem<Renderer>();
    Runtime::GetSystem<UiRenderer>();
    content::RegisterContent();
    SceneManager::LoadScene(int(SceneId::Loading));
    Skipping(6);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex(), int(SceneId::GameScene));
  }
  void TearDown() override {
    DailyRewards::SetClock(nullptr);
    world.reset();
    Prefs::Close();
    Input::Reset();
    if (engine::testing::TestWindow()) engine::testing::ResizeTestWindow({540, 960});
  }

  /// Frames with nothing drawn: the game's clock moves without paying for pictures.
  void Skipping(int frames) {
    Graphics::SetAvailable(false);
    world->Frames(frames);
    Graphics::SetAvailable(true);
  }
  /// One drawn frame, kept as a PNG in the test output folder.
  PixelImage Shot(const std::string& what) {
    world->Frames(1);
    PixelImage img = Screenshot::Capture();
    Screenshot::WritePng(img, dir + "/" + what + ".png");
    return img;
  }
  UIManager& ui() { return *UIManager::Instance(); }

  /// No pixel along the window's border is the black of a bar.
  static void ExpectNoBars(const PixelImage& img, glm::ivec2 size = GetParam().size) {
    ASSERT_EQ(img.width, size.x);
    ASSERT_EQ(img.height, size.y);
    int black = 0;
    auto check = [&](int x, int y) {
      const uint8_t* p = img.At(x, y);
      if (p[0] + p[1] + p[2] < 12) ++black;
    };
    for (int x = 0; x < img.width; x += 3) check(x, 0), check(x, img.height - 1);
    for (int y = 0; y < img.height; y += 3) check(0, y), check(img.width - 1, y);
    EXPECT_EQ(black, 0) << "black pixels on the window's border";
  }

  /// Every visible graphic of the active canvases lies inside the canvas, and
  /// its size is its own, not the window's (nothing scaled apart from the rest).
  static void ExpectEverythingInside() {
    const Vec2 size = Canvas::size();
    for (Canvas* c : Canvas::ActiveCanvases()) {
      std::vector<Graphic*> graphics;
      c->gameObject()->GetComponentsInChildren<Graphic>(graphics);
      for (Graphic* g : graphics) {
        if (!g->isActiveAndEnabled() || g->color().w <= 0.01f) continue;
        const Rect r = RectTransform::Find(g->gameObject())->canvasRect();
        if (r.width <= 0.0f || r.height <= 0.0f) continue;
        const float slack = 1.0f;
        EXPECT_TRUE(r.xMin() >= -slack && r.yMin() >= -slack && r.xMax() <= size.x + slack &&
                    r.yMax() <= size.y + slack)
            << g->gameObject()->name() << " at " << r.xMin() << "," << r.yMin() << " size " << r.width << "x"
            << r.height << " leaves the " << size.x << "x" << size.y << " canvas";
      }
    }
  }
  static Rect RectOf(const Component* c) { return RectTransform::Find(c->gameObject())->canvasRect(); }
  /// Where the same element lies on a 9:16 window (laid out again for it, then back).
  static Rect ReferenceRectOf(const Component* c) {
    const glm::ivec2 real = Graphics::drawableSize();
    Graphics::SetDrawableSize({540, 960});
    Canvas::ForceUpdateCanvases();
    const Rect r = RectOf(c);
    Graphics::SetDrawableSize(real);
    Canvas::ForceUpdateCanvases();
    return r;
  }
  /// No two of these overlap.
  static void ExpectApart(const std::vector<const Component*>& widgets) {
    for (size_t i = 0; i < widgets.size(); ++i)
      for (size_t j = i + 1; j < widgets.size(); ++j) {
        const Rect a = RectOf(widgets[i]), b = RectOf(widgets[j]);
        const bool overlap = a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
        EXPECT_FALSE(overlap) << widgets[i]->gameObject()->name() << " overlaps " << widgets[j]->gameObject()->name();
      }
  }
  /// Same size as at 9:16 and the same gap to the top (or bottom) edge.
  static void ExpectAtEdge(const Component* c, bool top, const char* what) {
    const Rect now = RectOf(c), ref = ReferenceRectOf(c);
    const float h = Canvas::size().y;
    EXPECT_NEAR(now.width, ref.width, 0.5f) << what << " keeps its size";
    EXPECT_NEAR(now.height, ref.height, 0.5f) << what << " keeps its size";
    if (top)
      EXPECT_NEAR(h - now.yMax(), 1920.0f - ref.yMax(), 1.0f) << what << " keeps its distance from the top edge";
    else
      EXPECT_NEAR(now.yMin(), ref.yMin(), 1.0f) << what << " keeps its distance from the bottom edge";
  }
};

TEST_P(WindowShape, HomeFillsTheWindowWithCoinsAtTheTopAndPlayAtTheBottom) {
  Skipping(60);  // the home panel's show animation ends
  const Vec2 size = Canvas::size();
  if (GetParam().size.x * 16 <= GetParam().size.y * 9) {
    EXPECT_FLOAT_EQ(size.x, 1080.0f) << "a tall window keeps the reference width";
    EXPECT_GE(size.y, 1920.0f);
  } else {
    EXPECT_FLOAT_EQ(size.y, 1920.0f) << "a wide window keeps the reference height";
    EXPECT_GT(size.x, 1080.0f);
  }
  const PixelImage img = Shot("home");
  ExpectNoBars(img);
  ExpectEverythingInside();

  HomePanel& home = *ui().homePanel;
  ASSERT_TRUE(home.gameObject()->activeInHierarchy());
  const Rect panel = RectOf(&home);
  EXPECT_NEAR(panel.width, size.x, 1.0f) << "the home screen stretches across the canvas";
  EXPECT_NEAR(panel.height, size.y, 1.0f);
  ExpectAtEdge(home.txtCoins.get(), true, "the coin counter");
  ExpectAtEdge(home.btnPlay.get(), false, "Play");
  ExpectApart({home.txtCoins.get(), home.btnPlay.get()});
  const Rect play = RectOf(home.btnPlay.get());

  // A tap where Play is drawn presses it.
  const Vec2 at = Canvas::CanvasToScreen(play.center());
  EXPECT_TRUE(at.x > 0 && at.x < float(GetParam().size.x) && at.y > 0 && at.y < float(GetParam().size.y));
  Input::InjectPointer(PointerEvent::Type::Down, at);
  Input::BeginFrame();
  Skipping(1);
  Input::InjectPointer(PointerEvent::Type::Up, at);
  Input::BeginFrame();
  Skipping(1);
  EXPECT_TRUE(ui().countDownPanel->gameObject()->activeSelf()) << "the tap reached Play";
}

TEST_P(WindowShape, AResizedWindowIsLaidOutAgainAtTheNextFrame) {
  Skipping(60);
  HomePanel& home = *ui().homePanel;
  const Rect before = RectOf(home.txtCoins.get());
  const Vec2 beforeSize = Canvas::size();
  // To a shape of the other kind: tall becomes wide, wide becomes a tall phone.
  const bool wasTall = GetParam().size.x * 16 <= GetParam().size.y * 9;
  const glm::ivec2 next = wasTall ? glm::ivec2(900, 600) : glm::ivec2(400, 900);
  ASSERT_EQ(engine::testing::ResizeTestWindow(next), next);  // SDL's resize events, as a user's drag sends them
  const PixelImage img = Shot("resized");
  ExpectNoBars(img, next);
  ExpectEverythingInside();
  const Rect after = RectOf(home.txtCoins.get());
  // The counter sits in a top corner: its gaps to the top and to the nearer
  // side stay as they were while the canvas changes shape around it.
  const auto sideGap = [](const Rect& r, float width) { return std::min(r.xMin(), width - r.xMax()); };
  EXPECT_NEAR(sideGap(after, Canvas::size().x), sideGap(before, beforeSize.x), 1.0f) << "the coins kept their corner";
  EXPECT_NEAR(Canvas::size().y - after.yMax(), beforeSize.y - before.yMax(), 1.0f) << "the coins kept their corner";
  ExpectAtEdge(home.txtCoins.get(), true, "the coin counter");
  ExpectAtEdge(home.btnPlay.get(), false, "Play");
  const Rect panel = RectOf(&home);
  EXPECT_NEAR(panel.width, Canvas::size().x, 1.0f);
  EXPECT_NEAR(panel.height, Canvas::size().y, 1.0f);
}

TEST_P(WindowShape, RaceFillsTheWindowWithPauseAtTheTop) {
  ui().homePanel->btnPlay->Press();
  Skipping(int(4.5 * 60));  // the count-down to the start and a moment of the race
  ASSERT_EQ(GameManager::Instance->stateGame, StateGame::Playing);
  const PixelImage img = Shot("race");
  ExpectNoBars(img);
  ExpectEverythingInside();
  const Vec2 size = Canvas::size();
  InGamePanel& race = *ui().inGamePanel;
  const Rect panel = RectOf(&race);
  EXPECT_NEAR(panel.width, size.x, 1.0f) << "the race screen stretches across the canvas";
  EXPECT_NEAR(panel.height, size.y, 1.0f);
  ExpectAtEdge(race.btnPause.get(), true, "pause");
  ExpectAtEdge(race.txtCurLevel.get(), true, "the level label");
  std::vector<const Component*> hud = {race.btnPause.get(), race.txtCurLevel.get()};
  for (const auto& bar : race.characterProgresses)
    if (bar && bar->gameObject()->activeInHierarchy()) hud.push_back(bar.get());
  EXPECT_GE(hud.size(), 3u) << "a bar for each racer";
  ExpectApart(hud);
  // The round banner slides in from beyond the left edge and out beyond the right one at every width.
  const float halfBanner = RectOf(race.imgTitle.get()).width * 0.5f;
  EXPECT_LT(RectOf(race.startPosAnim.get()).center().x + halfBanner, 0.0f) << "the banner starts off screen";
  EXPECT_GT(RectOf(race.endPosAnim.get()).center().x - halfBanner, size.x) << "the banner ends off screen";
}

TEST_P(WindowShape, ANoticeCoversTheWholeWindowAndStaysInside) {
  Skipping(60);
  ui().noticePanel->ShowNotice("Notice", "A notice long enough to wrap onto a second line of the panel", nullptr);
  Skipping(60);
  ExpectNoBars(Shot("notice"));
  ExpectEverythingInside();
  const Rect panel = RectOf(ui().noticePanel.get());
  EXPECT_NEAR(panel.width, Canvas::size().x, 1.0f) << "its dimmed backdrop covers the canvas";
  EXPECT_NEAR(panel.height, Canvas::size().y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShape, ::testing::ValuesIn(kShapes), ShapeName);

}  // namespace
