// Runs before the game's main: the settings folder /data is emscripten's
// IDBFS, loaded from the browser's IndexedDB first, so the game opens the
// player's saved store (the game copies it back after every committed write).
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function() {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("korvanta-data");
  FS.syncfs(true, function(err) {
    if (err) console.warn("korvanta: no saved settings could be read from the browser's storage: " + err);
    removeRunDependency("korvanta-data");
  });
});
