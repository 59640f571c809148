// The browser build's settings file lives in emscripten's IDBFS, a folder
// held in memory and copied to IndexedDB by FS.syncfs. Each committed write
// starts a copy; a write while one runs asks for one more after it, so the
// last write always reaches IndexedDB and copies never overlap. (The page
// loads the folder from IndexedDB before the game starts; see web/pre.js.)
#include <emscripten.h>

#include "engine/prefs/FileCommit.h"

namespace engine {

// clang-format off
EM_JS(void, korvanta_persist_files, (), {
  var p = Module["korvantaPersist"] = Module["korvantaPersist"] || {running: false, again: false, done: 0};
  if (p.running) { p.again = true; return; }
  var run = function() {
    p.running = true;
    p.again = false;
    FS.syncfs(false, function(err) {
      p.running = false;
      if (err) console.warn("korvanta: could not save the settings to the browser's storage: " + err);
      else p.done++;
      if (p.again) run();
    });
  };
  run();
});
// clang-format on

void SettingsFileCommitted() { korvanta_persist_files(); }

}  // namespace engine
