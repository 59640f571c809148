// Every trap template of the shipped catalogue, played by the simulator on a
// course of its own: a racer that keeps running into it is knocked down at
// some moment of its cycle, and the careful bot (which waits while its look
// ahead sees a trap) gets past it without a fall. Then the course of every
// trap at once, played for two minutes: no error line, no growing pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "../SanitizerBuild.h"
#include "../racers/CourseFixture.h"
#include "app/RaceSim.h"
#include "content/Content.h"
#include "content/TrapCourse.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/spline/SplineFollower.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "world/LevelData.h"
#include "world/MapManger.h"
#include "world/TriggerProps.h"

namespace {

/// The trap templates as the shipped catalogue lists them, read straight
/// from its file: the tests below are made one per name before anything runs.
std::vector<std::string> ShippedTrapNames() {
  std::ifstream in(std::string(KORVANTA_ASSET_DIR) + "/PrefabsCache.json");
  std::vector<std::string> out;
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("traps")) return {"(the catalogue did not parse)"};
  for (const auto& t : j["traps"])
    if (t.is_string() && t.get<std::string>().rfind("Trap", 0) == 0) out.push_back(t.get<std::string>());
  return out;
}

/// Templates with no moving part: nothing opens, so waiting never lets a
/// racer through. They must still knock a runner down.
const std::set<std::string> kNotPassableByWaiting = {"TrapHammer", "TrapHammerNoForce"};

sim::Options On(const std::string& trap, sim::Policy policy) {
  sim::Options o;
  o.trapCourse = trap;
  o.player = policy;
  o.alone = true;
  o.limitSeconds = 60.0;
  return o;
}

struct EachTrap : ::testing::TestWithParam<std::string> {
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
    AssetDataCache::Unload();
    PrefabsCache::Unload();
  }
  void TearDown() override { engine::Log::SetConsole(true); }
};

}  // namespace

