// Rigidbody: its settings, and forces and velocities applied to its Bullet body.
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Keeps a rigidbody's settings in the component and passes them, with forces and velocities, to
// the Bullet body in its world slot. The slot exists from OnEnable to OnDisable; without it
// setters only store their value, and forces and velocities are dropped. Dynamic bodies are driven
// through Bullet directly, while kinematic ones ignore forces and instead queue a target pose in
// the slot. Pose reads choose between Bullet, a queued target and the transform accordingly.
PhysicsWorld::Impl* WorldIf() {
  auto* w = Runtime::TryGetSystem<PhysicsWorld>();
  return w ? &w->impl() : nullptr;
}

}  // namespace

// The world owns the slot and may reuse it after removal, so this pointer must not outlive
// OnDisable.
void Rigidbody::OnEnable() { slot_.p = PhysicsWorld::Get().impl().AddBody(this); }

void Rigidbody::OnDisable() {
  if (!slot_.p) return;
  // The lookup does not create a world, so a component disabled after the world has gone just
  // drops its pointer.
  if (auto* w = WorldIf()) w->RemoveBody(slot_.p);
  slot_.p = nullptr;
}

void Rigidbody::mass(float kg) {
  // Written as a negated comparison so that NaN is caught too. Zero must not get through, because
  // Bullet treats a massless body as static.
  if (!(kg > 0.0f)) {
    Log::Warning("Rigidbody {}: mass {} must be above zero; using 1e-7", gameObject() ? gameObject()->name() : "", kg);
    kg = 1e-7f;
  }
  mass_ = kg;
  if (slot_.p) {
    WorldIf()->ApplyMass(*slot_.p);
    WakeUp();
  }
}

void Rigidbody::isKinematic(bool on) {
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  if (!slot_.p) return;
  if (!on) {
    // Whatever Bullet derived from the kinematic motion is not a velocity to keep.
    slot_.p->body->setLinearVelocity(btVector3(0, 0, 0));
    slot_.p->body->setAngularVelocity(btVector3(0, 0, 0));
    // Makes position() and rotation() read the transform until the slot is given a pose again.
    slot_.p->poseValid = false;
  }
  // A target queued before the switch is dropped, so it cannot take effect after a later return to
  // kinematic.
  slot_.p->movePosPending = slot_.p->moveRotPending = false;
  WorldIf()->ApplyBodyConfig(*slot_.p);
}

void Rigidbody::useGravity(bool on) {
  useGravity_ = on;
  if (slot_.p) WorldIf()->ApplyBodyConfig(*slot_.p);
}

void Rigidbody::detectCollisions(bool on) {
  if (detectCollisions_ == on) return;
  detectCollisions_ = on;
  if (slot_.p) WorldIf()->ApplyBodyConfig(*slot_.p);
}

void Rigidbody::drag(float d) {
  // Negative drag becomes 0, since it would add speed instead of removing it.
  drag_ = std::max(0.0f, d);
  if (slot_.p) WorldIf()->ApplyBodyConfig(*slot_.p);
}

void Rigidbody::angularDrag(float d) {
  angularDrag_ = std::max(0.0f, d);
  if (slot_.p) WorldIf()->ApplyBodyConfig(*slot_.p);
}

void Rigidbody::constraints(int flags) {
  constraints_ = flags & RigidbodyConstraints::FreezeAll;
  if (!slot_.p) return;
  WorldIf()->ApplyBodyConfig(*slot_.p);
  // Frozen axes stop moving at once, not merely stop accelerating.
  btRigidBody& b = *slot_.p->body;
  // The factors come from the flags just applied, so this has to follow ApplyBodyConfig. With y
  // frozen, (3, 2, 1) times (1, 0, 1) leaves (3, 0, 1).
  b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
  b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
}

Vec3 Rigidbody::velocity() const {
  if (!slot_.p) return Vec3(0.0f);
  // A kinematic body reports the velocity implied by its motion over the last step.
  if (isKinematic_) return slot_.p->kinVel;
  return FromBt(slot_.p->body->getLinearVelocity());
}

void Rigidbody::velocity(const Vec3& v) {
  if (!slot_.p || isKinematic_) return;
  btRigidBody& b = *slot_.p->body;
  // The factor keeps a caller from giving speed to a frozen axis.
  b.setLinearVelocity(ToBt(v) * b.getLinearFactor());
  // A sleeping body is not simulated, so without this the new velocity would have no effect.
  b.activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  if (!slot_.p) return Vec3(0.0f);
  if (isKinematic_) return slot_.p->KinematicAngularVelocity();
  return FromBt(slot_.p->body->getAngularVelocity());
}

