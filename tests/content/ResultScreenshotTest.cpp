// The result screens drawn through a real GL context (Mesa offscreen, no
// display needed) at 540 x 960, in their longest case: a 15-letter name and a
// five-digit total (the widest a coin counter writes). The PNGs go to the
// test output folder; the checks read the screens' texts from their Text
// components and that each fits its box.
#include <epoxy/gl.h>

#include <set>

#include "../engine/render/GlTestContext.h"
#include "ResultFixture.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiRenderer.h"
#include "racers/CharacterController.h"
#include "racers/PlayerController.h"

using namespace resulttest;

namespace {

// The name ends up in the screenshot's file name, so it must be usable there; the size is the
// window's, in pixels.
struct Shape {
  const char* name;
  glm::ivec2 size;
};

// Each test races first with drawing off, then calls StartDrawing and Shoot, and finally checks
// the texts and boxes. The checks read the live components, not the picture.
struct ResultScreenshot : ResultFixture {
  Shape shape{"9x16", {540, 960}};

  // Without a GL context or a bold font the test is skipped, not failed: text sizes measured
  // without a font would mean nothing.
  void SetUp() override {
    KORVANTA_REQUIRE_GL();
    if (!FontLibrary::Instance().Default(FontStyle::Bold)) GTEST_SKIP() << "no font found through fontconfig";
  }
  // Runs after a skipped test too, hence the checks for a window. Drawing is switched off again so
  // that the next test races headless.
  void TearDown() override {
    if (engine::testing::TestWindow()) {
      // GL objects go while their context is still current.
      Runtime::Reset();
      Texture::White()->ReleaseGl();
      Graphics::SetAvailable(false);
    }
    ResultFixture::TearDown();
    Input::Reset();
    // The window is shared between tests, so a phone or desktop shape is not left behind for the
    // next one.
    if (engine::testing::TestWindow()) engine::testing::ResizeTestWindow({540, 960});
  }
  // Races headless (no drawing, so the race costs no more than elsewhere), then draws.
  void StartDrawing(Shape s = {"9x16", {540, 960}}) {
    shape = s;
    // The size really obtained is compared, since a window of another size would make every fit
    // check below speak for the wrong shape.
    ASSERT_EQ(engine::testing::ResizeTestWindow(s.size), s.size);
    Runtime::GetSystem<Renderer>();
    Runtime::GetSystem<UiRenderer>();
    Graphics::SetAvailable(true);
  }
  void Shoot(const std::string& name) {
    world->Frames(2);
    // Waits until GL has finished the frame, so the capture reads complete pixels.
    glFinish();
    const std::string path = std::string(KORVANTA_TEST_TMP) + "/screens/" + name + "-" + shape.name + ".png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const PixelImage img = Screenshot::Capture();
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(Screenshot::WritePng(img, path));
    // Not a blank frame.
    std::set<int> colours;
    // Looks at every 97th pixel, about 5,300 of a 540 x 960 frame. Each channel is cut to its top
    // 4 bits, so (255, 128, 0) becomes 0xF80 and slight shading does not count as a new colour. A
    // blank frame would give a single value.
    for (size_t i = 0; i < img.rgba.size(); i += 4 * 97)
      colours.insert((img.rgba[i] >> 4) << 8 | (img.rgba[i + 1] >> 4) << 4 | (img.rgba[i + 2] >> 4));
    EXPECT_GT(colours.size(), 12u) << name;
  }
  // The text is there, on screen, and fits its box.
  static void ExpectFits(Text* t, const std::string& want) {
    // Leaves this helper on a null text, so the lines below can use the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(), want);
    EXPECT_TRUE(t->gameObject()->activeInHierarchy()) << want;
    const TextLayout& l = t->layout();
    EXPECT_FALSE(l.truncated) << want;
    const Rect box = t->rectTransform()->rect();
    // Half a unit of slack absorbs rounding: a box 200 wide accepts text up to 200.5.
    EXPECT_LE(l.size.x, box.width + 0.5f) << want;
    EXPECT_LE(l.size.y, box.height + 0.5f) << want;
  }
  static Text* Label(Component* c) { return Label(c->gameObject()); }
  static Text* Label(GameObject* g) { return g->GetComponentInChildren<Text>(true); }
  // Every pair of `rects` apart (canvas units).
  static void ExpectApart(const std::vector<std::pair<std::string, Component*>>& items) {
    // Brings pending layout up to date first; otherwise the rectangles could still be those of the
    // previous window shape.
    Canvas::ForceUpdateCanvases();
    // Compares each pair once, so five items make ten checks.
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        const Rect a = RectTransform::Of(items[i].second->gameObject())->canvasRect();
        const Rect b = RectTransform::Of(items[j].second->gameObject())->canvasRect();
        // Strict comparisons, so boxes that merely touch count as apart: 0 to 100 and 100 to 200
        // do not overlap.
        const bool overlap = a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
        EXPECT_FALSE(overlap) << items[i].first << " overlaps " << items[j].first;
      }
  }
  // Inside the canvas, whatever the window's shape.
  static void ExpectOnScreen(const std::vector<Component*>& items) {
    Canvas::ForceUpdateCanvases();
    for (Component* c : items) {
      const Rect r = RectTransform::Of(c->gameObject())->canvasRect();
      // The limits are taken from the item's own canvas, in the same units as its rectangle, so no
      // pixel sizes are involved.
      const Rect canvas =
          RectTransform::Of(c->gameObject()->GetComponentInParent<Canvas>()->gameObject())->canvasRect();
      EXPECT_TRUE(r.xMin() >= canvas.xMin() && r.xMax() <= canvas.xMax() && r.yMin() >= canvas.yMin() &&
                  r.yMax() <= canvas.yMax())
          << c->gameObject()->name() << " is cut by the window";
    }
  }
  const std::string kLongName = "WWWWWWWWWWWWWWW";
};

}  // namespace

