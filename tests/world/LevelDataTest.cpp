// The level format: defaults, constructors, the level list's bounds and
// broken level files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "world/CameraInfo.h"
#include "world/LevelData.h"

using engine::Assets;
using engine::LogCapture;
using engine::Vec3;

namespace {
// Bare templates of each kind the catalogue may name: only the component
// that tells the kind apart.
template <class Marker>
void RegisterPiece(const std::string& name) {
  // The factory captures the name by value because it runs later, when the caller's string may be
  // gone.
  engine::Templates::Register(name, [name] {
    auto g = engine::GameObject::CreateDetached(name);
    // A void marker gives a bare object, as for "Hammer". The branch must be resolved at compile
    // time, since AddComponent<void> is not a component type.
    if constexpr (!std::is_void_v<Marker>) g->AddComponent<Marker>();
    return g;
  });
}

// Gives each test its own asset folder with a small catalogue, and points the global asset root at
// it. Level list and catalogue are cached outside the fixture, so both are unloaded before and
// after a test; otherwise one test would see what another had loaded.
struct LevelDataTest : ::testing::Test {
  std::string dir, oldRoot;
  engine::TestWorld world;
  void SetUp() override {
    RegisterPiece<Road>("RoadA");
    RegisterPiece<Road>("RoadB");
    RegisterPiece<void>("Hammer");
    RegisterPiece<RevivePosition>("Checkpoint");
    RegisterPiece<CameraInfo>("CameraTrigger");
    // The test's name in the path keeps tests from sharing files, and the folder is emptied first
    // so that leftovers of an earlier run cannot stand in for a missing file.
    dir = std::string(KORVANTA_TEST_TMP) + "/levels-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/levels");
    oldRoot = Assets::Root();
    Assets::SetRoot(dir);
    AssetDataCache::Unload();
    PrefabsCache::Unload();
    // Two roads and one trap set the valid ids used below: idRoad 0..1 and idTrap 0..0.
    Write("PrefabsCache", R"({"roads":["RoadA","RoadB"],"traps":["Hammer"],"revivePrefabs":"Checkpoint",
                             "cameraState":"CameraTrigger","deco":[]})");
  }
  // The root is global and outlives the fixture, so the old one must be put back for the tests
  // that follow.
  void TearDown() override {
    AssetDataCache::Unload();
    PrefabsCache::Unload();
    Assets::SetRoot(oldRoot);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next read. An existing file is replaced, which lets the case loops reuse names.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name + ".json") << text; }
  // WriteList(3) lists levels/l1, levels/l2 and levels/l3. The level files themselves must be
  // written separately.
  void WriteList(int levels) {
    std::string list = R"({"levels":[)";
    for (int i = 1; i <= levels; ++i) list += (i > 1 ? ",\"levels/l" : "\"levels/l") + std::to_string(i) + "\"";
    Write("AssetDataCache", list + "]}");
  }
};

// A level with `n` records made by `record(i)` in list `key`.
std::string WithRecords(const char* key, size_t n, const std::function<std::string(size_t)>& record) {
  // Builds the list under test, then wraps it in an otherwise complete level. Lists other than
  // roadFollows get one valid road beside them, because a level without roads would fail for that
  // reason first.
  std::string list;
  for (size_t i = 0; i < n; ++i) list += (i ? "," : "") + record(i);
  std::string roads = R"([{"idRoad":0,"position":[0,0,0]}])";
  if (std::string(key) == "roadFollows") roads = "[" + list + "]";
  std::string level = R"({"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":)" + roads;
  if (std::string(key) != "roadFollows") level += std::string(",\"") + key + "\":[" + list + "]";
  return level + "}";
}
// Carries both ids so that it can serve as a road or as a trap. The index becomes z, which keeps
// records apart: 201 of them hit the ceiling on entries and not the rule against two equal pieces
// at one place.
std::string At(size_t i) { return R"({"idRoad":0,"idTrap":0,"position":[0,0,)" + std::to_string(i) + "]}"; }
// One road whose placement field `field` holds `value`.
std::string RoadWith(const std::string& field, const std::string& value) {
  // The object is left open here and closed by the return. The field name goes in raw, so one case
  // passes a name that carries a second idRoad with a huge value; the parser keeps the later of
  // two equal keys, and that value is the one tested.
  std::string road = R"({"idRoad":0,"position":[0,0,0])";
  if (field == "position")
    road = R"({"idRoad":0,"position":)" + value;
  else
    road += ",\"" + field + "\":" + value;
  return R"({"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[)" + road + "}]}";
}

