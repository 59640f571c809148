#include "engine/prefs/FileCommit.h"

namespace engine {

// SQLite has synced the file to disk before its COMMIT returned.
void SettingsFileCommitted() {}

}  // namespace engine
