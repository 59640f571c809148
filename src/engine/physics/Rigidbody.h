// Rigidbody: puts its object (and the colliders on it and below it that have
// no nearer rigidbody) under the physics world's control.
//
// Dynamic bodies are moved by the world and write their world pose back to
// the transform after each step. Kinematic bodies follow their transform (or
// MovePosition / MoveRotation) and push dynamic bodies without being pushed.
// A dynamic body whose transform is moved by code (or whose parent moves) is
// teleported there at the next sync, keeping its velocity.
//
// Units: metres, kilograms, seconds; angular values in radians per second,
// world space. Changing any state from code wakes a sleeping body.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace physics_detail {
struct BodySlot;
}

enum class ForceMode {
  Force,           // newtons, spread over the next step
  Acceleration,    // metres per second squared over the next step, mass ignored
  Impulse,         // newton seconds, at once
  VelocityChange,  // metres per second, at once, mass ignored
};

/// Freeze flags for Rigidbody::constraints, in world axes.
struct RigidbodyConstraints {
  enum : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezePosition = 14,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezeRotation = 112,
    FreezeAll = 126,
  };
};

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;

  /// Kilograms, above zero.
  float mass() const { return mass_; }
  void mass(float kg);
  bool isKinematic() const { return isKinematic_; }
  /// Turning dynamic starts from rest; turning kinematic keeps the pose.
  void isKinematic(bool on);
  bool useGravity() const { return useGravity_; }
  void useGravity(bool on);
  /// Off: the body's colliders leave the world (no contacts, triggers or
  /// casts). A kinematic body that does not detect collisions costs nothing
  /// per step; the ragdoll keeps its limbs so while the racer runs.
  bool detectCollisions() const { return detectCollisions_; }
  void detectCollisions(bool on);
  /// Linear drag, per second (0 = none).
  float drag() const { return drag_; }
  void drag(float d);
  float angularDrag() const { return angularDrag_; }
  void angularDrag(float d);
  /// RigidbodyConstraints flags.
  int constraints() const { return constraints_; }
  void constraints(int flags);

  /// Metres per second, world. Setting is ignored on kinematic bodies.
  Vec3 velocity() const;
  void velocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void angularVelocity(const Vec3& w);

  /// The body's pose as the world sees it (for a kinematic body with a
  /// pending move, the move's target). Setting teleports at the next sync.
  Vec3 position() const;
  void position(const Vec3& p);
  Quat rotation() const;
  void rotation(const Quat& q);
  Vec3 worldCenterOfMass() const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  /// A push away from `centre`, falling off linearly with the distance to
  /// the centre of mass and zero beyond `radius` (radius 0: no fall-off).
  /// `upwardsModifier` lowers the apparent centre so the push also lifts.
  void AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  /// Kinematic bodies travel there during the next step (contacts see the
  /// motion) and the transform follows after it; dynamic bodies teleport.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool detectCollisions_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  int constraints_ = 0;
  UncopiedPtr<physics_detail::BodySlot> slot_;
};

}  // namespace engine
