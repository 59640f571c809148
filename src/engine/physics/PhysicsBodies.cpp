// Registration of bodies, colliders and joints with the physics world (and
// the spare slots that make a revive allocation-free), and the body and
// collider settings applied to Bullet.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// ---- Registration ----------------------------------------------------------

namespace {

// How far back the spare lists are searched for the slot a component had
// before: a revive returns its limbs right after taking them out, so they
// sit at the end; a whole scene's teardown need not be searched.
constexpr size_t kSpareSearch = 64;

/// A spare slot, preferably the one component `id` had; a new one if none is kept.
template <class Slot>
std::unique_ptr<Slot> TakeSpare(std::vector<std::unique_ptr<Slot>>& spares, uint64_t id) {
  if (spares.empty()) return std::make_unique<Slot>();
  size_t pick = spares.size() - 1;
  for (size_t k = 0; k < std::min(spares.size(), kSpareSearch); ++k) {
    const size_t i = spares.size() - 1 - k;
    if (spares[i]->id == id) {
      pick = i;
      break;
    }
  }
  std::unique_ptr<Slot> s = std::move(spares[pick]);
  spares.erase(spares.begin() + std::ptrdiff_t(pick));
  return s;
}

}  // namespace

// A retired slot stays filed under the transforms it watched (changes
// there pass it by), so that the component taking it back, a racer's limb
// after a revive, finds its entries in place and allocates nothing.
void PhysicsWorld::Impl::Retire(std::unique_ptr<BodySlot>& s) {
  std::vector<ColliderSlot*> children = std::move(s->children);
  std::vector<ColliderSlot*> attached = std::move(s->attached);
  std::vector<const Transform*> indexed = std::move(s->indexedUnder);
  const uint64_t id = s->id, indexedChain = s->indexedChain, indexedId = s->indexedId;
  *s = BodySlot{};  // frees its Bullet objects, which are out of the world by now
  children.clear();
  attached.clear();
  s->children = std::move(children);
  s->attached = std::move(attached);
  s->indexedUnder = std::move(indexed);
  s->indexedChain = indexedChain;
  s->indexedId = indexedId;
  s->id = id;
  spareBodies.push_back(std::move(s));
}

void PhysicsWorld::Impl::Retire(std::unique_ptr<ColliderSlot>& s) {
  std::vector<const Transform*> indexed = std::move(s->indexedUnder);
  const uint64_t id = s->id, indexedChain = s->indexedChain, indexedOwner = s->indexedOwner, indexedId = s->indexedId;
  *s = ColliderSlot{};
  s->indexedUnder = std::move(indexed);
  s->indexedChain = indexedChain;
  s->indexedOwner = indexedOwner;
  s->indexedId = indexedId;
  s->id = id;
  spareColliders.push_back(std::move(s));
}

void PhysicsWorld::Impl::Retire(std::unique_ptr<JointSlot>& s) {
  const uint64_t id = s->id;
  *s = JointSlot{};
  s->id = id;
  spareJoints.push_back(std::move(s));
}

PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
  std::unique_ptr<BodySlot> s = TakeSpare(spareBodies, rb->id());
  s->rb = rb;
  s->go = rb->gameObject();
  s->id = rb->id();
  s->compound = std::make_unique<btCompoundShape>(true, 0);
  btRigidBody::btRigidBodyConstructionInfo ci(rb->mass(), nullptr, &emptyShape, btVector3(1.0f, 1.0f, 1.0f));
  s->body = std::make_unique<btRigidBody>(ci);
  s->info.body = s.get();
  s->info.bodyKey = s->id;
  s->body->setUserPointer(&s->info);
  s->body->setSleepingThresholds(0.1f, 0.1f);
  Vec3 p, sc;
  Quat q;
  WalkPose(rb->gameObject(), p, q, sc, s->depth, &s->chain);
  s->SetPose(p, q);
  s->scale = Abs(sc);
  const btTransform t = s->BodyTransform();
  s->body->setWorldTransform(t);
  s->body->setInterpolationWorldTransform(t);
  BodySlot* raw = s.get();
  bodies.push_back(std::move(s));
  // A slot back with its own component (a revive) keeps its entries, even
  // where the racer now rides on something: see Index.
  if (raw->indexedUnder.empty() || raw->indexedId != raw->id) Index(*raw);
  raw->poseDirty = raw->chain != raw->indexedChain;
  ApplyBodyConfig(*raw);
  attachAllDirty = true;
  jointsDirty = true;
  return raw;
}

