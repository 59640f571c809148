// Every program registers the game's sounds and icons at start-up, before
// anything looks one up by name; test programs whose fixtures play those
// sounds or show those icons do the same, before any test runs.
#include "content/GameAssets.h"

namespace {
const bool kRegistered = (content::RegisterGameAssets(), true);
}  // namespace
