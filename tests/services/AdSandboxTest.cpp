// The sandbox's test advert (labels, countdown on the real clock, close
// button), its settings in the data assets, and what it looks like on a
// phone screen through a real GL context (skipped where none can be made).
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include "AdFixture.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

using namespace adtest;
using AdSandbox::AdKind;
using AdSandbox::AdvertEnd;
using AdSandbox::TestAdvert;

namespace {

using SandboxTest = AdFixture;

// Follows `path` one name at a time through Find, so "Band/Title" looks up "Band" under the advert
// and then "Title" under that. A missing object or one without a Text gives "<missing
// Band/Title>", so the comparison fails with the path in its message instead of going through a
// null pointer.
std::string TextOf(TestAdvert* ad, const std::string& path) {
  engine::Transform* t = ad->transform();
  size_t start = 0;
  while (t && start <= path.size()) {
    const size_t slash = path.find('/', start);
    t = t->Find(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  auto* text = t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
  return text ? text->text() : "<missing " + path + ">";
}

TEST_F(SandboxTest, AdvertIsLabelledAndCountsDownOnTheRealClock) {
  std::vector<AdvertEnd> ends;
  TestAdvert* ad =
      TestAdvert::Open("VideoAds", AdKind::Rewarded, "rewardedVideo", 3.0, [&](AdvertEnd e) { ends.push_back(e); });
  EXPECT_EQ(TestAdvert::Current(), ad);
  EXPECT_EQ(TextOf(ad, "Band/Title"), "Test advert");
  EXPECT_EQ(TextOf(ad, "Network"), "VideoAds sandbox network");
  EXPECT_EQ(TextOf(ad, "Kind"), "Rewarded video");
  EXPECT_EQ(TextOf(ad, "Card/Unit"), "Unit: rewardedVideo");
  EXPECT_EQ(ad->txtCountdown->text(), "3");
  EXPECT_GE(ad->gameObject()->GetComponent<engine::Canvas>()->sortingOrder(), 1000) << "above every screen";

  engine::Time::timeScale(0.0f);  // the pause screen's interstitial plays on
  // Halfway through 3 s: the 1.5 s left are shown rounded up as "2", while the ring shows the
  // exact fraction, 0.5. With the time scale at zero, a countdown on scaled time would still read
  // "3".
  Seconds(1.5);
  EXPECT_EQ(ad->txtCountdown->text(), "2");
  EXPECT_NEAR(ad->imgRing->fillAmount(), 0.5f, 0.02f);
  EXPECT_EQ(ad->txtStatus->text(), "Reward in 2 s. Closing now skips it.");
  EXPECT_TRUE(ends.empty());
  // 1.5 + 1.6 = 3.1 s, just past the advert's length, so it ends by itself here.
  Seconds(1.6);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], AdvertEnd::Finished);
  EXPECT_EQ(TestAdvert::Current(), nullptr);
  engine::Time::timeScale(1.0f);

  // Closed early: ends once, as closed; the close button does nothing more.
  ad = TestAdvert::Open("Admob", AdKind::Interstitial, "unit", 2.0, [&](AdvertEnd e) { ends.push_back(e); });
  EXPECT_EQ(ad->txtStatus->text(), "Closes by itself in 2 s");
  Frames(3);
  // Taken before the first press, so that the second does not have to reach the button through an
  // advert that has already ended.
  engine::Ref<engine::Button> close = ad->btnClose;
  close->Press();
  close->Press();
  // Longer than the 2 s advert: a countdown still running after the close would add a Finished
  // entry. The two expected entries are one from each advert.
  Seconds(3.0);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[1], AdvertEnd::Closed);
}

TEST_F(SandboxTest, AdvertTornDownCountsAsClosed) {
  int closed = 0;
  TestAdvert::Open("Admob", AdKind::Interstitial, "unit", 2.0, [&](AdvertEnd e) { closed += e == AdvertEnd::Closed; });
  // Reset is called in the test body because the callback writes to the local `closed`, which no
  // longer exists when TearDown resets the engine.
  engine::Runtime::Reset();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(TestAdvert::Current(), nullptr);
}

