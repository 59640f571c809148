// The game's icons: registered into the UI toolkit's atlas by name, each
// drawn in its place, the coin in its own colours, and the default sheet of
// text icons in its fixed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameAssets.h"
#include "engine/core/TestWorld.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

TEST(GameSprites, EveryIconSharesTheAtlasAndTheCoinKeepsItsColours) {
  content::RegisterGameAssets();
  TestWorld world;
  SpriteLibrary& lib = SpriteLibrary::Instance();
  const std::shared_ptr<Texture> atlas = lib.white()->texture;
  ASSERT_TRUE(atlas);
  const std::vector<uint8_t>& px = atlas->pixels();
  const size_t w = size_t(atlas->width());
  auto at = [&](float x, float y) { return &px[(size_t(y) * w + size_t(x)) * 4]; };
  for (const char* name : {"icon_coin", "icon_play", "icon_pause", "icon_gear", "icon_shop", "icon_close", "icon_star",
                           "icon_sound_on", "icon_sound_off", "icon_music_on", "icon_music_off", "icon_lock",
                           "icon_check", "icon_arrow", "icon_home", "icon_replay", "icon_video", "icon_plus"}) {
    SCOPED_TRACE(name);
    const SpritePtr s = lib.Get(name);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture, atlas);
    EXPECT_EQ(s->nativeSize(), Vec2(128));
    int covered = 0;
    const Rect& r = s->pixelRect;
    for (float x = r.xMin(); x < r.xMax(); ++x) covered += at(x, r.center().y)[3] > 64;
    EXPECT_GT(covered, 0) << "has pixels along its middle row";
  }
  // The coin is gold, not the white of the tintable icons.
  const Rect& coin = lib.Get("icon_coin")->pixelRect;
  const uint8_t* c = at(coin.center().x + 20, coin.center().y);
  EXPECT_GT(c[0], 200);
  EXPECT_LT(c[2], 100);
  const Rect& star = lib.Get("icon_star")->pixelRect;
  const uint8_t* s = at(star.center().x, star.center().y);
  EXPECT_EQ(s[0], 255);
  EXPECT_EQ(s[2], 255);

  // <sprite=N> in texts: 0 coin, 1 star, 2 video, 3 lock, 4 check, 5 play, 6 gear, 7 shop bag.
  const SpriteSheetPtr sheet = lib.defaultSheet();
  const char* order[] = {"icon_coin",  "icon_star", "icon_video", "icon_lock",
                         "icon_check", "icon_play", "icon_gear",  "icon_shop"};
  ASSERT_EQ(sheet->sprites.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(sheet->Get(int(i)), lib.Get(order[i])) << order[i];
}

}  // namespace
