// Joints: registration and settings; the constraints are built by the world.
#include "engine/physics/Joint.h"

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// Links joint components to the physics world: enabling one obtains a slot from AddJoint, and
// disabling hands it back if a world still exists. In between, the setters store their value and
// go through Changed, which does nothing without a slot, so values set on a disabled joint simply
// wait for the next enable.
void Joint::OnEnable() { slot_.p = PhysicsWorld::Get().impl().AddJoint(this); }

void Joint::OnDisable() {
  if (!slot_.p) return;
  if (auto* w = Runtime::TryGetSystem<PhysicsWorld>()) w->impl().RemoveJoint(slot_.p);
  slot_.p = nullptr;
}

void Joint::Changed(bool reframe) {
  if (!slot_.p) return;
  if (reframe) PhysicsWorld::Get().impl().ComputeFrames(*slot_.p);
  // Both flags are needed: jointsDirty makes the next Sync run SyncJoints at all, and the slot's
  // flag makes that pass rebuild this constraint.
  slot_.p->dirty = true;
  PhysicsWorld::Get().impl().jointsDirty = true;
}

void Joint::connectedBody(Rigidbody* rb) {
  connectedBody_ = rb;
  Changed(true);
}

void Joint::anchor(const Vec3& a) {
  anchor_ = a;
  Changed(true);
}

void Joint::axis(const Vec3& a) {
  axis_ = a;
  Changed(true);
}

void Joint::enableCollision(bool on) {
  enableCollision_ = on;
  Changed();
}

void CharacterJoint::swingAxis(const Vec3& a) {
  swingAxis_ = a;
  Changed(true);
}

void CharacterJoint::lowTwistLimit(float deg) {
  lowTwist_ = deg;
  Changed();
}

void CharacterJoint::highTwistLimit(float deg) {
  highTwist_ = deg;
  Changed();
}

void CharacterJoint::swing1Limit(float deg) {
  swing1_ = deg;
  Changed();
}

void CharacterJoint::swing2Limit(float deg) {
  swing2_ = deg;
  Changed();
}

void HingeJoint::useLimits(bool on) {
  useLimits_ = on;
  Changed();
}

void HingeJoint::limits(float minDeg, float maxDeg) {
  min_ = minDeg;
  max_ = maxDeg;
  Changed();
}

}  // namespace engine
