/*
 * Climbs the parent chain, so a null object gives the default at once.
 */
#include "engine/audio/AudioSurface.h"

#include "engine/core/GameObject.h"

namespace engine {

std::string_view AudioSurface::Of(const GameObject* g) {
  // An empty name doesn't end the climb; the result views the component's own string.
  for (const GameObject* o = g; o; o = o->parent())
    if (const auto* s = o->GetComponent<AudioSurface>(); s && !s->surface.empty()) return s->surface;
  return "road";
}

}  // namespace engine
