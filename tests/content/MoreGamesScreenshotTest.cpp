// The more-games list and the full-screen promotion of the real game, filled
// from a catalogue served on 127.0.0.1 and drawn through a real GL context
// (offscreen) at 540x960, in their hardest case: a name at the catalogue's
// 120-byte cap (in words, and as one unbroken run of wide letters) and a
// description at its 1000-byte cap. The PNGs go to the test output folder;
// the checks read the laid-out texts and the pixels of the drawn banner.
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "LocalHttpServer.h"
#include "ScreenshotWindow.h"
#include "engine/net/WebClient.h"
#include "engine/render/Screenshot.h"
#include "services/AppData.h"
#include "services/GetAppData.h"
#include "services/ObjectApp.h"
#include "ui/FrameBase.h"

using namespace engine;

namespace {

// The banner's colour, found nowhere else on the screen.
constexpr unsigned char kBannerRgb[3] = {255, 0, 255};

std::string Repeat(const std::string& piece, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += piece;
  s.resize(bytes);
  return s;
}

struct MoreGamesScreenshot : screenshots::RenderedGame {
  nettest::LocalHttpServer server;
  const CatalogueLimits limits;
  const std::string wordyName =
      "Super Turbo Island Racing Adventure: The Great Escape from Coconut Bay and the Seven Secret Lighthouses of the "
      "Far North";
  const std::string unbrokenName = Repeat("W", limits.maxNameBytes);
  const std::string longDescription = Repeat("Race across islands, dodge traps and win. ", limits.maxDescriptionBytes);

  void SetUp() override {
    RenderedGame::SetUp();
    if (IsSkipped()) return;
    server.Route("/generate_204", {204, "text/plain", "", ""});
    nlohmann::json data = nlohmann::json::array();
    for (const std::string& name : {wordyName, unbrokenName, std::string("Alpha")}) {
      const std::string id = std::to_string(data.size());
      data.push_back({{"name", name},
                      {"description", name == "Alpha" ? "A short one." : longDescription},
                      {"link_download", "https://store.example/" + id},
                      {"image", server.Url("/logo" + id + ".png")},
                      {"image_cover", server.Url("/cover.png")},
                      {"star", 4.5}});
      server.Route("/logo" + id + ".png", {200, "image/png", "", nettest::MakePng(200, 200, 40, 160, 220)});
    }
    server.Route("/cover.png",
                 {200, "image/png", "", nettest::MakePng(320, 156, kBannerRgb[0], kBannerRgb[1], kBannerRgb[2])});
    server.Route("/catalogue.json", {200, "application/json", "", nlohmann::json{{"data", data}}.dump()});
    const nlohmann::json settings = {{"urlAndroid", server.Url("/catalogue.json")},
                                     {"urlCheckInternet", server.Url("/generate_204")},
                                     {"connectTimeout", 2},
                                     {"timeout", 5}};
    Write("MoreGamesData", settings.dump());
  }