// A valid level that uses both roads, the trap, the checkpoint and the camera trigger, so a bad
// catalogue entry of any of these kinds makes it fail. The first road has no scale, which
// exercises the default.
const char* kLevel = R"({"numCharacter":3,"target":{"position":[0,0,100]},"startRoad":{"position":[0,0,0]},
  "roadFollows":[{"idRoad":0,"position":[0,0,0]},{"idRoad":1,"position":[0,0,50],"rotation":[0,90,0]}],
  "traps":[{"idTrap":0,"position":[0,0,30]}],
  "revivePos":[{"position":[0,0,10],"indexRoad":1,"rangeRevive":0.25}],
  "cameraStates":[{"position":[0,0,20],"state":3,"rotate":[15,270,0],"distance":20,"screenX":0.5,"screenY":0.6}]})";
}  // namespace

TEST(LevelRecordsTest, DefaultsAndConstructors) {
  LevelData d;
  EXPECT_EQ(d.numCharacter, 2);
  EXPECT_FLOAT_EQ(d.startPosPlayer, 0.03f);
  EXPECT_FALSE(d.isLevelBonus);
  EXPECT_TRUE(d.roadFollows.empty() && d.traps.empty() && d.revivePos.empty() && d.cameraStates.empty() &&
              d.coinInfos.empty());
  // This constructor takes a preset and leaves the framing at 0; the longer one below takes the
  // framing and leaves the preset at normal.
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
  // The road index and range come from the checkpoint component passed last, not from the three
  // vectors.
  ReviveInfor ri(Vec3(0), Vec3(0), Vec3(1), rp);
  EXPECT_EQ(ri.indexRoad, 2);
  EXPECT_EQ(ri.rangeRevive, 0.5f);
}

TEST_F(LevelDataTest, ListBounds) {
  for (int i = 1; i <= 3; ++i) Write("levels/l" + std::to_string(i), kLevel);
  Write("AssetDataCache", R"({"levels":["levels/l1","levels/l2","levels/l3"]})");
  AssetDataCache* list = AssetDataCache::Instance();
  ASSERT_NE(list, nullptr);
  // isLevelMax takes a number of levels passed, not an index: with three levels, 2 is not yet the
  // end and 3 is. Index 3 is one past the last level and gives null.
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
  // Comparing pointers shows that the second call returns the held object and does not read the
  // files again.
  EXPECT_EQ(AssetDataCache::Instance(), list) << "held after the first load";
}

