// The headless race simulator behind korvanta-sim (and korvanta's fallback
// without a display): plays a level with the real game code on the virtual
// clock, drives the player's touch control by a policy, and reports what
// happened. The player's data lives in a temporary folder for the run, named
// after the process so later runs can remove what a killed run left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/ReplayFile.h"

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
  /// The trap course turned about the up axis by this many degrees (0: along +z).
  float trapHeading = 0.0f;
  /// More than 0: the race is played for exactly this many game seconds and
  /// then stopped (not an error); the course is laid long enough not to end first.
  double runSeconds = 0.0;
  /// Not empty: the player's finger follows this recording, one entry a
  /// round, instead of the policy (which still names the run). Past a
  /// round's recording the finger stays as it was last.
  std::vector<ReplayInput> replay;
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
  /// ("Playing" when a timed run (--for) stopped the race).
  std::string state;
  /// Which result screen came up: "win", "loss" or "bonus"; "none" when a timed run stopped the race.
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
  /// The player's finger at every frame of each round played, from the
  /// start of its count-down: what a replay of this run needs.
  std::vector<ReplayInput> input;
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
  /// Whether a danger on the road just ahead is coming in from the side
  /// fast enough to be on the racer's line before the racer is past it.
  bool SideDanger();

  bool pressed_ = false;
  double waited_ = 0.0, committed_ = 0.0;
  /// The nearest danger the side look saw last frame on each side, and its
  /// gap to the racer's line (seenCount_ 0: nothing seen yet).
  struct Seen {
    const void* collider = nullptr;
    float gap = 0.0f;
  };
  Seen seen_[2];
  int seenCount_ = 0;
};

/// Hooks for benchmarks: called once when the race starts and after every frame of it.
struct Observer {
  virtual ~Observer() = default;
  virtual void RaceStarted() {}
  virtual void Frame() {}
};
Result RunLevel(const Options& options, Observer* observer);

// ---- Soak run ---------------------------------------------------------------------

/// What the process holds after one race of a soak run (taken when its result screen is up).
struct SoakSample {
  /// Counting from 1.
  int race = 0;
  int level = 0;
  int round = 1;
  /// "Win", "Loss" or "Bonus".
  std::string result;
  double raceSeconds = 0.0;
  /// Resident memory of the process.
  long residentKiB = 0;
  /// Engine objects alive (constructed, not yet deleted).
  int64_t objects = 0;
  int tweens = 0;
  int coroutines = 0;
  /// Copies stored in the object pool, handed out by it (still existing),
  /// and the entries its record of handed-out copies holds.
  int pooled = 0;
  int spawned = 0;
  int poolRecord = 0;
};

struct SoakOptions {
  int races = 20;
  /// Counting from 1; the run goes on level after level and wraps round the list.
  int firstLevel = 1;
  uint64_t seed = 1;
  Policy player = Policy::Bot;
  /// Game seconds a race may take from its start.
  double limitSeconds = 180.0;
  /// Real seconds each race (its reload included) may take.
  double wallSecondsPerRace = 60.0;
};

struct SoakResult {
  /// Every race was played (the growth check is SoakFaults').
  bool ok = false;
  std::string error;
  std::vector<SoakSample> samples;
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
};

/// Plays `races` races in one engine run, with the reloads of the game
/// scene the result screens make: Next after a win (the second round, or
/// the next level), Replay after a loss with the stored level moved on
/// first, and the same at the end of the list to wrap round to level 1.
/// `progress` hears of each race as soon as it is sampled.
SoakResult RunSoak(const SoakOptions& options, const std::function<void(const SoakSample&)>& progress = nullptr);
/// The reasons the run did not stay bounded (empty: it did). Memory: the
/// resident size after the last race against the one after race
/// `reference` (both there: 5 % or more apart fails). Counts: once the
/// run has passed `reference` races and every level it plays has been
/// played before, a count that climbs more than 5 % (and more than 2) above
/// its highest value until then keeps growing.
std::vector<std::string> SoakFaults(const std::vector<SoakSample>& samples, int reference = 20);
/// One race of a soak as a progress line.
std::string SoakLine(const SoakSample& s);
/// The process's resident memory now (0 when the system does not say).
long ResidentKiB();

}  // namespace sim
