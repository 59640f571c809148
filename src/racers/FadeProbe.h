// The player's fade probe: a thin trigger box on layer PlayerCheckFade that
// spans the line from the main camera to the player's racer, so whatever
// obstacle stands in that line turns see-through (FadeObstacle). It lives on
// a child of the racer with a kinematic body of its own, so its trigger
// events stay on the probe and never reach the racer's own components.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class BoxCollider;
}

class FadeProbe : public engine::Component {
 public:
  /// Height above the racer's root the line aims at (the racer's chest).
  float aimHeight = 1.0f;
  /// Length of the line left free next to the racer, so the trap the racer
  /// is passing keeps its look.
  float nearGap = 1.5f;
  /// Width and height of the box, world units.
  float thickness = 0.6f;
  /// The box is rebuilt only when the line's length changes by more than
  /// this (a new shape every frame would cost the physics an allocation).
  static constexpr float kResizeStep = 0.5f;

  void LateUpdate() override;
  /// Places the probe on the line from `eye` to the racer.
  void Span(const engine::Vec3& eye);

 private:
  /// The probe's box, found once; a copy starts empty and finds its own.
  struct BoxCache {
    engine::Ref<engine::BoxCollider> box;
    BoxCache() = default;
    BoxCache(const BoxCache&) {}
    BoxCache& operator=(const BoxCache&) { return *this; }
  };
  BoxCache cache_;
};
