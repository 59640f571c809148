// Every road piece raced for real: a course of a straight, the piece, two
// straights and the finish, played by the simulator's careful bot with the
// whole game; the bot must finish, and the movement state (or the ride on a
// moving object, or the lane change) the piece is for must be seen while a
// racer is on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/LevelTool.h"
#include "app/RaceSim.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Runtime.h"
#include "engine/spline/SplineFollower.h"
#include "racers/CharacterController.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "world/MapManger.h"

using namespace engine;

namespace {

struct Piece {
  const char* name;
  /// The state a racer is seen in on the piece ("SetParent": riding its raft;
  /// "Lane": off its own lane; "": nothing to see, the piece only has to be passable).
  const char* seen;
  int racers;
};

// Test output names the piece, not the struct's bytes.
[[maybe_unused]] void PrintTo(const Piece& p, std::ostream* os) {
  *os << p.name << " (" << p.racers << " racers" << (*p.seen ? std::string(", seen ") + p.seen : std::string()) << ")";
}

// Which states every racer passed through, and whether the player rode or changed lane.
struct Watch : sim::Observer {
  std::set<std::string> player, enemies;
  /// The furthest road of the chain each AI racer got onto.
  std::map<std::string, int> enemyRoad;
  void Frame() override {
    MapManger* map = MapManger::Instance.get();
    if (!map) return;
    auto look = [](CharacterController* c, std::set<std::string>& into) {
      if (!c || !c->gameObject()->activeInHierarchy()) return;
      into.insert(StateAnimName(c->curStateAnim));
      if (c->transform()->parent()) into.insert("SetParent");
      if (c->splineFollower && std::abs(c->splineFollower->motionOffset().x - c->rootOffset.x) > 0.5f &&
          c->curStateAnim == StateAnim::Normal)
        into.insert("Lane");
    };
    look(map->player.get(), player);
    for (auto& e : map->enemies)
      if (e && e->gameObject()->activeSelf()) {
        look(e.get(), enemies);
        int& furthest = enemyRoad[e->gameObject()->name() + std::to_string(e->rootOffset.x)];
        furthest = std::max(furthest, e->currentRoad);
      }
  }
};

class RoadPiecesTest : public ::testing::TestWithParam<Piece> {
 protected:
  // A folder per piece: ctest runs the pieces side by side.
  void SetUp() override {
    std::string name = GetParam().name;
    dir = std::string(KORVANTA_TEST_TMP) + "/road-pieces/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/levels");
    for (const auto& f : std::filesystem::directory_iterator(KORVANTA_ASSET_DIR))
      if (f.is_regular_file()) std::filesystem::copy_file(f.path(), dir + "/" + f.path().filename().string());
    oldRoot = Assets::Root();
  }
  void TearDown() override { Assets::SetRoot(oldRoot); }
  std::string dir, oldRoot;
};

TEST_P(RoadPiecesTest, TheCarefulBotPassesThePieceInItsState) {
  const Piece& p = GetParam();
  Assets::SetRoot(dir);
  AssetDataCache::Unload();
  PrefabsCache::Unload();
  content::RegisterContent();
  const PrefabsCache* prefabs = PrefabsCache::Instance();
  ASSERT_TRUE(prefabs);
  const levels::Catalogue cat = levels::ReadCatalogue(*prefabs);
  int road = -1;
  for (size_t i = 0; i < cat.roads.size(); ++i)
    if (cat.roads[i].name == p.name) road = int(i);
  ASSERT_GE(road, 0) << p.name << " is not in the catalogue's roads";
  const LevelData level = levels::PieceCourse(cat, road, p.racers);
  EXPECT_TRUE(levels::CheckLevel(level, cat).empty());
  std::ofstream(dir + "/levels/piece.json") << levels::LevelJson(level);
  std::ofstream(dir + "/AssetDataCache.json") << R"({"levels":["levels/piece"]})";
  AssetDataCache::Unload();
  Runtime::Reset();

  Watch watch;
  sim::Options o;
  o.level = 1;
  o.limitSeconds = 60.0;
  const sim::Result r = sim::RunLevel(o, &watch);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_FALSE(r.rounds.empty());
  const sim::RacerResult* you = nullptr;
  for (const auto& x : r.rounds[0].racers)
    if (x.isPlayer) you = &x;
  ASSERT_TRUE(you);
  EXPECT_GE(you->finishTime, 0.0) << "the bot reaches the target over " << p.name;
  EXPECT_EQ(you->knockDowns, 0);
  // The race ends with the player's finish: the AI racers need only have got past the piece (road 1).
  for (const auto& [who, furthest] : watch.enemyRoad) EXPECT_GE(furthest, 2) << who << " gets past " << p.name;
  for (const auto& x : r.rounds[0].racers) EXPECT_EQ(x.knockDowns, 0) << x.name;
  if (*p.seen) {
    EXPECT_TRUE(watch.player.count(p.seen)) << "the player's racer is seen " << p.seen << " on " << p.name;
    EXPECT_TRUE(watch.enemies.count(p.seen)) << "an AI racer is seen " << p.seen << " on " << p.name;
  }
  AssetDataCache::Unload();
  PrefabsCache::Unload();
}

INSTANTIATE_TEST_SUITE_P(EveryPiece, RoadPiecesTest,
                         ::testing::Values(Piece{"RoadStraight", "", 2}, Piece{"RoadStraightShort", "", 2},
                                           Piece{"RoadStraightLong", "", 3}, Piece{"RoadCurveLeft", "", 3},
                                           Piece{"RoadCurveRight", "", 2}, Piece{"RoadCurveGentleLeft", "", 2},
                                           Piece{"RoadCurveGentleRight", "", 3}, Piece{"RoadRamp", "", 2},
                                           Piece{"RoadRampDown", "", 2}, Piece{"RoadStairs", "StairAll", 2},
                                           Piece{"RoadSlide", "SlideAll", 3}, Piece{"RoadClimbWall", "ClimbAll", 3},
                                           Piece{"RoadCrawlTunnel", "CrawlAll", 2},
                                           Piece{"RoadSwingBars", "SwingAll", 3}, Piece{"RoadCling", "ClingAll", 2},
                                           Piece{"RoadCrouch", "CrouchStop", 2}, Piece{"RoadSitRide", "SitAll", 3},
                                           Piece{"RoadMovingPlatform", "SetParent", 3},
                                           Piece{"RoadNarrowBridge", "Lane", 2}),
                         [](const ::testing::TestParamInfo<Piece>& info) { return std::string(info.param.name); });

}  // namespace