  GetAppData& loader() { return *ui().getAppData; }
  // Frames until the check, the catalogue and every picture are in.
  bool LoadAll() {
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
      world->Frames(1);
      if (!loader().busy() && WebClient::Instance().pending() == 0 && loader().appFull()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  PixelImage Shot(const std::string& name) {
    world->Frames(int(GameCommon::UI::FrameBase::kShowSeconds * 60.0f) + 4);
    const std::string folder = std::string(KORVANTA_TEST_TMP) + "/screens";
    std::filesystem::create_directories(folder);
    PixelImage img = Screenshot::Capture();
    EXPECT_TRUE(Screenshot::WritePng(img, folder + "/" + name + ".png"));
    return img;
  }
  std::vector<ObjectApp*> Rows() {
    std::vector<ObjectApp*> rows;
    for (auto& ch : loader().objAppTmp->transform()->parent()->gameObject()->children())
      if (ch->activeSelf())
        if (auto* row = ch->GetComponent<ObjectApp>()) rows.push_back(row);
    return rows;
  }
  static Rect CanvasRectOf(const Component* c) { return RectTransform::Of(c->gameObject())->canvasRect(); }
  static bool Inside(const Rect& in, const Rect& out) {
    return in.xMin() >= out.xMin() - 0.5f && in.xMax() <= out.xMax() + 0.5f && in.yMin() >= out.yMin() - 0.5f &&
           in.yMax() <= out.yMax() + 0.5f;
  }
  static bool Apart(const Rect& a, const Rect& b) {
    return a.xMax() <= b.xMin() || b.xMax() <= a.xMin() || a.yMax() <= b.yMin() || b.yMax() <= a.yMin();
  }
  // The text's drawn block stays in its rect, in at most `maxLines` lines.
  static void ExpectContained(const Text* t, size_t maxLines, const std::string& what) {
    const TextLayout& laid = t->layout();
    const Rect box = t->rectTransform()->rect();
    EXPECT_LE(laid.lines.size(), maxLines) << what;
    EXPECT_LE(laid.size.x, box.width + 0.5f) << what << " is wider than its box";
    EXPECT_LE(laid.size.y, box.height + 0.5f) << what << " spills out of its box";
  }
  // The panel's title: whole, on one line, inside its box, clear of the close button.
  static void ExpectTitleClearOfClose(GameCommon::UI::FrameBase* panel, const std::string& want) {
    Transform* t = panel->transform()->Find("Title");
    Text* title = t ? t->gameObject()->GetComponent<Text>() : nullptr;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), want);
    ExpectContained(title, 1, want);
    EXPECT_FALSE(title->layout().truncated) << want;
    EXPECT_TRUE(Apart(CanvasRectOf(title), CanvasRectOf(panel->btnClose.get())))
        << want << " runs into the close button";
  }
};

TEST_F(MoreGamesScreenshot, LongNamesStayInTheirRows) {
  Boot();
  ASSERT_TRUE(LoadAll());
  ASSERT_EQ(Rows().size(), 3u);
  ASSERT_EQ(wordyName.size(), limits.maxNameBytes);
  ui().ShowListMoreApp(nullptr, nullptr);
  ASSERT_TRUE(Shown(ui().moreApp.get()));
  Shot("moregames-list");
  Canvas::ForceUpdateCanvases();

  for (ObjectApp* row : Rows()) {
    const std::string name = row->txtName->text();
    SCOPED_TRACE(name.substr(0, 12));
    const bool isLong = name.size() == limits.maxNameBytes;
    ExpectContained(row->txtName.get(), 2, "the name");
    EXPECT_EQ(row->txtName->layout().truncated, isLong) << "a long name ends in an ellipsis, a short one is whole";
    ExpectContained(row->txtDes.get(), 2, "the description");
    EXPECT_EQ(row->txtDes->layout().truncated, row->txtDes->text().size() > 100);

    // Every part inside the row; the texts clear of each other, the logo,
    // the install button and the rating line.
    const Rect rowRect = CanvasRectOf(row);
    const std::vector<const Component*> parts = {row->txtName.get(), row->txtDes.get(), row->logo.get(),
                                                 row->btnInstall.get(), row->review.get()};
    for (const Component* part : parts)
      EXPECT_TRUE(Inside(CanvasRectOf(part), rowRect)) << part->gameObject()->name() << " leaves its row";
    for (size_t i = 0; i < 2; ++i)
      for (size_t j = i + 1; j < parts.size(); ++j) {
        EXPECT_TRUE(Apart(CanvasRectOf(parts[i]), CanvasRectOf(parts[j])))
            << parts[i]->gameObject()->name() << " overlaps " << parts[j]->gameObject()->name();
      }
  }
  ExpectTitleClearOfClose(ui().moreApp.get(), "MORE GAMES");
}

TEST_F(MoreGamesScreenshot, ThePromotionKeepsItsBannerShapeAndItsTitleClearOfClose) {
  Boot();
  ASSERT_TRUE(LoadAll());
  ASSERT_TRUE(loader().bannerFull->overrideSprite()) << "the banner arrived";
  ASSERT_TRUE(ui().ShowMoreApp(nullptr));
  const PixelImage img = Shot("moregames-promotion");
  ASSERT_FALSE(img.empty());

  // Where the banner's colour is drawn: the picture as the player sees it.
  int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.At(x, y);
      if (std::abs(p[0] - kBannerRgb[0]) < 8 && std::abs(p[1] - kBannerRgb[1]) < 8 &&
          std::abs(p[2] - kBannerRgb[2]) < 8) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  ASSERT_GE(x1, 0) << "no banner on the screen";
  const float drawnW = float(x1 - x0 + 1), drawnH = float(y1 - y0 + 1);
  const Vec2 picture = loader().bannerFull->overrideSprite()->pixelRect.size();
  EXPECT_NEAR(drawnW / drawnH, picture.x / picture.y, 0.03f)
      << "drawn " << drawnW << " x " << drawnH << " for a picture of " << picture.x << " x " << picture.y;
  EXPECT_GE(drawnW, 0.8f * float(img.width)) << "the banner spans the screen";

  // The frame holds the drawn picture (window pixels, y down).
  Canvas::ForceUpdateCanvases();
  const Rect frame = CanvasRectOf(loader().bannerFull.get());
  const Vec2 a = Canvas::CanvasToScreen(frame.min()), b = Canvas::CanvasToScreen(frame.max());
  EXPECT_GE(float(x0), std::min(a.x, b.x) - 1.0f);
  EXPECT_LE(float(x1), std::max(a.x, b.x) + 1.0f);
  EXPECT_GE(float(y0), std::min(a.y, b.y) - 1.0f);
  EXPECT_LE(float(y1), std::max(a.y, b.y) + 1.0f);

  ExpectTitleClearOfClose(ui().moreAppFull.get(), "YOU MAY ALSO LIKE");
}

}  // namespace
