// Small trigger props put on trap and road templates: the mark a striking
// trap leaves on the road, and the moving trap part that carries racers.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/SpriteRenderer.h"

/// Leaves a dark mark where a trap strikes; the mark fades away and goes back to the pool.
class HitRoad : public engine::Component {
 public:
  /// Template of the mark (carries a SpriteRenderer).
  engine::Ref<engine::SpriteRenderer> hitObject;
  engine::Vec3 scale{0.65f, 1.0f, 1.0f};
  /// Seconds (real time) a mark stays before it starts to fade.
  float timeDelayFade = 0.0f;

  /// How long the fade to transparent takes, seconds of game time.
  static constexpr float kFadeSeconds = 1.3f;

  /// Stocks the mark's pool (when nothing else has) so a strike in the race
  /// takes a stored mark instead of building one.
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void VisitRefs(engine::RefVisitor& v) override { v(hitObject); }
};

/// A moving trap part that carries the racers standing on it.
class TrapChangeParent : public engine::Component {
 public:
  engine::Ref<engine::Transform> parentSet;

  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void VisitRefs(engine::RefVisitor& v) override { v(parentSet); }
};

/// On a trap that replaces a stretch of road (a ferry over water): the
/// course leaves `length` world units open from the trap's root along its
/// +z, and the next road of the chain starts there. The trap carries its own
/// triggers to leave the first road and join the next.
class CourseGap : public engine::Component {
 public:
  float length = 0.0f;
};
