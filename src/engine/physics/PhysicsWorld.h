// PhysicsWorld: the Bullet discrete dynamics world behind the physics
// components, hooked into the frame as a System (made by the first
// rigidbody, collider, joint, layer call or query).
//
// Each fixed step (after every component's FixedUpdate):
//   1. sync: kinematic bodies and static colliders take their poses from the
//      scene graph; dynamic bodies moved by code teleport; layers, scales and
//      attachments changed by code are applied;
//   2. one Bullet step of the fixed step (0.02 s), gravity (0, -9.81, 0);
//   3. dynamic bodies write their world pose back to their transforms,
//      parents before children;
//   4. trigger events from the overlapping pairs.
//
// Trigger events: a pair reports if at least one side is a trigger, at least
// one side has a rigidbody (kinematic counts) and the layer matrix lets the
// two layers meet. Enter is reported once when an overlap begins and exit
// once when it ends, or when either collider leaves the world (deactivated,
// disabled or destroyed; delivered at the next step or at the end of the
// frame, whichever comes first). Each side receives the other collider:
// every component of the collider's object (enabled or not) gets
// OnTriggerEnter/Exit, and so does every component of the attached
// rigidbody's object when that is an ancestor. Exits go out before enters,
// each in collider-creation order, after the whole step, so callbacks may
// create, deactivate and destroy anything. A collider destroyed in the
// frame is still a valid `other` for its exit during that frame.
//
// Pairs are filtered in the broadphase: each object's group is its layer bit
// and its mask the layers it may meet; static-against-static and
// solid-kinematic-against-static pairs never form. Ragdoll limbs that do not
// detect collisions are not in the world at all.
#pragma once

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace engine {

class PhysicsWorld final : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// After the systems that move things on the fixed step; its end-of-frame
  /// flush of exit events comes last as well.
  int Order() const override { return 1000; }
  void FixedStep() override;
  void EndFrame() override;
  void OnReset() override;

  static PhysicsWorld& Get() { return Runtime::GetSystem<PhysicsWorld>(); }

  /// One step of `dt` seconds: sync, Bullet, write-back, trigger events.
  void Step(float dt);
  /// Applies transform changes made since the last sync.
  void SyncTransforms();

  Vec3 gravity() const;
  void gravity(const Vec3& g);

  struct Stats {
    int bodies = 0;            // enabled rigidbodies
    int colliders = 0;         // enabled colliders
    int objectsInWorld = 0;    // Bullet collision objects taking part
    int overlappingPairs = 0;  // trigger overlaps after the last step
    int broadphasePairs = 0;   // pairs the narrowphase looks at each step
    /// Colliders looked at by syncs so far: static colliders that did not
    /// move are not, so a step's share follows what moves.
    uint64_t colliderSyncs = 0;
  };
  Stats stats() const;

  /// The Bullet side, for the physics module's own components only
  /// (defined in PhysicsWorldImpl.h).
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
