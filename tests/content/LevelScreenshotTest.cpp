// Shipped levels 1, 20, 60 and 103 drawn through a real GL context
// (offscreen) at 540x960 a few seconds into the race, the player holding
// the run surface the whole time, so the picture shows the race under way.
// The PNGs go to the test output folder for a person to look at; the checks
// are that the racer left the start and that the frame is not blank.
#include <cstdlib>
#include <filesystem>
#include <set>

#include "../SanitizerBuild.h"
#include "PauseFixture.h"
#include "ScreenshotWindow.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiRenderer.h"
#include "racers/PlayerController.h"

using namespace pausetest;

namespace {

struct LevelScreenshot : screenshots::RenderedGame {
  void SetUp() override {
    RenderedGame::SetUp();
    if (IsSkipped()) return;
    // The shipped level list instead of the fixture's own.
    namespace fs = std::filesystem;
    fs::copy(std::string(KORVANTA_ASSET_DIR) + "/levels", dir + "/assets/levels",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    fs::copy_file(std::string(KORVANTA_ASSET_DIR) + "/AssetDataCache.json", dir + "/assets/AssetDataCache.json",
                  fs::copy_options::overwrite_existing);
    AssetDataCache::Unload();
  }
};

}  // namespace

TEST_F(LevelScreenshot, LevelsUnderWay) {
  // The sanitizer build draws the first and the last of them.
  const std::vector<int> levels = testbuild::kSanitized ? std::vector<int>{1, 103} : std::vector<int>{1, 20, 60, 103};
  for (int level : levels) {
    SCOPED_TRACE("level " + std::to_string(level));
    if (level > 1) {
      // A fresh game per level, as a player opening the game there.
      TearDown();
      SetUp();
    }
    DataCache::CurrentLevel(level - 1);
    Boot();
    ASSERT_EQ(DataCache::CurrentLevel(), level - 1);
    StartRace();
    // The finger down on the run surface, below every button, and kept there.
    const Vec2 surface(540.0f, 1100.0f);
    EventSystem::Instance().ProcessPointer(1, PointerEvent::Type::Down, surface);
    const Vec3 start = PlayerController::Instance->transform()->position();
    world->Seconds(4.0);
    const Vec3 now = PlayerController::Instance->transform()->position();
    EXPECT_GT(glm::length(now - start), 5.0f) << "the player's racer runs";
    const std::string folder = std::string(KORVANTA_TEST_TMP) + "/screens";
    std::filesystem::create_directories(folder);
    world->Frames(1);
    const PixelImage img = Screenshot::Capture();
    EXPECT_TRUE(Screenshot::WritePng(img, folder + "/level_" + std::to_string(level) + ".png"));
    std::set<int> colours;
    for (size_t i = 0; i < img.rgba.size(); i += 4 * 97)
      colours.insert((img.rgba[i] >> 4) << 8 | (img.rgba[i + 1] >> 4) << 4 | (img.rgba[i + 2] >> 4));
    EXPECT_GT(colours.size(), 12u);
    EventSystem::Instance().ProcessPointer(1, PointerEvent::Type::Up, surface);
  }
}
