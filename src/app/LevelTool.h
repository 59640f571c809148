// The level tool behind korvanta-levels: what it reads from the template
// catalogue (the shape of every road piece, the footprint of every trap),
// the checks a level must pass beyond what the game's reader checks, the
// generator of the shipped level list, and the summary table of a played
// list. Everything works on the registered templates of a loaded catalogue,
// so pieces and traps added to the catalogue are picked up without changes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "world/LevelData.h"

namespace levels {

/// A road template as the tool sees it: where a chain goes on after it and
/// what the triggers it carries do to racers.
struct PieceShape {
  std::string name;
  /// Local exit point (the next piece's entry) and the turn, degrees about +y.
  engine::Vec3 exit{0.0f};
  float turn = 0.0f;
  /// Path points in the piece's space, sampled about every metre.
  std::vector<engine::Vec3> path;
  float length = 0.0f;
  /// Movement states its state triggers ask for (tags), in path order.
  std::vector<std::string> states;
  bool leavesRoad = false;   // an UnfollowRoad trigger: must lie along world +z
  bool ridesObject = false;  // a SetParent trigger
  bool shiftsLane = false;   // a lane-offset trigger
  /// Straight, flat and carrying no trigger: where traps, coins and checkpoints go.
  bool plain = false;
};

/// A "traps" entry of the catalogue.
struct TrapShape {
  std::string name;
  /// Named Trap...: an obstacle (the rest are trigger pieces).
  bool isTrap = false;
  /// Text after "Trap" up to the next capital letter ("Hammer" for TrapHammerLift).
  std::string family;
  /// The box around its trap colliders, in the template's space.
  engine::Vec3 min{0.0f}, max{0.0f};
  /// Carries a behaviour (anything but colliders, looks and its id): it moves.
  bool moves = false;
  /// What a trigger piece is: its layer, its tag.
  int layer = 0;
  std::string tag;
  /// Road it takes the place of (a CourseGap, the ferry's water): the next
  /// road starts this far past it, and it hands racers on to that road itself.
  float gap = 0.0f;
};

struct Catalogue {
  std::vector<PieceShape> roads;
  std::vector<TrapShape> traps;
  /// Index in traps of the road-change trigger (FollowNewRoad), -1 when none.
  int nextRoad = -1;
  /// The player's racer from sole to crown (0 when its template is missing).
  float racerHeight = 0.0f;
  bool ok = false;
  std::string problem;
};

/// Reads every entry of `prefabs` from its registered template.
Catalogue ReadCatalogue(const PrefabsCache& prefabs);

/// How hard a trap template is on a careless player: the knock-downs of the
/// `hold` player in 120 s on the trap course laid with it alone
/// (`korvanta-sim --traps NAME --player hold --alone --for 120`), measured
/// once and kept in the tool. -1 for a template not measured yet.
int TrapHardness(const std::string& name);
/// The moving trap families of `cat`, easiest first, each ranked by the mean
/// hardness of its templates (unmeasured ones count as the median of the
/// measured), ties by name.
std::vector<std::string> FamilyRanking(const Catalogue& cat);

/// The top speed (world units per second) any racer runs along `piece`:
/// the racers' running speed, or the ride's on a sit piece.
float TopSpeed(const PieceShape& piece);
/// Seconds a racer at top speed all the way takes along the level's chain:
/// no race on it can be shorter.
double FastestRun(const LevelData& level, const Catalogue& cat);
/// The least FastestRun the generator lays a race level to: the shortest
/// allowed race and a margin.
double MinimumFastestRun();

/// A place on a course: world position and heading (degrees about +y).
struct Pose {
  engine::Vec3 position{0.0f};
  float yaw = 0.0f;
};

/// The world points of road record `r` (its template's path under the record's placement).
std::vector<engine::Vec3> WorldPath(const PieceShape& piece, const RoadInfor& r);
Pose WorldExit(const PieceShape& piece, const RoadInfor& r);

/// One fault of a level: the field and the reason.
struct Fault {
  std::string field;
  std::string reason;
};
/// The invariants of a level that the game's reader leaves to the tool.
std::vector<Fault> CheckLevel(const LevelData& level, const Catalogue& cat);
/// The level's camera triggers against the racer's share of the screen (through the lens each one gets).
std::vector<Fault> CheckFraming(const LevelData& level, const Catalogue& cat);
/// The start framing against its share of the screen; empty when it holds.
std::string CheckStartFraming(const Catalogue& cat);

/// What a level holds, for the table.
struct Contents {
  int racers = 2;
  bool bonus = false;
  std::map<std::string, int> trapFamilies;  // family -> count
  std::map<std::string, int> trapNames;     // template name -> count
  std::vector<std::string> states;          // movement states, sorted, each once
  float length = 0.0f;                      // along the chain, world units
  int coins = 0;
};
Contents Describe(const LevelData& level, const Catalogue& cat);

/// The generator's settings.
struct GenerateOptions {
  int count = 103;
  uint64_t seed = 1;
  /// Which try at each level: a level that fails its play check is made
  /// again with the next attempt, which draws from another part of the
  /// seed's stream (attempt 0 is the first try).
  int attempt = 0;
};
/// Level `index` (0-based) of a list of `options.count`; the same seed gives the same level.
LevelData GenerateLevel(const Catalogue& cat, int index, const GenerateOptions& options);
/// A course to check one road piece on: a straight, the piece, two
/// straights with the target on the last.
LevelData PieceCourse(const Catalogue& cat, int road, int racers = 2);
/// The level as the JSON of docs/level-format.md.
std::string LevelJson(const LevelData& level);

/// One played level, for the table.
struct PlayRow {
  int level = 0;
  std::string asset;
  Contents contents;
  bool botOk = false;
  bool botFinished = false;
  int botPlace = 0;
  double botSeconds = -1.0;
  int botDowns = 0;
  bool holdOk = false;
  int holdDowns = 0;
  double holdSeconds = 0.0;
  /// Empty when the level passes; else why it fails.
  std::string failure;
};
/// Why a played level fails the rules (unfinished, under 15 s or over 120 s); empty when it passes.
std::string JudgePlay(const PlayRow& row);
/// The summary table in Markdown.
std::string SummaryTable(const std::vector<PlayRow>& rows);

inline constexpr double kMinRaceSeconds = 15.0;
inline constexpr double kMaxRaceSeconds = 120.0;

}  // namespace levels
