// The level format: defaults, constructors, the level list's bounds and
// broken level files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "world/LevelData.h"

using engine::Assets;
using engine::LogCapture;
using engine::Vec3;

namespace {
struct LevelDataTest : ::testing::Test {
  std::string dir, oldRoot;
  void SetUp() override {
    dir = std::string(KORVANTA_TEST_TMP) + "/levels-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/levels");
    oldRoot = Assets::Root();
    Assets::SetRoot(dir);
    AssetDataCache::Unload();
    PrefabsCache::Unload();
    Write("PrefabsCache", R"({"roads":["RoadA","RoadB"],"traps":["Hammer"],"revivePrefabs":"Checkpoint",
                             "cameraState":"CameraTrigger","deco":[]})");
  }
  void TearDown() override {
    AssetDataCache::Unload();
    PrefabsCache::Unload();
    Assets::SetRoot(oldRoot);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name + ".json") << text; }
};

const char* kLevel = R"({"numCharacter":3,"target":{"position":[0,0,100]},"startRoad":{"position":[0,0,0]},
  "roadFollows":[{"idRoad":0,"position":[0,0,0]},{"idRoad":1,"position":[0,0,50],"rotation":[0,90,0]}],
  "traps":[{"idTrap":0,"position":[0,0,30]}],
  "revivePos":[{"position":[0,0,10],"indexRoad":1,"rangeRevive":0.25}],
  "cameraStates":[{"position":[0,0,20],"state":3}]})";
}  // namespace

TEST(LevelRecordsTest, DefaultsAndConstructors) {
  LevelData d;
  EXPECT_EQ(d.numCharacter, 2);
  EXPECT_FLOAT_EQ(d.startPosPlayer, 0.03f);
  EXPECT_FALSE(d.isLevelBonus);
  EXPECT_TRUE(d.roadFollows.empty() && d.traps.empty() && d.revivePos.empty() && d.cameraStates.empty() &&
              d.coinInfos.empty());
  CameraState preset(Vec3(1), Vec3(2), Vec3(3), StateCamera::rightUp);
  EXPECT_EQ(preset.state, StateCamera::rightUp);
  EXPECT_EQ(preset.distance, 0.0f);
  EXPECT_EQ(preset.screenX, 0.0f);
  EXPECT_EQ(preset.rotate, Vec3(0));
  CameraState framed(Vec3(1), Vec3(2), Vec3(3), Vec3(10, 20, 0), 8.0f, 0.4f, 0.6f);
  EXPECT_EQ(framed.state, StateCamera::normal);
  EXPECT_EQ(framed.distance, 8.0f);
  RevivePosition rp;
  rp.indexRoad = 2;
  rp.rangeRevive = 0.5f;
  ReviveInfor ri(Vec3(0), Vec3(0), Vec3(1), rp);
  EXPECT_EQ(ri.indexRoad, 2);
  EXPECT_EQ(ri.rangeRevive, 0.5f);
}

TEST_F(LevelDataTest, ListBounds) {
  for (int i = 1; i <= 3; ++i) Write("levels/l" + std::to_string(i), kLevel);
  Write("AssetDataCache", R"({"levels":["levels/l1","levels/l2","levels/l3"]})");
  AssetDataCache* list = AssetDataCache::Instance();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->isLevelMax(2));
  EXPECT_TRUE(list->isLevelMax(3));
  EXPECT_EQ(list->GetLevelData(3), nullptr);
  const LevelData* l = list->GetLevelData(0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->numCharacter, 3);
  EXPECT_EQ(l->roadFollows[1].rotation, Vec3(0, 90, 0));
  EXPECT_EQ(l->roadFollows[0].scale, Vec3(1)) << "an absent scale is 1";
  EXPECT_EQ(l->revivePos[0].rangeRevive, 0.25f);
  EXPECT_EQ(l->cameraStates[0].state, StateCamera::Win);
  EXPECT_EQ(AssetDataCache::Instance(), list) << "held after the first load";
}

TEST_F(LevelDataTest, BrokenLevelEndsTheListWithOneError) {
  struct Case {
    std::string patch;  // replaces the whole level
    std::string error;  // after "<file>: "
  } cases[] = {
      {R"({"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}]})",
       "field 'target': missing"},
      {R"({"target":{"position":[0,0]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}]})",
       "field 'target.position': expected an array of 3 numbers"},
      {R"({"numCharacter":"3","target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}]})",
       "field 'numCharacter': expected a whole number"},
      {R"({"numCharacter":4,"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}]})",
       "field 'numCharacter': value 4 outside 1..3"},
      {R"({"startPosPlayer":1.5,"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}]})",
       "field 'startPosPlayer': value 1.5 outside 0.0..1.0"},
      {R"({"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[]})",
       "field 'roadFollows': at least one road is needed"},
      {R"({"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}],
          "revivePos":[{"position":[0,0,1],"indexRoad":1,"rangeRevive":0.5}]})",
       "field 'revivePos[0].indexRoad': road 1 is not in roadFollows (1 roads)"},
      {R"({"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}],
          "revivePos":[{"position":[0,0,1],"indexRoad":0,"rangeRevive":-0.5}]})",
       "field 'revivePos[0].rangeRevive': value -0.5 outside 0.0..1.0"},
      {R"({"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":5,"position":[0,0,0]}]})",
       "field 'roadFollows[0].idRoad': value 5 outside 0..1"},
      {R"({"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}],
          "traps":[{"idTrap":1,"position":[0,0,0]}]})",
       "field 'traps[0].idTrap': value 1 outside 0..0"},
      {R"({"target":)", "not valid JSON"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    AssetDataCache::Unload();
    Write("levels/l1", kLevel);
    Write("levels/l2", c.patch);
    Write("levels/l3", kLevel);
    Write("AssetDataCache", R"({"levels":["levels/l1","levels/l2","levels/l3"]})");
    LogCapture log;
    AssetDataCache* list = AssetDataCache::Instance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 1) << "the broken level and the rest are absent";
    EXPECT_TRUE(list->isLevelMax(1));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, dir + "/levels/l2.json: " + c.error);
  }
}

TEST_F(LevelDataTest, MissingListGivesNone) {
  LogCapture log;
  EXPECT_EQ(AssetDataCache::Instance(), nullptr);
  EXPECT_EQ(log.Count(dir + "/AssetDataCache.json: missing"), 1);
}
