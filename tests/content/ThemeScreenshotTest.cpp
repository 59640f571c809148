// Two themes on the same level, and the start line close up with the
// player in a whole character and a hat, drawn through a real GL context
// (offscreen) at 540x960. The PNGs go to the test output folder for a person
// to look at; the checks are that the theme shows (sky colours differ
// between the two shots) and that no frame is blank.
#include <epoxy/gl.h>

#include <filesystem>
#include <set>

#include "../engine/render/GlTestContext.h"
#include "../racers/CourseFixture.h"
#include "content/Backdrop.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Random.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "shop/ShopData.h"
#include "world/ThemeManager.h"

using namespace engine;

namespace {

const char* kLevel =
    R"({"numCharacter":3,"startPosPlayer":0.1,"startRoad":{"position":[0,0,-4]},"target":{"position":[-15,0,75]},
  "roadFollows":[{"idRoad":0,"position":[0,0,0]},{"idRoad":1,"position":[0,0,30]},{"idRoad":0,"position":[-15,0,45],"rotation":[0,-90,0]}]})";

struct ThemeScreenshot : CourseFixture {
  void SetUp() override {
    KORVANTA_REQUIRE_GL();
    CourseFixture::SetUp();
    std::filesystem::copy_file(oldRoot + "/ThemeData.json", dir + "/assets/ThemeData.json");
    ThemeData::Unload();
  }
  void TearDown() override {
    if (world) {
      world.reset();
      Texture::White()->ReleaseGl();
      Graphics::SetAvailable(false);
    }
    ThemeData::Unload();
    if (!dir.empty()) CourseFixture::TearDown();
  }
  /// Builds the level in theme `theme` with layout `deco`; returns the frame.
  PixelImage Shoot(int theme, int deco, const std::string& name, std::initializer_list<int> wear = {},
                   bool closeUp = false) {
    Fresh();
    const ShopData* shop = ShopData::Load("ShopData");
    for (int id : wear) {
      DataCache::SetStateSkin(id, StateSkin::select);
      gm->UpdateCurSkin(shop->FindItem(id));
    }
    Runtime::GetSystem<Renderer>();
    Graphics::SetAvailable(true);
    content::Backdrop b = content::BuildBackdrop();
    b.themes->curTheme = theme;
    b.themes->curDeco = deco;
    MapManger* map = Build(0);
    world->Frames(30);
    if (closeUp) {
      if (auto* brain = b.camera->gameObject()->GetComponent<CameraBrain>()) brain->enabled(false);
      Transform* cam = b.camera->transform();
      const Vec3 p = map->player->transform()->position();
      cam->position(p + Vec3(1.2f, 2.4f, 5.0f));
      cam->LookAt(p + Vec3(0.0f, 1.0f, 0.0f));
    }
    world->Frames(2);
    glFinish();
    PixelImage img = Screenshot::Capture();
    const std::string path = std::string(KORVANTA_TEST_TMP) + "/screens/" + name + ".png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(Screenshot::WritePng(img, path));
    std::set<int> colours;
    for (size_t i = 0; i < img.rgba.size(); i += 4 * 97)
      colours.insert((img.rgba[i] >> 4) << 8 | (img.rgba[i + 1] >> 4) << 4 | (img.rgba[i + 2] >> 4));
    EXPECT_GT(colours.size(), 12u) << name;
    return img;
  }
};

}  // namespace

TEST_F(ThemeScreenshot, TwoThemesOnTheSameLevelAndACharacterWithAHat) {
  AddLevel(kLevel);
  ASSERT_TRUE(ShopData::Load("ShopData"));
  Random::InitState(4);
  const PixelImage sunny = Shoot(0, int(DecoType::MountainBallon), "theme-sunny-mountains-balloons");
  const PixelImage arctic = Shoot(2, int(DecoType::IceMoutainLightHouse), "theme-arctic-ice-lighthouses", {13, 32});
  // The top rows are sky: the two themes' skies differ.
  ASSERT_EQ(sunny.rgba.size(), arctic.rgba.size());
  EXPECT_NE(std::vector<uint8_t>(sunny.rgba.begin(), sunny.rgba.begin() + 540 * 4),
            std::vector<uint8_t>(arctic.rgba.begin(), arctic.rgba.begin() + 540 * 4));
  Shoot(4, int(DecoType::Lighthouse), "theme-night-robot-crown-closeup", {12, 33}, true);
  Shoot(3, int(DecoType::BallonLightHouse), "theme-tropical-tall-cowboy-closeup", {14, 35}, true);
  Shoot(1, int(DecoType::AirBallon), "theme-sunset-helmet-suit-closeup", {18, 37}, true);
}
