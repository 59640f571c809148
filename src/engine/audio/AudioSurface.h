// AudioSurface: what a piece of ground sounds like underfoot. Put it on a
// course piece (or any ancestor of its colliders) with a surface name such
// as "wood", "metal" or "water"; ground without one is "road". Whoever plays
// footsteps asks which surface a collider belongs to and picks its sound.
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
};

}  // namespace engine