TEST_F(LevelDataTest, BrokenLevelEndsTheListWithOneError) {
  // Ids meet two bounds: 18446744073709551615 fails the fixed 0..9999, while 5 passes that and
  // fails the catalogue's 0..1. Ceilings are reported before finer rules, so 201 camera triggers
  // without a distance give the count as the error. Messages quote the number as parsed, 1e+308
  // for instance, so the range has to be tested before the value is narrowed to a float.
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
      {R"({"target":)",
       "not valid JSON at line 1, column 11: syntax error while parsing value - unexpected end of input; expected '[', "
       "'{', or a literal"},
      // Every list has a ceiling far above real levels.
      {WithRecords("roadFollows", 201, At), "field 'roadFollows': 201 entries, at most 200"},
      {WithRecords("traps", 301, At), "field 'traps': 301 entries, at most 300"},
      {WithRecords("revivePos", 201,
                   [](size_t) { return std::string(R"({"position":[0,0,0],"indexRoad":0,"rangeRevive":0})"); }),
       "field 'revivePos': 201 entries, at most 200"},
      {WithRecords("cameraStates", 201, [](size_t) { return std::string(R"({"position":[0,0,0]})"); }),
       "field 'cameraStates': 201 entries, at most 200"},
      {WithRecords("coinInfos", 1001, [](size_t) { return std::string(R"({"position":[0,0,0]})"); }),
       "field 'coinInfos': 1001 entries, at most 1000"},
      {WithRecords("roadFollows", 3, [](size_t i) { return At(i == 2 ? 0 : i); }),
       "field 'roadFollows[2]': the same piece at the same place as roadFollows[0]"},
      {WithRecords("traps", 2, [](size_t) { return At(7); }),
       "field 'traps[1]': the same piece at the same place as traps[0]"},
      // Magnitudes: finite and sensible per kind, shown as written.
      {RoadWith("position", "[0,1e308,0]"),
       "field 'roadFollows[0].position[1]': value 1e+308 outside -100000.0..100000.0"},
      {RoadWith("position", "[0,0,100001]"),
       "field 'roadFollows[0].position[2]': value 100001 outside -100000.0..100000.0"},
      {RoadWith("rotation", "[0,1e9,0]"),
       "field 'roadFollows[0].rotation[1]': value 1000000000.0 outside -720.0..720.0"},
      {RoadWith("scale", "[1,-1e40,1]"), "field 'roadFollows[0].scale[1]': value -1e+40 outside -100.0..100.0"},
      {RoadWith("scale", "[1,1,0]"),
       "field 'roadFollows[0].scale[2]': value 0.0 is too close to 0 (at least 0.001 either way)"},
      // A trigger that names only a preset gives the rig a distance of 0: the camera inside the racer.
      {WithRecords("cameraStates", 1, [](size_t) { return std::string(R"({"position":[0,0,0],"state":1})"); }),
       "field 'cameraStates[0].distance': a camera trigger needs a camera distance above 0 (it gives the rig its "
       "framing)"},
      {RoadWith("idRoad\":18446744073709551615,\"x", "0"),
       "field 'roadFollows[0].idRoad': value 18446744073709551615 outside 0..9999"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    // The list is held once loaded, so without this the later cases would check the first case's
    // result.
    AssetDataCache::Unload();
    Write("levels/l1", kLevel);
    Write("levels/l2", c.patch);
    // The third level is valid on purpose: a count of 1 then shows that the list stops at the
    // broken level instead of skipping it.
    Write("levels/l3", kLevel);
    Write("AssetDataCache", R"({"levels":["levels/l1","levels/l2","levels/l3"]})");
    // Capturing starts after the files are written and before the first Instance call, so the log
    // holds what loading reports.
    LogCapture log;
    AssetDataCache* list = AssetDataCache::Instance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 1) << "the broken level and the rest are absent";
    EXPECT_TRUE(list->isLevelMax(1));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    // The whole line is compared, so a change to a message's wording has to be made in the table
    // as well.
    EXPECT_EQ(log.lines()[0].text, dir + "/levels/l2.json: " + c.error);
  }
}

TEST_F(LevelDataTest, MissingListGivesNoneAndIsLoggedOnce) {
  LogCapture log;
  EXPECT_EQ(AssetDataCache::Instance(), nullptr);
  EXPECT_EQ(AssetDataCache::Instance(), nullptr);
  // One entry for two calls: the failure is remembered and neither retried nor logged again under
  // the same root.
  EXPECT_EQ(log.texts(), std::vector<std::string>{dir + "/AssetDataCache.json: missing"});
  EXPECT_EQ(AssetDataCache::LoadProblem(), dir + "/AssetDataCache.json: missing");
  // Pointing at a folder that has the list forgets the old folder's failure.
  Write("levels/l1", kLevel);
  // With this folder as the root, the name "l1" leads to the level file just written as levels/l1.
  const std::string other = dir + "/levels";
  std::ofstream(other + "/AssetDataCache.json") << R"({"levels":["l1"]})";
  // Levels are checked against the catalogue under the current root, so the new folder needs its
  // own copy or its level would not count.
  std::filesystem::copy_file(dir + "/PrefabsCache.json", other + "/PrefabsCache.json");
  // No Unload here: changing the root must be enough to make the list load again.
  Assets::SetRoot(other);
  ASSERT_NE(AssetDataCache::Instance(), nullptr);
  EXPECT_EQ(AssetDataCache::Instance()->count(), 1);
  // A successful load clears the problem text.
  EXPECT_EQ(AssetDataCache::LoadProblem(), "");
}