TEST_P(EachTrap, KnocksDownARacerThatRunsOnAndLetsTheCarefulBotThrough) {
  const std::string& name = GetParam();
  // A runner starting at different moments of the cycle; it gets up at the
  // checkpoint before the trap and runs on, so each run tries several times.
  bool felled = false;
  for (int phase = 0; phase < 10 && !felled; ++phase) {
    sim::Options o = On(name, sim::Policy::Hold);
    o.lateSeconds = 0.37 * phase;
    o.runSeconds = 12.0;
    const sim::Result r = sim::RunLevel(o);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(r.rounds.empty());
    felled = r.rounds[0].racers.at(0).knockDowns > 0;
  }
  EXPECT_TRUE(felled) << "no start moment of the cycle gets the runner knocked down";

  if (kNotPassableByWaiting.count(name)) return;
  const sim::Result r = sim::RunLevel(On(name, sim::Policy::Bot));
  ASSERT_TRUE(r.ok) << r.error;
  const sim::RacerResult& bot = r.rounds.at(0).racers.at(0);
  EXPECT_EQ(r.rounds[0].state, "Win");
  EXPECT_GE(bot.finishTime, 0.0) << "the bot reached the finish";
  EXPECT_EQ(bot.knockDowns, 0) << "the bot waited for an opening and went through it";

  // Levels turn their courses: the trap works the same on a road heading
  // along +x (the ferry's crossing runs along +z only, by its design).
  if (name == "TrapFerry") return;
  sim::Options turned = On(name, sim::Policy::Bot);
  turned.trapHeading = 90.0f;
  const sim::Result t = sim::RunLevel(turned);
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.rounds.at(0).state, "Win") << "turned";
  EXPECT_EQ(t.rounds.at(0).racers.at(0).knockDowns, 0) << "turned: the bot waited for an opening";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EachTrap, ::testing::ValuesIn(ShippedTrapNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           std::string n;
                           for (char c : i.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

namespace {

/// Puts the player in the AI's lane of a two-racer race and the AI in the
/// player's, as the race starts: the player's side of the road is the other one.
struct SwapLanes : sim::Observer {
  void RaceStarted() override {
    MapManger* map = MapManger::Instance.get();
    if (!map || !map->player || map->enemies.empty() || !map->enemies[0]) return;
    map->player->SetOffsetPosition(engine::Vec2(-0.95f, 0.0f));
    map->enemies[0]->SetOffsetPosition(engine::Vec2(0.95f, 0.0f));
    swapped = true;
  }
  bool swapped = false;
};

}  // namespace

// Levels race two or three racers, so the player runs beside the centre
// line (a two-racer race puts it at +-0.95), traps follow one another and
// courses are turned. The careful bot gets through every moving trap in a
// row, the AI racing with it, from either side lane, on a course along +z
// and one along +x.
TEST(TrapCourse, TheCarefulBotPassesEveryMovingTrapFromEitherSideLaneWithTheAiRacing) {
  engine::Log::SetConsole(false);
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  std::string course;
  {
    engine::Runtime::Reset();
    PrefabsCache::Unload();
    content::RegisterContent();
    const PrefabsCache* catalogue = PrefabsCache::Instance();
    ASSERT_TRUE(catalogue);
    for (int t : content::TrapTemplateIndices(*catalogue)) {
      const std::string& name = catalogue->traps[size_t(t)];
      // The ferry's crossing runs along +z only; it has its own cases above.
      if (content::IsStillTrap(catalogue->Trap(t)) || name == "TrapFerry") continue;
      course += (course.empty() ? "" : ",") + name;
    }
    engine::Runtime::Reset();
  }
  ASSERT_FALSE(course.empty());
  // Every moving trap, both side lanes, two headings; the sanitizer build
  // (several times slower) plays one seed of the two.
  const std::vector<uint64_t> seeds = testbuild::kSanitized ? std::vector<uint64_t>{1} : std::vector<uint64_t>{1, 2};
  for (uint64_t seed : seeds)
    for (float heading : {0.0f, 90.0f})
      for (bool left : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << ", heading " << heading << ", lane " << (left ? "-0.95" : "+0.95"));
        AssetDataCache::Unload();
        PrefabsCache::Unload();
        sim::Options o;
        o.trapCourse = course;
        o.player = sim::Policy::Bot;
        o.seed = seed;
        o.trapHeading = heading;
        SwapLanes swap;
        const sim::Result r = sim::RunLevel(o, left ? &swap : nullptr);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(swap.swapped, left);
        const sim::RoundResult& round = r.rounds.at(0);
        ASSERT_GE(round.racers.size(), 2u) << "the AI raced too";
        const auto bot = std::find_if(round.racers.begin(), round.racers.end(),
                                      [](const sim::RacerResult& x) { return x.isPlayer; });
        ASSERT_NE(bot, round.racers.end());
        EXPECT_GE(bot->finishTime, 0.0) << "the bot reached the finish";
        EXPECT_EQ(bot->knockDowns, 0) << "knocked down on the course " << course;
      }
  engine::Log::SetConsole(true);
}

TEST(TrapCourse, LaysEveryTrapTemplateOfTheCatalogueOnce) {
  engine::Runtime::Reset();
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  PrefabsCache::Unload();
  content::RegisterContent();
  const PrefabsCache* catalogue = PrefabsCache::Instance();
  ASSERT_TRUE(catalogue);
  for (const std::string& name : kNotPassableByWaiting)
    EXPECT_GE(content::TrapIndex(*catalogue, name), 0) << name << " is marked but no longer listed";
  for (int t : content::TrapTemplateIndices(*catalogue)) {
    const std::string& name = catalogue->traps[size_t(t)];
    EXPECT_EQ(content::IsStillTrap(catalogue->Trap(t)), kNotPassableByWaiting.count(name) == 1)
        << name << ": the marked templates are exactly those with no moving part";
  }

  const std::vector<int> traps = content::TrapTemplateIndices(*catalogue);
  ASSERT_EQ(traps.size(), ShippedTrapNames().size());
  std::string problem;
  const LevelData level = content::TrapCourse(*catalogue, traps, 2, problem);
  ASSERT_EQ(problem, "");
  float lastMoving = 0.0f, firstStill = 1e9f;
  for (int t : traps) {
    const bool still = content::IsStillTrap(catalogue->Trap(t));
    const auto n =
        std::count_if(level.traps.begin(), level.traps.end(), [t](const TrapInfor& i) { return i.idTrap == t; });
    EXPECT_EQ(n, still ? 1 : 2) << catalogue->traps[size_t(t)] << " laid once per lap (a still one once)";
    for (const TrapInfor& i : level.traps)
      if (i.idTrap == t)
        (still ? firstStill : lastMoving) =
            still ? std::min(firstStill, i.position.z) : std::max(lastMoving, i.position.z);
  }
  EXPECT_LT(lastMoving, firstStill) << "racers stop at a still trap for good: it comes after every moving one";
  // A trap over a gap takes its own stretch: the next road starts past it,
  // and the ferry itself (not a junction trigger) leads onto it.
  const int ferry = content::TrapIndex(*catalogue, "TrapFerry");
  const int junction = content::TrapIndex(*catalogue, "TriggerNextRoad");
  ASSERT_GE(ferry, 0);
  float gap = 0.0f;
  if (engine::GameObject* t = catalogue->Trap(ferry))
    if (auto* g = t->GetComponent<CourseGap>()) gap = g->length;
  ASSERT_GT(gap, 0.0f);
  for (const TrapInfor& i : level.traps) {
    if (i.idTrap != ferry) continue;
    const auto next = std::find_if(level.roadFollows.begin(), level.roadFollows.end(),
                                   [&](const RoadInfor& r) { return r.position.z > i.position.z - 1.0f; });
    ASSERT_NE(next, level.roadFollows.end());
    EXPECT_FLOAT_EQ(next->position.z, i.position.z + gap);
    for (const TrapInfor& j : level.traps)
      EXPECT_FALSE(j.idTrap == junction && j.position == i.position) << "no junction trigger over the water";
  }

  const struct {
    const char* why;
    std::vector<int> traps;
    std::string problem;
  } bad[] = {
      {"an index past the catalogue", {int(catalogue->traps.size())}, "not in the catalogue"},
      {"a negative index", {-1}, "not in the catalogue"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.why);
    const LevelData l = content::TrapCourse(*catalogue, b.traps, 1, problem);
    EXPECT_NE(problem.find(b.problem), std::string::npos) << problem;
    EXPECT_TRUE(l.roadFollows.empty());
  }
  engine::Runtime::Reset();
}

TEST(TrapCourse, EveryTrapForTwoMinutesLogsNoErrorAndKeepsThePoolsBounded) {
  engine::Log::SetConsole(false);
  engine::Assets::SetRoot(KORVANTA_ASSET_DIR);
  AssetDataCache::Unload();
  PrefabsCache::Unload();
  {
    sim::Options o;
    o.trapCourse = "all";
    o.player = sim::Policy::Bot;
    o.runSeconds = 120.0;
    const sim::Result r = sim::RunLevel(o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rounds.at(0).state, "Playing") << "the course outlasts the run";
    EXPECT_EQ(r.errorLines, 0) << r.firstErrorLine;
    EXPECT_GT(r.poolPeakFirstHalf, 0) << "marks, wheels and balls come from the pools";
    EXPECT_LE(r.poolPeakSecondHalf, r.poolPeakFirstHalf) << "what the pools hold stops growing";
    EXPECT_LE(r.objectsPeakSecondHalf, r.objectsPeakFirstHalf) << "no objects pile up in the scene";
  }
  // The course was the run's own: the player's level list is as shipped.
  AssetDataCache* list = AssetDataCache::Instance();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->count(), int(list->levelNames.size()));
  for (const LevelData& l : list->levelData) EXPECT_NE(l.assetName, "trap course");
  engine::Log::SetConsole(true);
}