TEST_F(ResultScreenshot, WinAndLossScreensShowTheirTextsAndFit) {
  Prepare({{"three", StraightLevel(3)}});
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  ASSERT_TRUE(Shown(ui().winPanel.get()));
  WinPanel* win = ui().winPanel.get();
  // The longest case: a 15-letter name on the board, a five-digit total.
  PlayerController::Instance->nameCharacter = kLongName;
  // The rows were written when the race ended, so the board is filled again to take up the long
  // name.
  win->GetBoard();
  DataCache::TotalCoins(99999);
  win->Show(nullptr);
  // The coin label climbs to its total, so it needs this second before it can read 99999.
  world->Seconds(1.0);
  // A taller phone and a wide desktop window first: the same checks hold.
  for (Shape s : {Shape{"9x19.5", {390, 844}}, Shape{"wide", {960, 540}}}) {
    SCOPED_TRACE(s.name);
    StartDrawing(s);
    Shoot("win");
    ExpectFits(win->txtCoins.get(), "99999");
    // The counter is represented by its parent's image, the whole box around the digits, which is
    // larger than the text alone.
    ExpectApart({{"coins", win->txtCoins->transform()->parent()->gameObject()->GetComponent<Image>()},
                 {"title", win->transform()->Find("Title/Face")->gameObject()->GetComponent<Text>()},
                 {"board", win->transform()->Find("Board")->gameObject()->GetComponent<RectTransform>()},
                 {"video", win->btnVideo.get()},
                 {"next", win->btnNext.get()}});
    ExpectOnScreen({win->btnNext.get(), win->btnVideo.get(), win->txtCoins.get()});
  }
  // Back to the default 9x16 shape, which the rest of this test uses.
  StartDrawing();
  Shoot("win");
  ExpectFits(win->gameObject()->transform()->Find("Title/Face")->gameObject()->GetComponent<Text>(), "YOU QUALIFIED!");
  {
    // The banner keeps clear of both side edges: its letters end well inside the window.
    Text* title = win->transform()->Find("Title/Face")->gameObject()->GetComponent<Text>();
    const float canvasWidth =
        RectTransform::Of(title->gameObject()->GetComponentInParent<Canvas>()->gameObject())->canvasRect().width;
    // Sixty canvas units stay free on each side, 120 in all.
    EXPECT_LE(title->layout().size.x, canvasWidth - 2 * 60.0f);
  }
  ExpectFits(win->txtCoins.get(), "99999");
  ASSERT_EQ(gm().characterBoard.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    ExpectFits(Label(win->listWinner[i].get()), std::to_string(i + 1) + ". " + gm().characterBoard[i]->nameCharacter);
  // The loop above compares the rows with whatever names the board holds. This makes sure the
  // 15-letter one was among them, so the longest case was really measured.
  EXPECT_NE(std::find_if(gm().characterBoard.begin(), gm().characterBoard.end(),
                         [&](auto& c) { return c->nameCharacter == kLongName; }),
            gm().characterBoard.end());
  ExpectFits(Label(win->btnNext.get()), "NEXT");
  ExpectFits(Label(win->btnVideo.get()), "+300 <sprite=0>");
  ExpectApart({{"coins", win->txtCoins->transform()->parent()->gameObject()->GetComponent<Image>()},
               {"title", win->transform()->Find("Title/Face")->gameObject()->GetComponent<Text>()},
               {"board", win->transform()->Find("Board")->gameObject()->GetComponent<RectTransform>()},
               {"video", win->btnVideo.get()},
               {"next", win->btnNext.get()}});
  EXPECT_LE(UiRenderer::Instance().stats().drawCalls, 2) << "one atlas, one batch or two";

  // The reward video's notice over the win screen.
  ui().noticePanel->ShowNotice("", "Congrats! You Collected 300 <sprite=0>", nullptr);
  Shoot("win-reward-notice");
  ExpectFits(ui().noticePanel->txtContent.get(), "Congrats! You Collected 300 <sprite=0>");
  Canvas::ForceUpdateCanvases();
  // The middle of the notice's text is where a tap would land. The topmost graphic there must
  // belong to the notice, or the screen below would take the tap.
  const Vec2 noticeAt = RectTransform::Of(ui().noticePanel->txtContent->gameObject())->canvasRect().center();
  Graphic* top = EventSystem::Instance().RaycastTop(noticeAt);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->transform()->IsChildOf(ui().noticePanel->transform())) << "the notice is on top";
  ui().noticePanel->Hide();

  // The loss screen over the same board.
  LossPanel* loss = ui().lossPanel.get();
  // The win screen is hidden without pressing Next, so the race and its board stay as they are and
  // the loss screen lists the same three racers.
  win->gameObject()->SetActive(false);
  ui().ShowLoss();
  Shoot("loss");
  ExpectFits(loss->gameObject()->transform()->Find("Title/Face")->gameObject()->GetComponent<Text>(), "ELIMINATED");
  ExpectFits(loss->txtCoins.get(), "99999");
  ExpectFits(Label(loss->btnReplay.get()), "REPLAY");
  ExpectFits(Label(loss->btnVideo.get()), "+100 <sprite=0>");
  for (size_t i = 0; i < 3; ++i)
    ExpectFits(Label(loss->listWinner[i].get()), std::to_string(i + 1) + ". " + gm().characterBoard[i]->nameCharacter);
}