void PhysicsWorld::Impl::RemoveBody(BodySlot* b) {
  RemoveBodyJoints(*b);
  for (auto& j : joints) {
    if (!j) continue;
    if (j->a == b) j->a = nullptr;
    if (j->b == b) j->b = nullptr;
  }
  // Detach edits the body's list: walk a copy, kept in a reused buffer.
  detaching.assign(b->attached.begin(), b->attached.end());
  for (ColliderSlot* c : detaching) {
    Detach(*c);
    c->attachDirty = true;
    Queue(*c);
  }
  if (b->inWorld) world->removeRigidBody(b->body.get());
  b->inWorld = false;
  b->rb->slot_.p = nullptr;
  for (auto& s : bodies)
    if (s.get() == b) Retire(s);
  compactPending = true;
  jointsDirty = true;
}

PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::AddCollider(Collider* c) {
  std::unique_ptr<ColliderSlot> s = TakeSpare(spareColliders, c->id());
  s->c = c;
  s->go = c->gameObject();
  s->kind = c->kind();
  s->id = c->id();
  s->trigger = c->isTrigger();
  s->layer = c->gameObject()->layer();
  s->attachDirty = true;
  s->shapeDirty = true;
  s->info.collider = s.get();
  ColliderSlot* raw = s.get();
  colliders.push_back(std::move(s));
  Queue(*raw);
  return raw;
}

void PhysicsWorld::Impl::RemoveCollider(ColliderSlot* c) {
  QueueExitsOf(*c);
  Detach(*c);
  Unqueue(*c);
  c->c->slot_.p = nullptr;
  for (auto& s : colliders)
    if (s.get() == c) Retire(s);
  compactPending = true;
}

PhysicsWorld::Impl::JointSlot* PhysicsWorld::Impl::AddJoint(Joint* j) {
  std::unique_ptr<JointSlot> s = TakeSpare(spareJoints, j->id());
  s->j = j;
  s->id = j->id();
  ComputeFrames(*s);
  JointSlot* raw = s.get();
  joints.push_back(std::move(s));
  jointsDirty = true;
  return raw;
}

void PhysicsWorld::Impl::RemoveJoint(JointSlot* j) {
  DestroyConstraint(*j);
  j->j->slot_.p = nullptr;
  for (auto& s : joints)
    if (s.get() == j) Retire(s);
  compactPending = true;
}

void PhysicsWorld::Impl::Compact() {
  std::erase_if(bodies, [](const std::unique_ptr<BodySlot>& b) { return !b; });
  std::erase_if(colliders, [](const std::unique_ptr<ColliderSlot>& c) { return !c; });
  std::erase_if(joints, [](const std::unique_ptr<JointSlot>& j) { return !j; });
  compactPending = false;
}

