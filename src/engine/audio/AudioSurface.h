// AudioSurface: what a piece of ground sounds like underfoot. Put it on a
// course piece (or any ancestor of its colliders) with a surface name such
// as "wood", "metal" or "water"; ground without one is "road". Whoever plays
// footsteps asks which surface a collider belongs to and which loop that is.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

class GameObject;

class AudioSurface : public Component {
 public:
  std::string surface;

  /// The surface named on `g` or its nearest ancestor that names one; "road" when none does.
  static std::string_view Of(const GameObject* g);
  /// The footstep loop for a surface: "footstep" for road, "footstep_<surface>"
  /// for the others the audio library knows, "footstep" again for the rest.
  static std::string FootstepClip(std::string_view surface);
};

}  // namespace engine
