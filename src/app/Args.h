// What the game and the simulator read from their command lines, the readers
// that turn argv into it, and the folder checks the level tool shares. A
// reader never ends the process: it fills in `error` (the program prints it
// and exits with status 2) or sets `help`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/RaceSim.h"

namespace app {

/// The range of every numeric option; --help prints them from here.
namespace limits {
inline constexpr int64_t kMaxLevel = 1'000'000;  // far past any level list; the list itself is checked later
inline constexpr int64_t kMaxSeed = INT64_MAX;
inline constexpr int64_t kMaxSoakRaces = 1'000'000;
inline constexpr int64_t kMaxFrames = 1'000'000'000;  // about 190 days at 60 frames a second
inline constexpr int64_t kMaxSeconds = 86'400;        // a day, for every limit given in seconds
}  // namespace limits

struct GameArgs {
  bool help = false;
  std::string error;

  bool headless = false;
  bool pressPlay = false;
  /// 0: the default (600 headless or for a screenshot, unlimited in a window).
  int64_t frames = 0;
  std::string screenshot;
  /// Counting from 1; 0: the player's own progress decides.
  int level = 0;
  std::string dataDir;
  std::string assetsDir;
  bool seeded = false;
  uint64_t seed = 0;
};

struct SimArgs {
  bool help = false;
  std::string error;

  sim::Options options;
  bool all = false;
  /// Races of a soak run (0: none); --level names the first level.
  int soak = 0;
  bool json = false;
  bool verbose = false;
  std::string assetsDir;
  /// --record: the run's replay goes to this file; --replay: the run is
  /// the one this file recorded.
  std::string recordPath, replayPath;
};

/// `args[0]` is the program name.
GameArgs ParseGameArgs(const std::vector<std::string>& args);
SimArgs ParseSimArgs(const std::vector<std::string>& args);

std::string GameUsage();
std::string SimUsage();

/// Checks that `dir` holds a level list; empty when it does, else the message.
std::string CheckAssetFolder(const std::string& dir);

/// Checks the folder `korvanta-levels generate --out` writes a level list to;
/// empty when it may, else the message. Refused: something that is not a
/// folder, and `shipped` (the build's own asset folder) under any spelling,
/// whose list `generate` without --out rebuilds on purpose. A folder that does
/// not exist yet is fine (the tool makes it).
std::string CheckGenerateFolder(const std::string& out, const std::string& shipped);

}  // namespace app