TEST_F(SandboxTest, SettingsInTheDataAssets) {
  // The shipped assets load, and in test mode.
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  auto admob = engine::Assets::Load<GameCommon::GameAdvertisment::AdsData>("AdmodData");
  auto video = engine::Assets::Load<GameCommon::GameAdvertisment::VideoAdsData>("VideoAdsData");
  ASSERT_TRUE(admob && video);
  EXPECT_TRUE(admob->isTest);
  EXPECT_GT(admob->limitVideoReward, 0);
  EXPECT_EQ(video->placementVideoReward, "rewardedVideo");
  // Write puts its files in the test's own folder, so the root has to point back there or the rows
  // below would load the shipped asset instead.
  engine::Assets::SetRoot(dir + "/assets");

  // `sandbox` replaces the fixture's whole sandbox object rather than merging with it, so a key
  // left out of a row is absent from the file. `error` only has to occur somewhere in the reported
  // message.
  struct Row {
    json sandbox;
    std::string error;  // empty: reads
  };
  const Row rows[] = {
      {{{"failure", "show"}, {"fillRate", 0.25}}, ""},
      {{{"failure", "sometimes"}}, "field 'sandbox.failure': expected \"none\", \"load\" or \"show\""},
      {{{"fillRate", 1.5}}, "sandbox.fillRate"},
      {{{"loadDelay", -1}}, "sandbox.loadDelay"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sandbox.dump());
    Write("VideoAdsData", VideoAsset(r.sandbox));
    std::string error;
    // Each row overwrites the same asset file, so this relies on Load reading it again on every
    // pass.
    auto data = engine::Assets::Load<GameCommon::GameAdvertisment::VideoAdsData>("VideoAdsData", &error);
    if (r.error.empty()) {
      ASSERT_TRUE(data) << error;
      EXPECT_EQ(data->sandbox.failure, AdSandbox::Failure::Show);
      EXPECT_EQ(data->sandbox.fillRate, 0.25);
      // The fixture's Sandbox() would have given 0.5, so 1.0 can only come from the setting's own
      // default.
      EXPECT_EQ(data->sandbox.loadDelay, 1.0) << "absent: the default";
    } else {
      EXPECT_FALSE(data);
      EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
  }
}

TEST_F(SandboxTest, BannerShowsAndGoes) {
  AdmodAdvertisement* a = StartAdmob();
  a->ShowBanner(AdSandbox::first::AdPosition::Bottom);
  ASSERT_TRUE(a->bannerView);
  EXPECT_TRUE(a->bannerView->IsShown());
  a->RemoveBanner();
  Frames(1);
  EXPECT_FALSE(engine::FindObjectOfType<engine::Canvas>()) << "the strip is gone";
}

// --- On a phone screen -------------------------------------------------------

constexpr int kWidth = 540, kHeight = 960;

// One hidden window and GL context shared by the picture tests. The first Get makes them and later
// calls return the same result, including a failure: `context` is then null and `error` holds the
// reason used as the skip message.
struct GlContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;
  static GlContext& Get() {
    static GlContext c = Make();  // never torn down (see tests/engine/ui/ScreenshotTest.cpp)
    return c;
  }
  static GlContext Make() {
    GlContext c;
    // SDL picks its video driver during initialisation, so this has to be set first.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return c.error = std::string("no SDL video: ") + SDL_GetError(), c;
    // Context attributes apply to what is created after them, so they come before the window and
    // the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    c.window = SDL_CreateWindow("ad-test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!c.window) return c.error = std::string("no window: ") + SDL_GetError(), c;
    c.context = SDL_GL_CreateContext(c.window);
    if (!c.context) c.error = std::string("no GL 3.3 core context: ") + SDL_GetError();
    return c;
  }
};

