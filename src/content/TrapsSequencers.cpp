// Trap templates driven by the obstacle sequencers.
#include "content/Traps.h"

#include "content/TemplateKit.h"

namespace content {

void RegisterSequencerTraps() {}

}  // namespace content
