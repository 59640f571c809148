// Joints: their frames in the bodies' own frames and the Bullet constraints
// built from them while both bodies are in the world.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// ---- Joints -----------------------------------------------------------------

void PhysicsWorld::Impl::DestroyConstraint(JointSlot& j) {
  if (!j.constraint) return;
  world->removeConstraint(j.constraint.get());
  j.constraint.reset();
}

void PhysicsWorld::Impl::RemoveBodyJoints(BodySlot& b) {
  for (auto& j : joints) {
    if (!j || (j->a != &b && j->b != &b)) continue;
    DestroyConstraint(*j);
    j->dirty = true;
  }
  jointsDirty = true;
}

namespace {

/// An orthonormal frame whose `primary` column (0 = x, 2 = z) is `axis`.
Quat FrameFor(Vec3 axis, Vec3 second, int primary) {
  if (glm::length(axis) < 1e-6f) axis = Vec3(1, 0, 0);
  axis = glm::normalize(axis);
  second -= axis * glm::dot(axis, second);
  if (glm::length(second) < 1e-4f) {
    second = std::fabs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    second -= axis * glm::dot(axis, second);
  }
  second = glm::normalize(second);
  Mat3 m;
  if (primary == 0) {
    m = Mat3(axis, second, glm::cross(axis, second));
  } else {
    // Hinge: axis is z; x and y span the plane it turns in.
    m = Mat3(second, glm::cross(axis, second), axis);
  }
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace

void PhysicsWorld::Impl::BuildConstraint(JointSlot& j) {
  BodySlot* a = j.a;
  BodySlot* b = j.b;
  btRigidBody& ra = *a->body;
  btRigidBody& rbB = b ? *b->body : btTypedConstraint::getFixedBody();
  const btTransform fa = a->principal.inverse() * j.frameA;
  const btTransform fb = b ? b->principal.inverse() * j.frameB : j.frameB;
  std::unique_ptr<btTypedConstraint> c;
  if (auto* cj = dynamic_cast<CharacterJoint*>(j.j)) {
    // Bullet's twist range is symmetric: centre it by turning A's frame.
    const float low = cj->lowTwistLimit() * kDeg2Rad, high = cj->highTwistLimit() * kDeg2Rad;
    const btTransform offset(btQuaternion(btVector3(1, 0, 0), -(low + high) * 0.5f));
    auto cone = std::make_unique<btConeTwistConstraint>(ra, rbB, fa * offset, fb);
    const float minSpan = 1.0f * kDeg2Rad;
    cone->setLimit(std::max(cj->swing2Limit() * kDeg2Rad, minSpan), std::max(cj->swing1Limit() * kDeg2Rad, minSpan),
                   std::max((high - low) * 0.5f, minSpan));
    c = std::move(cone);
  } else if (auto* hj = dynamic_cast<HingeJoint*>(j.j)) {
    auto hinge = std::make_unique<btHingeConstraint>(ra, rbB, fa, fb);
    // Bullet's hinge treats the relaxation factor as the bounce off a limit: a knee does not bounce.
    if (hj->useLimits()) hinge->setLimit(hj->minLimit() * kDeg2Rad, hj->maxLimit() * kDeg2Rad, 0.9f, 0.3f, 0.0f);
    c = std::move(hinge);
  }
  if (!c) return;
  // Pivots stiffer than Bullet's default: a ragdoll thrown by a trap should
  // not come apart at the joints.
  if (dynamic_cast<btHingeConstraint*>(c.get())) {
    c->setParam(BT_CONSTRAINT_ERP, 0.8f, -1);
  } else {
    c->setParam(BT_CONSTRAINT_ERP, 0.8f, 0);
  }
  world->addConstraint(c.get(), !j.j->enableCollision());
  j.constraint = std::move(c);
}

void PhysicsWorld::Impl::ComputeFrames(JointSlot& j) {
  // Frames live in the objects' own (unscaled) frames, so they hold however
  // the bodies' centres of mass move or the bodies leave and rejoin.
  Joint* joint = j.j;
  Placement pa, pb;
  uint64_t chain;
  int depth;
  Walk(joint->gameObject(), nullptr, pa, chain, depth);
  const bool hinge = dynamic_cast<HingeJoint*>(joint) != nullptr;
  Vec3 second(0, 1, 0);
  if (auto* cj = dynamic_cast<CharacterJoint*>(joint)) second = cj->swingAxis();
  const Quat fq = FrameFor(joint->axis(), second, hinge ? 2 : 0);
  j.frameA = MakeBt(joint->anchor() * Abs(pa.s), fq);
  const btTransform worldFrame = MakeBt(pa.p, pa.q) * j.frameA;
  if (Rigidbody* rbB = joint->connectedBody()) {
    Walk(rbB->gameObject(), nullptr, pb, chain, depth);
    j.frameB = MakeBt(pb.p, pb.q).inverse() * worldFrame;
  } else {
    j.frameB = worldFrame;
  }
  j.framesValid = true;
}

void PhysicsWorld::Impl::SyncJoints() {
  jointsDirty = false;
  for (auto& jp : joints) {
    if (!jp) continue;
    JointSlot& j = *jp;
    Joint* joint = j.j;
    Rigidbody* ra = joint->gameObject()->GetComponent<Rigidbody>();
    BodySlot* a = ra ? ra->slot_.p : nullptr;
    Rigidbody* rbB = joint->connectedBody();
    BodySlot* b = rbB ? rbB->slot_.p : nullptr;
    if (a != j.a || b != j.b) {
      DestroyConstraint(j);
      j.a = a;
      j.b = b;
    }
    if (!a || (rbB && !b) || a == b) {
      DestroyConstraint(j);
      continue;
    }
    if (!j.framesValid || j.dirty) {
      if (!j.framesValid) ComputeFrames(j);
      DestroyConstraint(j);
      j.dirty = false;
    }
    const bool want = a->inWorld && (!b || b->inWorld) && (a->dynamic() || (b && b->dynamic()));
    if (want && !j.constraint) BuildConstraint(j);
    if (!want) DestroyConstraint(j);
  }
}

}  // namespace engine
