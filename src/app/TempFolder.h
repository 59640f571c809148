// Temporary folders the programs keep for one run (the simulator's data, a
// screenshot run's data). A folder's name carries the owning process id, so a
// later run can tell the folders of processes that are gone (killed runs) and
// remove them. Nothing here throws: a folder that cannot be removed is logged
// and left.
#pragma once

#include <string>

namespace app {

/// Makes `<base>/<prefix>-<pid>-XXXXXX` (base: the system's temporary folder
/// when empty). Empty when that fails, with the reason in `why`.
std::string MakeRunFolder(const std::string& prefix, std::string* why = nullptr, const std::string& base = {});

/// Removes a folder and everything in it; false (logged, reason in `why`)
/// when some of it stays.
bool RemoveFolder(const std::string& dir, std::string* why = nullptr);

/// Removes the `<prefix>-<pid>-*` folders under `base` (the temporary folder
/// when empty) whose process no longer runs. Returns how many went.
int SweepStaleFolders(const std::string& prefix, const std::string& base = {});

/// The process id a run folder's name carries, or 0 when the name is not one of `prefix`'s.
long OwnerOf(const std::string& folderName, const std::string& prefix);

}  // namespace app
