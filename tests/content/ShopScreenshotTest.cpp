// The shop screen drawn through a real GL context (offscreen, no display
// needed) at 540x960: one picture per tab in the test output folder for a
// person to look at. The test checks what must be on each: drawn icons on
// the cards, the turning preview, the coins, and a locked item's price.
// Skipped, with the reason, where no context can be made.
#include <epoxy/gl.h>

#include <set>

#include "../engine/render/GlTestContext.h"
#include "PauseFixture.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiRenderer.h"
#include "shop/ModelShop.h"
#include "shop/ShopIcons.h"
#include "shop/ShopPanel.h"

using namespace pausetest;

namespace {

struct ShopScreenshot : GameFixture {
  void SetUp() override {
    KORVANTA_REQUIRE_GL();
    if (!FontLibrary::Instance().Default(FontStyle::Bold)) GTEST_SKIP() << "no font found through fontconfig";
    GameFixture::SetUp();
    engine::testing::ResizeTestWindow({540, 960});
    // Drawing from the start, as in the game.
    Runtime::GetSystem<Renderer>();
    Runtime::GetSystem<UiRenderer>();
    Graphics::SetAvailable(true);
  }
  void TearDown() override {
    if (engine::testing::TestWindow()) {
      // GL objects go while their context is still current.
      world.reset();
      Runtime::Reset();
      Texture::White()->ReleaseGl();
      Graphics::SetAvailable(false);
    }
    GameFixture::TearDown();
  }
  ShopPanel& shop() { return *ui().shopPanel; }

  PixelImage Shoot(const std::string& name) {
    world->Frames(int(GameCommon::UI::FrameBase::kShowSeconds * 60.0f) + 4);
    glFinish();
    const std::string path = std::string(KORVANTA_TEST_TMP) + "/screens/shop-" + name + ".png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    PixelImage img = Screenshot::Capture();
    EXPECT_FALSE(img.empty());
    EXPECT_TRUE(Screenshot::WritePng(img, path));
    return img;
  }
};

// Distinct colours inside a canvas rectangle of the frame: a blank card or
// an empty preview has two or three, a drawn figure dozens.
int ColoursIn(const PixelImage& img, const Rect& canvasRect) {
  const Vec2 a = Canvas::CanvasToScreen(Vec2(canvasRect.xMin(), canvasRect.yMin()));
  const Vec2 b = Canvas::CanvasToScreen(Vec2(canvasRect.xMax(), canvasRect.yMax()));
  std::set<int> colours;
  const int x0 = std::max(0, int(std::min(a.x, b.x))), x1 = std::min(img.width - 1, int(std::max(a.x, b.x)));
  const int y0 = std::max(0, int(std::min(a.y, b.y))), y1 = std::min(img.height - 1, int(std::max(a.y, b.y)));
  for (int y = y0; y <= y1; y += 2)
    for (int x = x0; x <= x1; x += 2) {
      const uint8_t* p = img.At(x, y);
      colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
    }
  return int(colours.size());
}

Rect RectOf(const Component* c) { return c->gameObject()->GetComponent<RectTransform>()->canvasRect(); }

TEST_F(ShopScreenshot, FourTabsShowCardsWithIconsAndTheTurningPreview) {
  DataCache::TotalCoins(1500);
  Boot();
  Tap(ui().homePanel->btnShop.get());
  ASSERT_TRUE(Shown(&shop()));
  ASSERT_NE(shop().modelShop->target(), nullptr) << "the preview draws into its target while the shop is up";

  static const char* kTabs[ShopPanel::kTabs] = {"skins", "characters", "hats", "dances"};
  for (int tab = 0; tab < ShopPanel::kTabs; ++tab) {
    Tap(shop().btnOption[size_t(tab)].get());
    // On the characters tab a locked card is chosen: the preview wears it and Buy shows.
    if (tab == 1 && !shop().blockShop.empty()) {
      for (const auto& b : shop().blockShop)
        if (b && b->data && b->data->typeSkin == TypeSkin::Skin && Shown(b.get()) && b->data->id != 0) {
          Tap(b->btnShop.get());
          break;
        }
      EXPECT_TRUE(Shown(shop().btnBuy.get()));
    }
    ASSERT_EQ(shop().indexChoose, tab);
    const PixelImage img = Shoot(kTabs[tab]);
    if (img.empty()) continue;
    // The first card of the tab shows a drawn icon, not the empty colour.
    GameObject* content = shop().panelOptions[size_t(tab)]->transform()->GetChild(0)->GetChild(0)->gameObject();
    ASSERT_GT(content->transform()->childCount(), 0) << kTabs[tab];
    auto* first = content->transform()->GetChild(0)->gameObject()->GetComponent<ButtonShop>();
    ASSERT_TRUE(first && first->imgDes && first->imgDes->sprite()) << kTabs[tab] << ": the card has no icon";
    EXPECT_GT(ColoursIn(img, RectOf(first->imgDes.get())), 20) << kTabs[tab] << ": the icon looks empty";
    EXPECT_GT(ColoursIn(img, RectOf(shop().modelShop->preview.get())), 20) << "the preview shows no figure";
  }
  EXPECT_EQ(shop().txtCoins->text(), "1500 <sprite=0>");
}

// The icons are not drawn at start-up: the home screen's frames come first,
// then one icon a frame; opening the shop draws whatever still waits before
// its first frame, and every card then shows its drawn icon.
TEST_F(ShopScreenshot, IconsWaitForTheHomeScreenAndAreAllThereWhenTheShopOpens) {
  ShopIcons::ClearCache();
  content::RegisterContent();
  SceneManager::LoadScene(int(SceneId::Loading));
  int pendingAtHome = -1;
  for (int i = 0; i < 300 && pendingAtHome < 0; ++i) {
    world->Frames(1);
    if (SceneManager::GetActiveScene().buildIndex() == int(SceneId::GameScene) && !Shown(LoadingPanel::Instance.get()))
      pendingAtHome = ShopIcons::Pending(*shop().data);
  }
  ASSERT_TRUE(shop().built());
  const int looks = pendingAtHome + ShopIcons::DrawnCount();
  ASSERT_GT(looks, 3);
  EXPECT_EQ(ShopIcons::DrawnCount(), 0) << "no icon is drawn before the first home frame";
  world->Frames(3);
  const int drawnInThree = ShopIcons::DrawnCount();
  EXPECT_GE(drawnInThree, 1) << "idle home frames draw icons";
  EXPECT_LE(drawnInThree, 3) << "at most one icon a frame";
  ASSERT_GT(ShopIcons::Pending(*shop().data), 0);

  // The shop opened before the rest are drawn: all are there for its first frame.
  shop().gameObject()->SetActive(true);
  EXPECT_EQ(ShopIcons::Pending(*shop().data), 0);
  EXPECT_EQ(ShopIcons::DrawnCount(), looks);
  for (int tab = 0; tab < ShopPanel::kTabs; ++tab) {
    GameObject* content = shop().panelOptions[size_t(tab)]->transform()->GetChild(0)->GetChild(0)->gameObject();
    for (const auto& child : content->children()) {
      auto* b = child->GetComponent<ButtonShop>();
      if (!b || !child->activeSelf() || !b->data) continue;
      EXPECT_EQ(b->imgDes->sprite(), ShopIcons::Icon(*b->data)) << "tab " << tab << " item " << b->data->id;
    }
  }
}

}  // namespace