namespace {

/// The course of the racer tests with the ferry's trap course built in.
struct FerryRide : CourseFixture {
  MapManger* BuildFerryCourse() {
    AddLevel(R"({"startRoad":{"position":[0,0,-4]},"target":{"position":[0,0,28]},
                 "roadFollows":[{"idRoad":0,"position":[0,0,0]}]})");
    AssetDataCache* list = AssetDataCache::Instance();
    const PrefabsCache* catalogue = PrefabsCache::Instance();
    if (!list || !catalogue) return nullptr;
    std::string problem;
    LevelData course = content::TrapCourse(*catalogue, {content::TrapIndex(*catalogue, "TrapFerry")}, 1, problem);
    EXPECT_EQ(problem, "");
    list->levelData.push_back(std::move(course));
    return Build(list->count() - 1);
  }
  /// Frames until `done` holds, at most `seconds` of game time.
  template <class F>
  bool Until(F done, double seconds) {
    for (int i = 0; i < int(seconds / engine::Time::kHeadlessFrame); ++i) {
      world->Frames(1);
      if (done()) return true;
    }
    return false;
  }
};

}  // namespace

TEST_F(FerryRide, AnAiRacerRidesTheRaftOverTheWaterAndRunsOnFromTheFarBank) {
  MapManger* map = BuildFerryCourse();
  ASSERT_TRUE(map && map->enemies.size() >= 1 && map->enemies[0]);
  EnemyController* ai = map->enemies[0].get();
  const std::vector<TrapChangeParent*> carriers = engine::FindObjectsOfType<TrapChangeParent>();
  ASSERT_EQ(carriers.size(), 1u);
  engine::Transform* raft = carriers[0]->parentSet.get();
  ASSERT_TRUE(raft);
  const float dock = raft->position().z;
  gm->stateGame = StateGame::Playing;
  // 8 m before the water, started as the raft comes back to the near bank.
  ai->splineFollower->SetPercent(22.0 / 30.0);
  ASSERT_TRUE(Until([&] { return raft->position().z > dock + 1.0f; }, 10.0));
  ASSERT_TRUE(Until([&] { return raft->position().z <= dock + 1e-3f; }, 10.0));
  ai->StartPlay();

  bool rode = false, waitedAboard = false, down = false;
  float highest = 0.0f;
  const bool across = Until(
      [&] {
        const bool aboard = ai->transform()->parent() == raft;
        rode = rode || aboard;
        waitedAboard =
            waitedAboard || (aboard && ai->curStateAlive == StateAlive::Stop && raft->position().z > dock + 0.5f);
        down = down || ai->curStateAlive == StateAlive::Die;
        highest = std::max(highest, ai->transform()->position().z);
        return down || ai->transform()->position().z > dock + 10.0f;
      },
      20.0);
  EXPECT_TRUE(across) << "got no further than z " << highest;
  EXPECT_FALSE(down) << "knocked down or drowned";
  EXPECT_TRUE(rode) << "the raft carried it";
  EXPECT_TRUE(waitedAboard) << "its ground rays kept it on the raft while the water was ahead";
  EXPECT_EQ(ai->transform()->parent(), nullptr) << "let go at the far bank";
  EXPECT_FALSE(ai->unFollowRoad) << "back on the road's rails";
  EXPECT_EQ(ai->currentRoad, 1);
}
