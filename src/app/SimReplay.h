// Replays for the simulator: the recording of a run written to a file, and
// a file read back into the options that play the same race again.
#pragma once

#include <string>

#include "app/RaceSim.h"

namespace sim {

/// The build's version, as replays name it.
extern const char* const kBuildVersion;

/// Writes the replay of run `r` (played with `o`) to `path`; empty on
/// success, else why not.
std::string WriteReplay(const std::string& path, const Options& o, const Result& r);

/// Reads the replay at `path` into `o` (level, seed, rounds, policy and the
/// recorded finger), after checking that the level list holds its level
/// with the same content. False with a message for the player otherwise;
/// nothing of a refused file is played.
bool ReadReplay(const std::string& path, Options& o, std::string& error);

}  // namespace sim
