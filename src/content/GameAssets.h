// The game's sounds and UI icons, made by code. They live in the engine's
// process-wide libraries (AudioLibrary built-ins, the UI atlas), so they are
// registered once per process, before the first lookup by name; a further
// call does nothing. RegisterContent() calls it.
#pragma once

namespace content {

void RegisterGameAssets();

}  // namespace content