TEST_F(ResultScreenshot, BonusResultShowsTheCoinsEarnedAndLaterNoThanks) {
  Prepare({{"bonus", StraightLevel(1)}});
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  ASSERT_TRUE(RaceToResult());
  LevelBonusPanel* bonus = ui().levelBonusPanel.get();
  ASSERT_TRUE(Shown(bonus));
  DataCache::TotalCoins(99999);
  // The panel takes the earned coins from the map when it is shown, so the value is set before
  // Show and appears as +9990.
  MapManger::Instance->CoinsBonus = 9990;
  bonus->Show(nullptr);
  // Show starts the wait for No thanks afresh. 1.5 s outlasts its 1.3 s, so the button is there to
  // be drawn and measured.
  world->Seconds(1.5);
  StartDrawing();
  Shoot("bonus");
  ExpectFits(bonus->gameObject()->transform()->Find("Title/Face")->gameObject()->GetComponent<Text>(), "LEVEL BONUS");
  ExpectFits(bonus->txtCoinEarn.get(), "<sprite=0>+9990");
  ExpectFits(bonus->txtCoins.get(), "99999");
  ExpectFits(Label(bonus->btnPlayAgain.get()), "PLAY AGAIN");
  ExpectFits(Label(bonus->btnNothank.get()), "No thanks");
  ExpectApart({{"coins", bonus->txtCoins->transform()->parent()->gameObject()->GetComponent<Image>()},
               {"earned", bonus->transform()->Find("Earned")->gameObject()->GetComponent<RectTransform>()},
               {"again", bonus->btnPlayAgain.get()},
               {"no thanks", bonus->btnNothank.get()}});
}
