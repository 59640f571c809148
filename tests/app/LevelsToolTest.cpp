// The level tool: each check of a level catches the fault it is for, the
// generator is deterministic and picks up trap templates it was not written
// for, and different seeds give different races on a trap level.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "app/LevelTool.h"
#include "app/RaceSim.h"
#include "content/Content.h"
#include "content/TemplateKit.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "obstacles/MoveObject.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "world/CameraInfo.h"
#include "world/MapManger.h"

using namespace engine;

namespace {

// Builds levels from the catalogue of templates, runs the checks on them, and plays some in the
// simulator to see that the numbers hold in a race. The fixture reads the catalogue once per test,
// and the tests hand it to GenerateLevel, CheckLevel and Describe. Most tests stay with level
// data; two run races through RunLevel, with an Observer that is called frame by frame and keeps
// its own tallies. The asset root and the caches are shared by the whole process, so whoever
// changes the root must also unload the cached list, and put both back afterwards.
struct LevelsTool : ::testing::Test {
  levels::Catalogue cat;
  void SetUp() override {
    Log::SetConsole(false);
    Assets::SetRoot(KORVANTA_ASSET_DIR);
    content::RegisterContent();
    // A cache left by an earlier test is dropped, so the next line loads it anew under the root
    // and the templates set just above.
    PrefabsCache::Unload();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the catalogue
    // without checking it again.
    ASSERT_TRUE(PrefabsCache::Instance());
    cat = levels::ReadCatalogue(*PrefabsCache::Instance());
    ASSERT_TRUE(cat.ok) << cat.problem;
  }
  // Gives the index into cat.roads, which is how PieceCourse is told the piece; -1 when no road
  // has the name.
  int Road(const std::string& name) const {
    for (size_t i = 0; i < cat.roads.size(); ++i)
      if (cat.roads[i].name == name) return int(i);
    return -1;
  }
  // Joins the faults as "field (reason); " so that a test can search for a field name. No faults
  // give an empty string.
  static std::string Fields(const std::vector<levels::Fault>& faults) {
    std::string out;
    for (const auto& f : faults) out += f.field + " (" + f.reason + "); ";
    return out;
  }
};

TEST_F(LevelsTool, EachCheckFindsItsFault) {
  levels::GenerateOptions o;
  const LevelData good = levels::GenerateLevel(cat, 20, o);
  // The untouched level must pass first, or a fault found later could not be put down to the edit.
  ASSERT_TRUE(levels::CheckLevel(good, cat).empty()) << Fields(levels::CheckLevel(good, cat));
  // The edits below reach roadFollows[3].
  ASSERT_GE(good.roadFollows.size(), 4u);
  struct Case {
    const char* why;
    std::function<void(LevelData&)> spoil;
    const char* field;
  } cases[] = {
      {"a road moved off the end of the one before", [](LevelData& l) { l.roadFollows[2].position.x += 3.0f; },
       "roadFollows[2].position"},
      {"a road turned against the chain", [](LevelData& l) { l.roadFollows[3].rotation.y += 30.0f; },
       "roadFollows[3].rotation"},
      {"a joint without its road-change trigger",
       [&](LevelData& l) {
         // The trigger is found by its place, within 0.1 m of where the second road starts. It is
         // sunk by 50 m rather than erased, so the other traps keep their indexes. The fault is
         // expected on the road, not on the trap.
         for (auto& t : l.traps)
           if (t.idTrap == cat.nextRoad && glm::length(t.position - l.roadFollows[1].position) < 0.1f)
             t.position.y -= 50.0f;
       },
       "roadFollows[1]"},
      {"checkpoints only after the traps",
       [](LevelData& l) {
         // Leaves a single checkpoint and sets it at the target on the last road, behind the traps
         // it should serve.
         l.revivePos.resize(1);
         l.revivePos[0].indexRoad = int(l.roadFollows.size()) - 1;
         l.revivePos[0].position = l.target.position;
         l.revivePos[0].rangeRevive = 0.6f;
       },
       "revivePos"},
      {"a checkpoint away from its road", [](LevelData& l) { l.revivePos[0].position.x += 8.0f; },
       "revivePos[0].position"},
      {"a trap far off the course",
       [&](LevelData& l) {
         for (auto& t : l.traps)
           if (cat.traps[size_t(t.idTrap)].isTrap) {
             // Only the first real trap is moved. Its index depends on the generated level, so the
             // expected field is just the prefix "traps[".
             t.position.x += 40.0f;
             break;
           }
       },
       "traps["},
      {"the target off the last road", [](LevelData& l) { l.target.position.y += 20.0f; }, "target.position"},
      {"a camera trigger too far for any lens to keep the racer in view",
       [](LevelData& l) {
         CameraState far;
         far.distance = 400.0f;
         l.cameraStates.push_back(far);
       },
       "cameraStates["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LevelData bad = good;
    c.spoil(bad);
    const std::string found = Fields(levels::CheckLevel(bad, cat));
    // A search rather than an exact match, because one edit may raise further faults: a shifted
    // road can also miss the one after it.
    EXPECT_NE(found.find(c.field), std::string::npos) << found;
  }

  // Pieces that hand racers to free motion or to physics must head along +z.
  for (const char* name : {"RoadClimbWall", "RoadMovingPlatform"}) {
    SCOPED_TRACE(name);
    LevelData turned = levels::PieceCourse(cat, Road(name));
    EXPECT_TRUE(levels::CheckLevel(turned, cat).empty());
    // Turns the whole course, not one piece: with a yaw of 90 degrees, a road at (0, 0, 30) moves
    // to (30, 0, 0). The roads still join, which leaves the heading as the thing to find fault
    // with.
    for (auto& r : turned.roadFollows) r.rotation.y = 90.0f, std::swap(r.position.x, r.position.z);
    EXPECT_NE(Fields(levels::CheckLevel(turned, cat)).find("roadFollows[1].rotation"), std::string::npos);
  }
}

// The racer fills its share of the screen at the start and in every framing
// the shipped presets give (through the lens each one gets).
TEST_F(LevelsTool, TheRacerKeepsItsShareOfTheScreenInEveryPresetsFraming) {
  ASSERT_GT(cat.racerHeight, 1.0f) << "measured from the racer's template";
  EXPECT_EQ(levels::CheckStartFraming(cat), "");
  for (StateCamera s : {StateCamera::normal, StateCamera::rightUp, StateCamera::rightUpStraight, StateCamera::Win,
                        StateCamera::right, StateCamera::rightUpFar, StateCamera::leftUp}) {
    SCOPED_TRACE(int(s));
    CameraPreset p;
    ASSERT_TRUE(CameraInfo::Preset(s, p));
    const float lens = CameraInfo::LensFor(cat.racerHeight, p.distance);
    const float share = CameraInfo::ScreenShare(cat.racerHeight, p.distance, lens);
    // The slack of a thousandth is for rounding, as a lens may put the racer right on a bound.
    EXPECT_GE(share, CameraInfo::kMinRacerShare * 0.999f);
    EXPECT_LE(share, CameraInfo::kMaxRacerShare * 1.001f);
    if (s == StateCamera::normal) {
      // Exact equality is meant: at this distance LensFor must hand back the constant itself, not
      // a value worked out close to it.
      EXPECT_EQ(lens, CameraInfo::kFieldOfView) << "the start keeps the scene's lens";
    }
    if (s == StateCamera::Win) {
      EXPECT_GT(lens, CameraInfo::kFieldOfView) << "the close-up widens";
    }
    if (s == StateCamera::rightUpFar) {
      EXPECT_LT(lens, CameraInfo::kFieldOfView) << "the far view narrows";
    }
  }
}

TEST_F(LevelsTool, GeneratesTheSameLevelsForASeedAndFollowsTheCurve) {
  // The first options keep the default seed.
  levels::GenerateOptions a, b;
  b.seed = 2;
  std::string firstA, firstB;
  int bonus = 0, three = 0;
  float shortest = 1e9f, longest = 0.0f;
  std::set<std::string> states;
  for (int i = 0; i < a.count; ++i) {
    const LevelData l = levels::GenerateLevel(cat, i, a);
    // Generates the level a second time and compares the JSON text, so any state carried over
    // between calls would show.
    EXPECT_EQ(levels::LevelJson(l), levels::LevelJson(levels::GenerateLevel(cat, i, a))) << "level " << i;
    firstA += levels::LevelJson(l);
    firstB += levels::LevelJson(levels::GenerateLevel(cat, i, b));
    EXPECT_TRUE(levels::CheckLevel(l, cat).empty()) << "level " << i << ": " << Fields(levels::CheckLevel(l, cat));
    const levels::Contents c = levels::Describe(l, cat);
    bonus += c.bonus;
    three += c.racers == 3;
    // Compares the shortest of the first ten levels with the longest of the last nine: for a count
    // of 100, i > 90 leaves 91 to 99.
    if (i < 10) shortest = std::min(shortest, c.length);
    if (i > a.count - 10) longest = std::max(longest, c.length);
    states.insert(c.states.begin(), c.states.end());
  }
  // The texts of all levels are joined before comparing, so single levels may coincide between
  // seeds.
  EXPECT_NE(firstA, firstB) << "another seed, other levels";
  // Whole-number division: a count of 100 gives 12, so 11 to 13 bonus levels pass. With 12 of
  // them, the next line expects 88 / 3 = 29 three-racer levels, give or take 8.
  EXPECT_NEAR(bonus, a.count / 8, 1) << "a bonus level about every 8";
  EXPECT_NEAR(three, (a.count - bonus) / 3, 8) << "about a third with three racers";
  EXPECT_GT(longest, shortest * 2.0f) << "courses grow longer";
  for (const char* s : {"StairAll", "SlideAll", "ClimbAll", "CrawlAll", "SwingAll", "ClingAll", "SitAll", "SetParent"})
    EXPECT_TRUE(states.count(s)) << s;
}

TEST_F(LevelsTool, PicksUpATrapTemplateAddedToTheCatalogue) {
  content::AddTemplate("TrapTestSweeper", [] {
    auto g = content::TriggerPiece("TrapTestSweeper", LayerInGame::Trap, "", Vec3(1.2f, 1.0f, 0.8f));
    g->AddComponentWith<MoveObject>([](MoveObject& m) {
      m.distanceMove = Vec3(0.0f, 3.0f, 0.0f);
      m.isStart = true;
    });
    return g;
  });
  // Works on a copy, so the shared cache does not list the new trap and other tests' catalogues
  // stay as they were.
  PrefabsCache extended = *PrefabsCache::Instance();
  extended.traps.push_back("TrapTestSweeper");
  const levels::Catalogue more = levels::ReadCatalogue(extended);
  ASSERT_TRUE(more.ok) << more.problem;
  const levels::TrapShape& shape = more.traps.back();
  EXPECT_TRUE(shape.isTrap && shape.moves);
  // The template sets no family, so this one has to come from the name.
  EXPECT_EQ(shape.family, "Test");
  EXPECT_NEAR(shape.max.x - shape.min.x, 1.2f, 1e-4f) << "the footprint comes from the template";
  int used = 0;
  // A trap's id is its index in the catalogue, and the new one was added last.
  const int id = int(more.traps.size()) - 1;
  for (int i = 10; i < 103; ++i) {
    const LevelData l = levels::GenerateLevel(more, i, {});
    // A level without the trap adds 0, since the map's operator[] makes a missing entry with that
    // value.
    used += levels::Describe(l, more).trapNames["TrapTestSweeper"];
    // A moving trap's motion is made for its own scale: stretched, a swing shears.
    for (const TrapInfor& t : l.traps) {
      if (t.idTrap != id) continue;
      EXPECT_EQ(t.scale, Vec3(1.0f)) << "level " << i + 1;
    }
  }
  EXPECT_GT(used, 3) << "the generator lays the new trap";
}

// Seeds whose lists once held races shorter than allowed (a ferry laid in
// the middle of a road handed racers on to the last road), and the default.
TEST_F(LevelsTool, EveryRaceIsLongEnoughByConstructionAndGapsAreBridged) {
  int bridged = 0;
  for (uint64_t seed : {1ull, 6ull, 13ull, 14ull, 15ull}) {
    levels::GenerateOptions o;
    o.seed = seed;
    for (int i = 0; i < o.count; ++i) {
      const LevelData l = levels::GenerateLevel(cat, i, o);
      // Tested against the generator's own bound; the check after the loops ties that bound to the
      // shortest race allowed. Both are needed to show that no race is too short.
      EXPECT_GE(levels::FastestRun(l, cat), levels::MinimumFastestRun()) << "seed " << seed << " level " << i + 1;
      EXPECT_TRUE(levels::CheckLevel(l, cat).empty())
          << "seed " << seed << " level " << i + 1 << ": " << Fields(levels::CheckLevel(l, cat));
      // A gap above 0 marks a trap that carries racers over a break in the road.
      for (const TrapInfor& t : l.traps) bridged += cat.traps[size_t(t.idTrap)].gap > 0.0f;
    }
  }
  EXPECT_GE(levels::MinimumFastestRun(), levels::kMinRaceSeconds);
  ASSERT_GT(bridged, 0) << "the ferry is laid";

  // The check knows a bridged joint: the next road must start past the gap, and the trap must be there.
  levels::GenerateOptions o;
  // Looks for the first level with a ferry, spoils it in three ways and returns. Running out of
  // levels is a failure, so the test cannot pass without having tried one.
  for (int i = 0; i < o.count; ++i) {
    const LevelData l = levels::GenerateLevel(cat, i, o);
    size_t ferry = 0;
    while (ferry < l.traps.size() && cat.traps[size_t(l.traps[ferry].idTrap)].gap <= 0.0f) ++ferry;
    if (ferry == l.traps.size()) continue;
    const float gap = cat.traps[size_t(l.traps[ferry].idTrap)].gap;
    size_t next = 1;
    // The road past the gap is the one that starts as far from the ferry as the gap is wide,
    // within 5 cm: a gap of 10 m accepts 9.95 to 10.05. The search starts at 1, so next - 1 is
    // valid further down.
    while (next < l.roadFollows.size() &&
           std::abs(glm::length(l.roadFollows[next].position - l.traps[ferry].position) - gap) > 0.05f)
      ++next;
    ASSERT_LT(next, l.roadFollows.size());
    const std::string field = "roadFollows[" + std::to_string(next) + "]";
    LevelData moved = l;
    moved.roadFollows[next].position.z -= 3.0f;
    EXPECT_NE(Fields(levels::CheckLevel(moved, cat)).find(field + ".position"), std::string::npos);
    LevelData gone = l;
    gone.traps.erase(gone.traps.begin() + long(ferry));
    EXPECT_NE(Fields(levels::CheckLevel(gone, cat)).find(field + ".position"), std::string::npos)
        << "without the ferry the gap is a hole in the chain";
    LevelData midRoad = l;
    // Halfway between the start of the road before and the ferry's own place: with those at z 40
    // and 60, it goes to 50.
    midRoad.traps[ferry].position = (l.roadFollows[next - 1].position + l.traps[ferry].position) * 0.5f;
    EXPECT_NE(Fields(levels::CheckLevel(midRoad, cat)).find("traps[" + std::to_string(ferry) + "].position"),
              std::string::npos)
        << "a ferry in the middle of a road moves racers on to the next road early";
    return;
  }
  ADD_FAILURE() << "no ferry in the default list";
}

TEST_F(LevelsTool, EveryTrapTemplateAndMovementStateAppearsInThreeLevels) {
  std::map<std::string, int> levelsWith;
  std::set<std::string> wanted = {"SetParent", "ChangeOffset"};
  // Gathered from the catalogue, so a new road state or trap is demanded here without editing the
  // test.
  for (const levels::PieceShape& p : cat.roads) wanted.insert(p.states.begin(), p.states.end());
  for (const levels::TrapShape& t : cat.traps)
    if (t.isTrap) wanted.insert(t.name);
  levels::GenerateOptions o;
  for (int i = 0; i < o.count; ++i) {
    const levels::Contents c = levels::Describe(levels::GenerateLevel(cat, i, o), cat);
    for (const std::string& s : c.states) levelsWith[s]++;
    // The number of pieces is ignored: five of one trap in a level still count as one level.
    for (const auto& [name, n] : c.trapNames) levelsWith[name]++;
  }
  for (const std::string& w : wanted) EXPECT_GE(levelsWith[w], 3) << w;
}

// Harder families later: by the measured ranking (the model), and as a
// careless player meets them (a sample of levels played in the simulator).
TEST_F(LevelsTool, TheCarelessPlayerFallsMoreOftenAsTheIndexGrows) {
  const std::vector<std::string> ranking = levels::FamilyRanking(cat);
  ASSERT_GT(ranking.size(), 5u);
  std::map<std::string, double> rank;
  // A family's rank is its place in the list, 0 for the one the careless player falls to least.
  for (size_t k = 0; k < ranking.size(); ++k) rank[ranking[k]] = double(k);
  // As measured: the hold player falls least to the ball launcher, most to the roller swing.
  EXPECT_EQ(ranking.front(), "Ball");
  EXPECT_EQ(ranking.back(), "Roller");
  levels::GenerateOptions o;
  double early = 0.0, late = 0.0;
  int earlyN = 0, lateN = 0;
  for (int i = 0; i < o.count; ++i)
    for (const TrapInfor& t : levels::GenerateLevel(cat, i, o).traps) {
      const levels::TrapShape& s = cat.traps[size_t(t.idTrap)];
      // Only moving traps are weighed; helpers such as road-change triggers and traps that stand
      // still are left out.
      if (!s.isTrap || !s.moves) continue;
      if (i < o.count / 3) early += rank[s.family], ++earlyN;
      if (i >= o.count - o.count / 3) late += rank[s.family], ++lateN;
    }
  ASSERT_TRUE(earlyN && lateN);
  // The mean rank must rise by more than a quarter of the list: with 8 families, by more than 2
  // places. Levels in the middle third count for neither side.
  EXPECT_LT(early / earlyN + 0.25 * double(ranking.size()), late / lateN) << "later levels draw from harder families";

  // Play a sample from each end: the generated list in a scratch asset folder.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("korvanta-gentune-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "levels");
  for (const auto& e : fs::directory_iterator(KORVANTA_ASSET_DIR))
    if (e.is_regular_file() && e.path().filename() != "AssetDataCache.json")
      fs::copy_file(e.path(), dir / e.path().filename());
  // 0-based race levels; a minute of each is enough to count falls (and keeps the sanitizer run short).
  const std::vector<int> sample = {8, 12, 20, 92, 100, 102};
  std::string list = "{\"levels\": [";
  for (size_t k = 0; k < sample.size(); ++k) {
    const LevelData l = levels::GenerateLevel(cat, sample[k], o);
    ASSERT_FALSE(l.isLevelBonus) << sample[k];
    const std::string name = "levels/l" + std::to_string(sample[k]);
    std::ofstream(dir / (name + ".json")) << levels::LevelJson(l);
    list += (k ? ", \"" : "\"") + name + "\"";
  }
  std::ofstream(dir / "AssetDataCache.json") << list << "]}\n";
  Assets::SetRoot(dir.string());
  // Without this the list already in memory would be played instead of the one just written.
  AssetDataCache::Unload();

  // Counts falls, not frames spent down: alive, down, down, alive, down makes 2. Frames outside
  // play are skipped, so waiting before or after the race does not thin out the rate.
  struct Falls : sim::Observer {
    int downs = 0, frames = 0;
    bool down = false;
    void Frame() override {
      PlayerController* p = PlayerController::Instance.get();
      GameManager* gm = GameManager::Instance.get();
      if (!p || !gm || gm->stateGame != StateGame::Playing) return;
      ++frames;
      const bool now = p->curStateAlive == StateAlive::Die;
      downs += now && !down;
      down = now;
    }
  };
  std::vector<double> perMinute;
  for (size_t k = 0; k < sample.size(); ++k) {
    sim::Options so;
    // The simulator counts from 1 within the scratch list, so level 1 here is the generated level
    // sample[0].
    so.level = int(k) + 1;
    so.player = sim::Policy::Hold;
    so.limitSeconds = 60.0;
    Falls f;
    sim::RunLevel(so, &f);
    const double minutes = f.frames * Time::kHeadlessFrame / 60.0;
    // Also keeps the division below away from a tiny or zero time, which would blow up the rate.
    ASSERT_GT(minutes, levels::kMinRaceSeconds / 60.0) << "level " << sample[k] + 1 << " lasts long enough";
    perMinute.push_back(f.downs / minutes);
  }
  Assets::SetRoot(KORVANTA_ASSET_DIR);
  AssetDataCache::Unload();
  fs::remove_all(dir);
  const size_t half = sample.size() / 2;
  double first = 0.0, last = 0.0;
  for (size_t k = 0; k < half; ++k) first += perMinute[k] / double(half), last += perMinute[half + k] / double(half);
  // The late levels must knock the player down more than one and a half times as often: 2 a minute
  // early needs over 3 late.
  EXPECT_LT(first * 1.5, last) << "careless knock-downs per minute: early " << first << ", late " << last;
}

// Stands outside the fixture, so it sets the root and drops the cached list itself.
TEST(LevelsRace, DifferentSeedsGiveDifferentRacesOnATrapLevel) {
  Log::SetConsole(false);
  Assets::SetRoot(KORVANTA_ASSET_DIR);
  AssetDataCache::Unload();
  // When each AI racer stops and runs again, frame by frame.
  struct Moments : sim::Observer {
    std::vector<int> changes;
    int frame = 0;
    std::vector<StateAlive> last;
    void Frame() override {
      ++frame;
      MapManger* map = MapManger::Instance.get();
      if (!map) return;
      // Racers seen for the first time start from None, so their first other state is recorded as
      // a change; known racers keep their last state.
      last.resize(map->enemies.size(), StateAlive::None);
      for (size_t i = 0; i < map->enemies.size(); ++i)
        if (EnemyController* e = map->enemies[i].get(); e && e->curStateAlive != last[i]) {
          last[i] = e->curStateAlive;
          // Packs the frame and the racer into one number: racer 1 changing in frame 125 gives
          // 1251. This stays unambiguous with up to ten racers.
          changes.push_back(frame * 10 + int(i));
        }
    }
  };
  auto times = [](int level, uint64_t seed) {
    sim::Options o;
    o.level = level;
    o.seed = seed;
    Moments m;
    const sim::Result r = sim::RunLevel(o, &m);
    EXPECT_TRUE(r.ok) << r.error;
    return m.changes;
  };
  // The early three-racer trap levels of the shipped list, whatever the
  // generator put there: the AI's patience decides when it waits and runs.
  ASSERT_GT(sim::LevelCount(), 0);  // registers the templates the list is checked against
  const AssetDataCache* list = AssetDataCache::Instance();
  ASSERT_TRUE(list);
  int tried = 0, differing = 0;
  // Looks at levels 6 to 30 at most and stops after four that fit, as each one costs three full
  // races.
  for (size_t i = 5; i < std::min<size_t>(list->levelData.size(), 30) && tried < 4; ++i) {
    const LevelData& l = list->levelData[i];
    if (l.numCharacter != 3 || l.traps.empty()) continue;
    SCOPED_TRACE("level " + std::to_string(i + 1));
    ++tried;
    const int level = int(i) + 1;
    const auto one = times(level, 1), same = times(level, 1), other = times(level, 2);
    EXPECT_GT(one.size(), 2u) << "the AI racers stop and run";
    EXPECT_EQ(one, same) << "a seed replays its race exactly";
    // Tallied rather than required per level, since two seeds may happen to give the same moments
    // on one course.
    differing += one != other;
  }
  ASSERT_GT(tried, 0) << "the list has early three-racer trap levels";
  EXPECT_GT(differing, 0) << "another seed, another race, on at least one of " << tried << " levels";
}

TEST(LevelsProgram, AnswersHelpAndRefusesBadCommandLines) {
  EXPECT_EQ(std::system(KORVANTA_LEVELS_BIN " --help >/dev/null"), 0);
  for (const char* bad : {" play >/dev/null 2>&1", " play --all 3 >/dev/null 2>&1", " frobnicate >/dev/null 2>&1",
                          " generate --count 0 >/dev/null 2>&1"}) {
    const int status = std::system((std::string(KORVANTA_LEVELS_BIN) + bad).c_str());
    // std::system returns a wait status, from which the macro takes the exit code. Bad usage must
    // end with 2, not just with something other than 0.
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
  }
}

}  // namespace