struct AdvertPicture : AdFixture {
  // Both skips come before any engine state is changed. Graphics then gets its size and is marked
  // available before the base SetUp starts a fresh engine.
  void SetUp() override {
    GlContext& gl = GlContext::Get();
    if (!gl.context) GTEST_SKIP() << gl.error;
    if (!engine::FontLibrary::Instance().Default(engine::FontStyle::Bold)) GTEST_SKIP() << "no font through fontconfig";
    SDL_GL_MakeCurrent(gl.window, gl.context);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(gl.window, &w, &h);
    engine::Graphics::SetDrawableSize({w, h});
    engine::Graphics::SetAvailable(true);
    engine::Input::screenSize(engine::Vec2(float(kWidth), float(kHeight)));
    AdFixture::SetUp();
  }
  void TearDown() override {
    // The engine's objects go first, then the white texture gives up its GL object while Graphics
    // still counts as available.
    engine::Runtime::Reset();
    engine::Texture::White()->ReleaseGl();
    engine::Graphics::SetAvailable(false);
    AdFixture::TearDown();
  }
  // Draws one more frame over opaque black, which also moves the advert on by that frame, and
  // returns the RGBA pixels with the bottom row first, as glReadPixels delivers them.
  std::vector<uint8_t> Capture(const std::string& file) {
    const glm::ivec2 d = engine::Graphics::drawableSize();
    glViewport(0, 0, d.x, d.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Frames(1);
    glFinish();
    std::vector<uint8_t> px(size_t(d.x) * size_t(d.y) * 4);
    // Rows are packed without padding, matching the buffer's width * height * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d.x, d.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (const char* shots = std::getenv("KORVANTA_UI_SHOT_DIR")) {
      // PNG rows run from the top, so row 0 is copied to row d.y - 1. Only the saved picture is
      // flipped; the returned pixels stay bottom-up, as Marks needs them.
      std::vector<uint8_t> flipped(px.size());
      for (int y = 0; y < d.y; ++y)
        std::copy_n(&px[size_t(y) * size_t(d.x) * 4], size_t(d.x) * 4, &flipped[size_t(d.y - 1 - y) * size_t(d.x) * 4]);
      stbi_write_png((std::filesystem::path(shots) / file).c_str(), d.x, d.y, 4, flipped.data(), d.x * 4);
    }
    return px;
  }
  // Pixels inside a canvas rect that are far from `back` (text, icons).
  static int Marks(const std::vector<uint8_t>& px, const engine::Rect& r, glm::vec3 back) {
    const glm::ivec4 vp = engine::Graphics::viewport();
    const glm::ivec2 d = engine::Graphics::drawableSize();
    int n = 0;
    // Samples every third canvas unit, so the result counts samples, not pixels: a rect of 60 by
    // 200 gives 20 * 67 = 1340 of them.
    for (float y = r.yMin(); y < r.yMax(); y += 3.0f)
      for (float x = r.xMin(); x < r.xMax(); x += 3.0f) {
        // Turns the canvas point into a fraction of the reference size, then scales and shifts it
        // into the viewport, which need not fill the drawable. Canvas y and the pixel rows both
        // run upwards, so nothing is flipped.
        const engine::Vec2 p =
            engine::Vec2(vp.x, vp.y) + engine::Vec2(x, y) / engine::Canvas::referenceSize() * engine::Vec2(vp.z, vp.w);
        const int ix = std::clamp(int(p.x), 0, d.x - 1), iy = std::clamp(int(p.y), 0, d.y - 1);
        const uint8_t* c = &px[(size_t(iy) * size_t(d.x) + size_t(ix)) * 4];
        // The three channel differences are added, 765 at most. Against the page colour used
        // below, white scores about 683 and counts, while black scores about 82 and does not.
        if (std::abs(c[0] - back.x * 255) + std::abs(c[1] - back.y * 255) + std::abs(c[2] - back.z * 255) > 150) ++n;
      }
    return n;
  }
};

TEST_F(AdvertPicture, ReadsAsATestAdvert) {
  for (AdKind kind : {AdKind::Rewarded, AdKind::Interstitial}) {
    const bool rewarded = kind == AdKind::Rewarded;
    TestAdvert* ad = TestAdvert::Open(rewarded ? "Admob" : "VideoAds", kind,
                                      rewarded ? "sandbox-test/rewarded" : "video", rewarded ? 15.0 : 5.0, nullptr);
    // Leaves both adverts in mid-countdown, with about 10.8 s and 3.8 s to go, so the digits and
    // the close button are still up when the picture is taken.
    Seconds(rewarded ? 4.2 : 1.2);
    const auto px = Capture(rewarded ? "test_advert_rewarded.png" : "test_advert_interstitial.png");
    // Walks the path as TextOf does but returns the object's rect on the canvas. The path must
    // exist, since the last object found is used without a check.
    auto rectOf = [&](const std::string& path) {
      engine::Transform* t = ad->transform();
      for (size_t s = 0, e; t; s = e + 1) {
        e = path.find('/', s);
        t = t->Find(path.substr(s, e == std::string::npos ? e : e - s));
        if (e == std::string::npos) break;
      }
      return engine::RectTransform::Of(t->gameObject())->canvasRect();
    };
    const glm::vec3 band(1.0f, 0.82f, 0.10f), page(0.09f, 0.10f, 0.13f);
    EXPECT_GT(Marks(px, rectOf("Band/Title"), band), 200) << "the title is written on the band";
    // The counts above zero would also pass on a wrong background, where every sample is far from
    // `band`. Finding no marks on this bare strip shows that the band is really drawn in that
    // colour.
    EXPECT_EQ(Marks(px, engine::Rect(20, 1700, 60, 200), band), 0) << "the band's bare left end";
    EXPECT_GT(Marks(px, rectOf("Network"), page), 100) << "the network's name";
    EXPECT_GT(Marks(px, rectOf("Countdown"), page), 50) << "the countdown digits";
    EXPECT_GT(Marks(px, rectOf("Close"), page), 100) << "the close button";
    EXPECT_EQ(Marks(px, engine::Rect(20, 20, 200, 100), page), 0) << "nothing of the game shows through";
    // Ends this advert and runs a frame before the next kind is opened.
    ad->Close();
    Frames(1);
  }
}

}  // namespace
