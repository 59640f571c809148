// Keeping a damaged data file for whoever wants to look at it: the settings
// store and the analytics event log both move a file they cannot use aside,
// under a name no later damage reuses, rather than overwrite it.
#pragma once

#include <ctime>
#include <string>

namespace engine {

/// `t` in UTC as "20261224T091500Z" (file-name safe, sorts by time).
std::string UtcStamp(std::time_t t = std::time(nullptr));

/// Renames `file` and its SQLite companions (-wal, -shm) to one free name
/// `<file>.damaged-<UTC time>` (with ".2", ".3", ... when taken); never
/// replaces an earlier damaged copy. True with the new name of the main file
/// in `moved`; false with the reason in `why`.
bool MoveDamagedAside(const std::string& file, std::string& moved, std::string& why);

}  // namespace engine