void Rigidbody::angularVelocity(const Vec3& w) {
  if (!slot_.p || isKinematic_) return;
  btRigidBody& b = *slot_.p->body;
  b.setAngularVelocity(ToBt(w) * b.getAngularFactor());
  b.activate(true);
}

Vec3 Rigidbody::position() const {
  BodySlot* s = slot_.p;
  // Bullet tracks the centre-of-mass frame, which is the object's pose times principal; the
  // inverse undoes that. With the centre 0.5 above an unrotated object, a Bullet height of 2.5
  // reads as 2.0.
  if (s && !isKinematic_ && s->inWorld && s->poseValid)
    return FromBt((s->body->getWorldTransform() * s->principal.inverse()).getOrigin());
  // A queued move already reads as the current position, before a step has carried it out.
  if (s && isKinematic_ && s->movePosPending) return s->movePos;
  return transform()->position();
}

void Rigidbody::position(const Vec3& p) {
  // The body itself is teleported from the transform at the next sync.
  transform()->position(p);
  WakeUp();
}

Quat Rigidbody::rotation() const {
  BodySlot* s = slot_.p;
  if (s && !isKinematic_ && s->inWorld && s->poseValid)
    return glm::normalize(FromBt((s->body->getWorldTransform() * s->principal.inverse()).getRotation()));
  if (s && isKinematic_ && s->moveRotPending) return s->moveRot;
  return transform()->rotation();
}

void Rigidbody::rotation(const Quat& q) {
  transform()->rotation(q);
  WakeUp();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  BodySlot* s = slot_.p;
  if (!s) return transform()->position();
  if (!isKinematic_ && s->inWorld && s->poseValid) return FromBt(s->body->getCenterOfMassPosition());
  // Built from position() and rotation(), so queued kinematic moves count here as well.
  return FromBt((MakeBt(position(), rotation()) * s->principal).getOrigin());
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!slot_.p || isKinematic_) return;
  btRigidBody& b = *slot_.p->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    // Bullet divides by mass, so multiplying first cancels it: 10 on a 4 kg body becomes a force
    // of 40 and still accelerates it by 10. VelocityChange does the same with an impulse.
    case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(f * mass_); break;
  }
  b.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!slot_.p || isKinematic_) return;
  btRigidBody& b = *slot_.p->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    // Inverting the inverse inertia gives the world inertia tensor, the rotational counterpart of
    // multiplying by mass.
    case ForceMode::Acceleration: b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
  }
  b.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (!slot_.p || isKinematic_) return;
  btRigidBody& b = *slot_.p->body;
  // Bullet expects the offset from the centre of mass, not a world point.
  const btVector3 rel = ToBt(worldPoint) - b.getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  // Only mass is cancelled here; the spin from an off-centre push still depends on the body's
  // inertia.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= mass_;
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    b.applyForce(f, rel);
  else
    b.applyImpulse(f, rel);
  b.activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!slot_.p || isKinematic_) return;
  const Vec3 com = worldCenterOfMass();
  const float dist = glm::length(com - centre);
  // A radius of zero or less means no limit and no falloff.
  if (radius > 0.0f && dist > radius) return;
  // Linear falloff from the real centre, not the lowered one: at distance 4 of radius 10, a force
  // of 500 becomes 300.
  const float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
  // Lowering the apparent centre tilts the push upwards.
  Vec3 dir = com - (centre - Vec3(0.0f, upwardsModifier, 0.0f));
  const float len = glm::length(dir);
  // A body sitting on the apparent centre has no direction to be pushed in, so it goes straight
  // up.
  dir = len > 1e-6f ? dir / len : Vec3(0.0f, 1.0f, 0.0f);
  AddForce(dir * (force * falloff), mode);
}

void Rigidbody::MovePosition(const Vec3& p) {
  if (slot_.p && isKinematic_) {
    // Only the latest target is kept, so a second call before the sync replaces the first.
    // Rotation has its own flag and can be moved independently.
    slot_.p->movePos = p;
    slot_.p->movePosPending = true;
    return;
  }
  position(p);
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (slot_.p && isKinematic_) {
    slot_.p->moveRot = glm::normalize(q);
    slot_.p->moveRotPending = true;
    return;
  }
  rotation(q);
}

bool Rigidbody::IsSleeping() const {
  return slot_.p && !isKinematic_ && slot_.p->inWorld && slot_.p->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (slot_.p && !isKinematic_) slot_.p->body->activate(true);
}

void Rigidbody::Sleep() {
  if (!slot_.p || isKinematic_) return;
  btRigidBody& b = *slot_.p->body;
  // Cleared so that the body does not resume its old motion when something wakes it.
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setActivationState(ISLAND_SLEEPING);
  WorldIf()->sleepers++;
}

}  // namespace engine
