// Trap templates driven by the rotators.
#include "content/Traps.h"

#include "content/TemplateKit.h"

namespace content {

void RegisterRotatorTraps() {}

}  // namespace content
