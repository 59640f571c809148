// FootstepSurface: keeps the player's running loop matched to the ground
// under the racer. A few times a second it looks straight down for the
// nearest solid collider and takes the surface that piece names (see
// engine::AudioSurface); on a change it swaps the racer's `runClip` and,
// if the racer is running, the loop that is playing. In the air (jumps,
// slides, a wall) it keeps the last surface.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class PlayerController;

class FootstepSurface : public engine::Component {
 public:
  /// Seconds of game time between looks at the ground.
  static constexpr double kCheckSeconds = 0.1;
  /// How far above the racer's feet the look starts, and how far down it reaches.
  static constexpr float kRayLift = 0.6f;
  static constexpr float kRayReach = 1.8f;

  engine::Ref<PlayerController> player;

  /// The surface last seen under the racer ("road" until something else is).
  const std::string& surface() const { return surface_; }
  /// The footstep loop for a surface: "footstep" for road, "footstep_<surface>"
  /// for the others the audio library knows, "footstep" again for the rest.
  static std::string FootstepClip(std::string_view surface);
  /// Looks at the ground now rather than at the next check.
  void Check();

  void Update() override;
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  std::string surface_ = "road";
  double nextCheck_ = 0.0;
};
