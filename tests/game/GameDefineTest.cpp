/*
 * Checks the name list at its ends and at a repeated entry, the even draw between two notices,
 * tags and layers printing as their identifiers, and the layer numbers after registration with the
 * engine.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Random.h"
#include "engine/core/TestWorld.h"
#include "engine/physics/LayerMask.h"
#include "game/GameDefine.h"

TEST(GameDefineTest, NamesAndNotices) {
  ASSERT_EQ(GameDefine::namesLib.size(), 37u);
  EXPECT_EQ(GameDefine::namesLib[0], "Tom");
  EXPECT_EQ(GameDefine::namesLib[12], "Anna");
  EXPECT_EQ(GameDefine::namesLib[27], "Anna");
  EXPECT_EQ(GameDefine::namesLib[36], "Mulan");
  // 0x9000 is bits 12 and 15; ChangceParent is layer 15, which leaves layer 12 for Road.
  EXPECT_EQ(GameDefine::kGroundMask, 0x9000);

  // The fixed seed makes the 4000 draws repeatable, so the margin around 2000 cannot pass on one
  // run and fail on another.
  engine::Random::InitState(3);
  std::map<std::string, int> seen;
  for (int i = 0; i < 4000; ++i) seen[GameDefine::GetContentsNotify()]++;
  ASSERT_EQ(seen.size(), 2u);
  for (auto& [text, n] : seen) EXPECT_NEAR(n, 2000, 200) << text;
}

TEST(GameDefineTest, TagsReadAsTheirNames) {
  EXPECT_STREQ(TagName(TagInGame::Increase), "Increase");
  EXPECT_STREQ(TagName(TagInGame::TrapNotAddForce), "TrapNotAddForce");
  EXPECT_STREQ(LayerName(LayerInGame::ChangceParent), "ChangceParent");
  EXPECT_EQ(int(LayerInGame::PlayerCheckFade), 27);
}

TEST(GameDefineTest, LayersAreNamedForTheEngine) {
  engine::TestWorld world;
  GameDefine::RegisterLayers();
  EXPECT_EQ(engine::LayerMask::NameToLayer("Trap"), 9);
  EXPECT_EQ(engine::LayerMask::NameToLayer("ChangceParent"), 15);
  EXPECT_EQ(engine::LayerMask::GetMask({"Road", "ChangceParent"}), GameDefine::kGroundMask);
}
