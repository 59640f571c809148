// Trap templates driven by the tweened movers.
#include "content/Traps.h"

#include "content/TemplateKit.h"

namespace content {

void RegisterMoverTraps() {}

}  // namespace content