// A level is only as good as the catalogue it indexes into: an entry it uses
// must name a registered template of the right kind. The level that uses a
// bad entry ends the list, with one message naming both files and fields.
TEST_F(LevelDataTest, CatalogueEntriesMustNameTemplatesOfTheirKind) {
  struct Case {
    const char* why;
    std::string catalogue;
    // <cat> marks where the catalogue's path belongs; the loop fills it in.
    std::string error;  // after "<level file>: "
  } cases[] = {
      {"a trap in a road slot",
       R"({"roads":["RoadA","Hammer"],"traps":["Hammer"],"revivePrefabs":"Checkpoint","cameraState":"CameraTrigger"})",
       "field 'roadFollows[1].idRoad': <cat> entry 'roads[1]' (\"Hammer\") is not a road (it has no Road component)"},
      {"a road in a trap slot",
       R"({"roads":["RoadA","RoadB"],"traps":["RoadB"],"revivePrefabs":"Checkpoint","cameraState":"CameraTrigger"})",
       "field 'traps[0].idTrap': <cat> entry 'traps[0]' (\"RoadB\") is not a trap (it has a Road component)"},
      {"an unknown name",
       R"({"roads":["RoadA","RoadZ"],"traps":["Hammer"],"revivePrefabs":"Checkpoint","cameraState":"CameraTrigger"})",
       "field 'roadFollows[1].idRoad': <cat> entry 'roads[1]' (\"RoadZ\") is not a registered template"},
      {"a checkpoint that is not one",
       R"({"roads":["RoadA","RoadB"],"traps":["Hammer"],"revivePrefabs":"Hammer","cameraState":"CameraTrigger"})",
       "field 'revivePos': <cat> entry 'revivePrefabs' (\"Hammer\") is not a checkpoint (it has no RevivePosition "
       "component)"},
      {"a camera trigger that is not one",
       R"({"roads":["RoadA","RoadB"],"traps":["Hammer"],"revivePrefabs":"Checkpoint","cameraState":"Nope"})",
       "field 'cameraStates': <cat> entry 'cameraState' (\"Nope\") is not a registered template"},
  };
  // Uses road 0 and nothing else. Each catalogue in the table keeps RoadA there, so this level
  // stays valid and the blame falls on the second level, which uses the bad entry.
  const std::string plain =
      R"({"target":{"position":[0,0,1]},"startRoad":{"position":[0,0,0]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}]})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    AssetDataCache::Unload();
    // Both caches go, since the level list is checked against the catalogue and a held one would
    // hide the new file.
    PrefabsCache::Unload();
    Write("PrefabsCache", c.catalogue);
    Write("levels/l1", plain);
    Write("levels/l2", kLevel);
    Write("levels/l3", plain);
    WriteList(3);
    LogCapture log;
    AssetDataCache* list = AssetDataCache::Instance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 1) << "the level using the bad entry and the rest are absent";
    std::string error = dir + "/levels/l2.json: " + c.error;
    // Swaps the five characters of the mark for the real path. Each error in the table must
    // contain it, because replace throws when find comes back with npos.
    error.replace(error.find("<cat>"), 5, dir + "/PrefabsCache.json");
    EXPECT_EQ(log.texts(), std::vector<std::string>{error});
    // The list itself is not null, so a caller learns from LoadProblem why it is shorter than the
    // names in its file.
    EXPECT_EQ(AssetDataCache::LoadProblem(), error);
  }
}