namespace {

/// Bullet's damping factor per second that matches drag d applied as v /= (1 + d dt) each step.
float DampingFor(float drag) {
  if (drag <= 0.0f) return 0.0f;
  const float dt = Time::kFixedStep;
  const float keep = std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
  return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

}  // namespace

// ---- Body configuration -----------------------------------------------------

void PhysicsWorld::Impl::ApplyBodyConfig(BodySlot& b) {
  Rigidbody* rb = b.rb;
  btRigidBody& body = *b.body;
  const bool kinematic = rb->isKinematic();
  b.kinematic = kinematic;
  b.detect = rb->detectCollisions();
  b.info.flags = kCompound | kHasBody | (kinematic ? 0 : kDynamic);
  ApplyMass(b);
  if (kinematic || !rb->useGravity()) {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  } else {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(world->getGravity());
  }
  body.setDamping(DampingFor(rb->drag()), DampingFor(rb->angularDrag()));
  const int k = rb->constraints();
  using RC = RigidbodyConstraints;
  body.setLinearFactor(btVector3((k & RC::FreezePositionX) ? 0.0f : 1.0f, (k & RC::FreezePositionY) ? 0.0f : 1.0f,
                                 (k & RC::FreezePositionZ) ? 0.0f : 1.0f));
  body.setAngularFactor(btVector3((k & RC::FreezeRotationX) ? 0.0f : 1.0f, (k & RC::FreezeRotationY) ? 0.0f : 1.0f,
                                  (k & RC::FreezeRotationZ) ? 0.0f : 1.0f));
  if (kinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  const int state = (kinematic ? 1 : 0) | (b.detect ? 2 : 0);
  if (state != b.appliedState) {
    // Who may pair with whom changed: every object of the body joins afresh.
    b.appliedState = state;
    UpdateBodyMembership(b);
    for (ColliderSlot* c : b.attached) {
      RefreshColliderInfo(*c);
      c->placed = false;
      c->dirty = true;
      if (c->object) UpdateColliderMembership(*c);
    }
    if (!b.participates()) {
      b.poseValid = false;
      b.stepPoseValid = false;
    }
  }
}

void PhysicsWorld::Impl::ApplyMass(BodySlot& b) {
  bool structure = false;
  if (b.massDirty) {
    b.massDirty = false;
    structure = true;
    const int n = b.compound->getNumChildShapes();
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia(1.0f, 1.0f, 1.0f);
    if (n == 1) {
      // A lone shape is used as the body's shape directly (a compound costs
      // more per contact), so the body frame is the shape's frame.
      principal = b.children[0]->rel;
      b.children[0]->shape->calculateLocalInertia(1.0f, inertia);
    } else if (n > 1) {
      // Children are weighed by volume; the frame moves to their centre of mass.
      std::vector<btScalar> masses(static_cast<size_t>(n));
      float total = 0.0f;
      for (int i = 0; i < n; ++i) total += std::max(b.children[size_t(i)]->volume, 1e-9f);
      for (int i = 0; i < n; ++i) masses[size_t(i)] = std::max(b.children[size_t(i)]->volume, 1e-9f) / total;
      // Bullet weighs the children where they stand in the compound: put them in the object frame first.
      for (int i = 0; i < n; ++i) b.compound->updateChildTransform(i, b.children[size_t(i)]->rel, false);
      b.compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
      for (int i = 0; i < n; ++i)
        b.compound->updateChildTransform(i, principal.inverse() * b.children[size_t(i)]->rel, false);
      b.compound->recalculateLocalAabb();
    } else {
      inertia = btVector3(1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f);
    }
    for (int i = 0; i < 3; ++i) inertia[i] = std::max(inertia[i], 1e-5f);
    if (!(principal == b.principal)) {
      b.SetPrincipal(principal);
      RemoveBodyJoints(b);
      if (b.poseValid) {
        const btTransform t = b.BodyTransform();
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
      }
    }
    b.inertia = inertia;  // for unit mass
  }
  btRigidBody& body = *b.body;
  const bool kinematic = b.kinematic;
  const float m = b.rb->mass();
  if (kinematic)
    body.setMassProps(0.0f, btVector3(0, 0, 0));
  else
    body.setMassProps(m, b.inertia * m);
  body.updateInertiaTensor();
  // setMassProps marks a massless body static; ours are kinematic or dynamic.
  int flags =
      body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  if (structure) UpdateBodyMembership(b);
}

void PhysicsWorld::Impl::UpdateBodyMembership(BodySlot& b) {
  const bool detect = b.detect;
  const bool hasChildren = b.compound->getNumChildShapes() > 0;
  const bool want = b.dynamic() || (detect && hasChildren);
  int group = 0, mask = 0;
  if (detect) {
    for (ColliderSlot* c : b.children) {
      group |= int(1u << unsigned(c->layer));
      mask |= MaskOf(c->layer);
    }
  }
  if (b.inWorld) {
    RemoveBodyJoints(b);
    world->removeRigidBody(b.body.get());
    b.inWorld = false;
  }
  btCollisionShape* shape = &emptyShape;
  if (b.children.size() == 1)
    shape = b.children[0]->shape.get();
  else if (hasChildren)
    shape = b.compound.get();
  if (b.body->getCollisionShape() != shape) b.body->setCollisionShape(shape);
  b.group = group;
  b.mask = mask;
  if (want) {
    if (b.poseValid) {
      const btTransform t = b.BodyTransform();
      b.body->setWorldTransform(t);
      b.body->setInterpolationWorldTransform(t);
    }
    world->addRigidBody(b.body.get(), group, mask);
    b.inWorld = true;
    if (!b.dynamic()) b.body->forceActivationState(DISABLE_DEACTIVATION);
  }
  jointsDirty = true;
}

void PhysicsWorld::Impl::RefreshColliderInfo(ColliderSlot& c) {
  BodySlot* b = c.body;
  c.info.collider = &c;
  c.info.body = b;
  c.info.bodyKey = b ? b->id : 0;
  c.info.flags = uint8_t((c.trigger ? kTrigger : 0) | (b ? kHasBody : 0) | (b && b->dynamic() ? kDynamic : 0));
}

void PhysicsWorld::Impl::UpdateColliderMembership(ColliderSlot& c) {
  if (!c.object) return;
  if (c.inWorld) {
    if (!c.body) WakeAround(*c.object, c.object->getWorldTransform());
    world->removeCollisionObject(c.object.get());
    c.inWorld = false;
  }
  const bool want = c.shape && (!c.body || c.body->detect);
  if (!want) return;
  btCollisionObject& o = *c.object;
  int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Objects that follow a body are checked every step; static ones only
  // against active objects (moving or removing one wakes what slept on it).
  o.forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  world->addCollisionObject(&o, int(1u << unsigned(c.layer)), MaskOf(c.layer));
  c.inWorld = true;
}

void PhysicsWorld::Impl::ReaddAllOnLayers(uint32_t bits) {
  for (auto& b : bodies) {
    if (!b) continue;
    bool touches = false;
    for (ColliderSlot* c : b->children) touches |= ((bits >> unsigned(c->layer)) & 1u) != 0;
    if (touches && b->inWorld) UpdateBodyMembership(*b);
  }
  for (auto& c : colliders)
    if (c && c->object && ((bits >> unsigned(c->layer)) & 1u)) UpdateColliderMembership(*c);
}

}  // namespace engine
