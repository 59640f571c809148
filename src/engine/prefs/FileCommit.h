// Called by the settings store after the file took a committed write. On the
// desktop the write is already durable (synchronous=FULL) and this does
// nothing; the browser build keeps the file in memory and copies it to the
// browser's storage (IndexedDB) from here, so a reload keeps it.
#pragma once

namespace engine {

void SettingsFileCommitted();

}  // namespace engine