// Without a catalogue no level counts (no race with no roads), and the
// failure is logged once however often the catalogue is asked for, until
// the folder changes or the cache is unloaded.
TEST_F(LevelDataTest, BrokenCatalogueBreaksEveryLevelAndIsLoggedOnce) {
  // The level is valid, so a count of 0 can come from the catalogue alone.
  Write("levels/l1", kLevel);
  WriteList(1);
  struct Case {
    const char* why;
    std::string catalogue;  // empty: no file
    std::string error;
  } cases[] = {
      {"missing", "", "missing"},
      {"not JSON", R"({"roads":)",
       "not valid JSON at line 1, column 10: syntax error while parsing value - unexpected end of input; expected '[', "
       "'{', or a literal"},
      {"a field wrong", R"({"roads":"RoadA","traps":[],"revivePrefabs":"","cameraState":""})",
       "field 'roads': expected an array"},
      {"too many entries",
       R"({"roads":[)" +
           std::string(256, '0').replace(0, 256,
                                         [] {
                                           // Names RoadA 257 times, one over the ceiling, with a
                                           // comma before each name but the first. The result
                                           // replaces the whole filler string.
                                           std::string s;
                                           for (int i = 0; i < 257; ++i) s += i ? ",\"RoadA\"" : "\"RoadA\"";
                                           return s;
                                         }()) +
           R"(],"traps":[],"revivePrefabs":"","cameraState":""})",
       "field 'roads': 257 entries, at most 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    AssetDataCache::Unload();
    PrefabsCache::Unload();
    // The file of the previous case, or the one from SetUp, is still there and would defeat the
    // "missing" case.
    std::filesystem::remove(dir + "/PrefabsCache.json");
    if (!c.catalogue.empty()) Write("PrefabsCache", c.catalogue);
    // The message names the catalogue and not the level, as the fault is shared by whatever levels
    // are listed.
    const std::string error = dir + "/PrefabsCache.json: " + c.error;
    LogCapture log;
    AssetDataCache* list = AssetDataCache::Instance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
    // The names from the file are kept although none of them counts, so levelNames.size() must not
    // be used as the number of playable levels.
    EXPECT_EQ(list->levelNames.size(), 1u);
    EXPECT_EQ(AssetDataCache::LoadProblem(), error);
    // Loading the list has already asked for the catalogue once; these four further calls must
    // give null without adding to the log.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PrefabsCache::Instance(), nullptr);
    EXPECT_EQ(PrefabsCache::LoadProblem(), error);
    EXPECT_EQ(log.texts(), std::vector<std::string>{error}) << "logged once per run";
  }
  // A good catalogue in another folder is read there at once; the failure belongs to the old folder.
  const std::string other = dir + "/other";
  // The new folder holds a catalogue and no level list, as the catalogue can be loaded by itself.
  std::filesystem::create_directories(other);
  std::ofstream(other + "/PrefabsCache.json")
      << R"({"roads":["RoadA"],"traps":[],"revivePrefabs":"Checkpoint","cameraState":"CameraTrigger"})";
  Assets::SetRoot(other);
  ASSERT_NE(PrefabsCache::Instance(), nullptr);
  EXPECT_EQ(PrefabsCache::LoadProblem(), "");
  Assets::SetRoot(dir);
  // Back in the old folder, the remembered failure is dropped before the repaired file is read.
  PrefabsCache::Unload();
  Write("PrefabsCache",
        R"({"roads":["RoadA","RoadB"],"traps":["Hammer"],"revivePrefabs":"Checkpoint","cameraState":"CameraTrigger"})");
  // The list was last read against the broken catalogue and came out empty, so it must be dropped
  // too for its level to be checked again.
  AssetDataCache::Unload();
  ASSERT_NE(AssetDataCache::Instance(), nullptr);
  EXPECT_EQ(AssetDataCache::Instance()->count(), 1) << "Unload forgets the failure";
}
