// The headless race simulator behind korvanta-sim (and korvanta's fallback
// without a display): plays a level with the real game code on the virtual
// clock, drives the player's touch control by a policy, and reports what
// happened. The player's data lives in a temporary folder for the run, named
// after the process so later runs can remove what a killed run left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class Policy { Hold, Bot, Idle };

struct Options {
  /// Counting from 1, as the player sees levels.
  int level = 1;
  /// Also play the second round when the first leads to one.
  bool rounds = false;
  uint64_t seed = 1;
  Policy player = Policy::Bot;
  /// Game seconds a round may take from the start of the race.
  double limitSeconds = 180.0;
  /// Real seconds the whole run (boot, rounds) may take.
  double wallSeconds = 60.0;
  /// Game seconds after the start of each race before the player (hold or
  /// bot) first presses: a handicap that lets a run finish second.
  double lateSeconds = 0.0;
  /// Instead of a level of the list, a course laid from the template
  /// catalogue: "all" for every trap template, or the names of trap
  /// templates separated by commas (see content::TrapCourse). `level` is
  /// then ignored.
  std::string trapCourse;
  /// Only the player's racer races: the AI racers are taken off the course
  /// before the start (nobody else can finish first).
  bool alone = false;
  /// More than 0: the race is played for exactly this many game seconds and
  /// then stopped (not an error); the course is laid long enough not to end first.
  double soakSeconds = 0.0;
};

struct RacerResult {
  std::string name;
  bool isPlayer = false;
  /// 1 = first on the finishing board; 0 = no place (a bonus run that did not reach the target).
  int place = 0;
  /// Game seconds from the start of the race to the target; negative: did not reach it.
  double finishTime = -1.0;
  int knockDowns = 0;
  int coins = 0;
  /// Fraction of the course (0..1) covered when the round ended.
  double covered = 0.0;
};

struct RoundResult {
  int round = 1;
  /// "Win" or "Loss": the game's state when the result screen came up
  /// ("Playing" when a soak run stopped the race).
  std::string state;
  /// Which result screen came up: "win", "loss" or "bonus"; "none" when a soak run stopped the race.
  std::string screen;
  double raceSeconds = 0.0;
  std::vector<RacerResult> racers;
};

struct Result {
  bool ok = false;
  /// Why the run did not complete (ok false).
  std::string error;
  int level = 0;
  std::string levelName;
  bool bonus = false;
  std::vector<RoundResult> rounds;
  int coinsBefore = 0;
  int totalCoins = 0;
  /// Game time the run simulated (boot and result screens included) and the
  /// real time it took; left out of the JSON, which stays equal for equal seeds.
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  /// Error lines the game logged from the start of the race on.
  int errorLines = 0;
  /// The first of them, for the report.
  std::string firstErrorLine;
  /// Objects in the scene and objects the pool holds (handed out or
  /// stored), at their highest over the first and the second half of the
  /// race: a leak keeps the second above the first.
  int objectsPeakFirstHalf = 0, objectsPeakSecondHalf = 0;
  int poolPeakFirstHalf = 0, poolPeakSecondHalf = 0;
};

/// How many levels the level list names (the game's content is registered
/// first, as the list is checked against it). 0 when the list did not load:
/// AssetDataCache::LoadProblem() says why.
int LevelCount();
/// Plays one level in a fresh engine. Leaves the engine reset afterwards.
Result RunLevel(const Options& options);
/// The result as JSON text (stable key order, rounded times): equal runs give equal text.
std::string ToJson(const Result& r);
/// The result as the simulator's text report.
std::string ToText(const Result& r);
const char* PolicyName(Policy p);
bool ParsePolicy(const std::string& s, Policy& out);
/// Text as it really is, for a terminal: control characters (NUL included)
/// and DEL become escapes such as \n or \x00, backslashes are doubled.
std::string Printable(std::string_view text);

/// The simulator's careful player on the run surface, for anything that
/// drives the real game headless: holds the surface (pointer 0, below every
/// button of the in-game screen), lets go in front of a trap and tries its
/// luck after waiting a while. Call Frame once per headless frame of a race.
class CarefulBot {
 public:
  /// A new race: finger up, nothing waited.
  void Reset();
  /// One frame: presses or releases as the road ahead says (only while playing).
  void Frame();
  /// Puts the finger down or lifts it.
  void Hold(bool down);
  bool pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
  double waited_ = 0.0, committed_ = 0.0;
};

/// Hooks for benchmarks: called once when the race starts and after every frame of it.
struct Observer {
  virtual ~Observer() = default;
  virtual void RaceStarted() {}
  virtual void Frame() {}
};
Result RunLevel(const Options& options, Observer* observer);

}  // namespace sim
