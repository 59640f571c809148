/*
 * Looks up the ground's surface name through an object's ancestors and picks the matching footstep
 * clip, with road as the fallback.
 */
#include "engine/audio/AudioSurface.h"

#include "engine/audio/AudioLibrary.h"
#include "engine/core/GameObject.h"

namespace engine {

// The view may point into a component's string, so use it before that changes.
std::string_view AudioSurface::Of(const GameObject* g) {
  for (const GameObject* o = g; o; o = o->parent())
    if (const auto* s = o->GetComponent<AudioSurface>(); s && !s->surface.empty()) return s->surface;
  return "road";
}

std::string AudioSurface::FootstepClip(std::string_view surface) {
  if (surface.empty() || surface == "road") return "footstep";
  std::string name = "footstep_";
  name += surface;
  return AudioLibrary::Has(name) ? name : "footstep";
}

}  // namespace engine
