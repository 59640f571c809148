// The physics world: registration of bodies, colliders and joints, the sync
// from the scene graph, the step, the write-back and the trigger events.
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

bool Walk(const GameObject* from, const GameObject* stop, Placement& out, uint64_t& chain, int& depth) {
  Placement a;
  uint64_t h = 1469598103934665603ull;
  int d = 0;
  bool reached = true;
  for (const GameObject* g = from; g != stop; g = g->parent()) {
    if (!g) {
      reached = false;
      break;
    }
    const Transform* t = g->transform();
    const Quat& lq = t->localRotation();
    const Vec3& ls = t->localScale();
    Mat3 l = glm::mat3_cast(lq);
    l[0] *= ls.x;
    l[1] *= ls.y;
    l[2] *= ls.z;
    a.p = l * a.p + t->localPosition();
    a.m = l * a.m;
    a.q = lq * a.q;
    a.s = ls * a.s;
    h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(g))) * 1099511628211ull;
    ++d;
  }
  out = a;
  chain = h;
  depth = d;
  return reached;
}

void WalkPose(const GameObject* go, Vec3& p, Quat& q, Vec3& s, int& depth, uint64_t* chain) {
  const Transform* t = go->transform();
  p = t->localPosition();
  q = t->localRotation();
  s = t->localScale();
  int d = 1;
  uint64_t h = (1469598103934665603ull ^ uint64_t(reinterpret_cast<uintptr_t>(go))) * 1099511628211ull;
  for (const GameObject* g = go->parent(); g; g = g->parent()) {
    t = g->transform();
    const Quat& lq = t->localRotation();
    const Vec3& ls = t->localScale();
    Mat3 l = glm::mat3_cast(lq);
    l[0] *= ls.x;
    l[1] *= ls.y;
    l[2] *= ls.z;
    p = l * p + t->localPosition();
    q = lq * q;
    s = ls * s;
    h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(g))) * 1099511628211ull;
    ++d;
  }
  depth = d;
  if (chain) *chain = h;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* i0 = static_cast<const ObjInfo*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
  auto* i1 = static_cast<const ObjInfo*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
  if (!i0 || !i1) return true;
  if (i0->bodyKey && i0->bodyKey == i1->bodyKey) return false;
  const uint8_t f = i0->flags | i1->flags;
  // A trigger is an object of its own, on its collider's layer: the pair
  // only reports, so the trigger matrix decides (any layer of a compound).
  auto reports = [this](const btBroadphaseProxy* trigger, const btBroadphaseProxy* other) {
    for (uint32_t layers = uint32_t(trigger->m_collisionFilterGroup); layers; layers &= layers - 1)
      if ((*triggerMasks)[size_t(std::countr_zero(layers))] & uint32_t(other->m_collisionFilterGroup)) return true;
    return false;
  };
  if ((i0->flags & kTrigger) && !reports(p0, p1)) return false;
  if ((i1->flags & kTrigger) && !reports(p1, p0)) return false;
  // Something must respond (a dynamic side) or report (a trigger with a body on either side).
  if (f & kDynamic) return true;
  return (f & kTrigger) && (f & kHasBody);
}

}  // namespace physics_detail

namespace {

Vec3 Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

bool SameScale(const Vec3& a, const Vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6f * std::max(1.0f, std::fabs(b[i]))) return false;
  return true;
}

/// Bullet's damping factor per second that matches drag d applied as v /= (1 + d dt) each step.
float DampingFor(float drag) {
  if (drag <= 0.0f) return 0.0f;
  const float dt = Time::kFixedStep;
  const float keep = std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
  return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

Vec3 CenterOfCollider(const Collider* c) {
  switch (c->kind()) {
    case Collider::Kind::Box: return static_cast<const BoxCollider*>(c)->center();
    case Collider::Kind::Sphere: return static_cast<const SphereCollider*>(c)->center();
    case Collider::Kind::Capsule: return static_cast<const CapsuleCollider*>(c)->center();
    case Collider::Kind::Mesh: return Vec3(0.0f);
  }
  return Vec3(0.0f);
}

}  // namespace

// ---- Construction ----------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  world->getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders get their bounds refreshed when they move; active
  // objects are refreshed by Bullet itself.
  world->setForceUpdateAllAabbs(false);
  layerNames = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  layerMasks.fill(0xffffffffu);
  triggerMasks.fill(0xffffffffu);
  filter.triggerMasks = &triggerMasks;
  // Room for a busy race up front, so a steady step never grows a list.
  overlaps.reserve(256);
  overlapsNow.reserve(256);
  events.reserve(256);
  pendingExits.reserve(256);
  receivers.reserve(64);
  writeOrder.reserve(128);
  queue.reserve(1024);
  spareBodies.reserve(64);
  spareColliders.reserve(128);
  spareJoints.reserve(64);
  detaching.reserve(16);
  spareWatchers.reserve(256);
  // Static colliders are re-read only when their transforms are written.
  Transform::TrackChanges(true);
}

PhysicsWorld::Impl::~Impl() {
  ClearAll();
  Transform::TrackChanges(false);
}

void PhysicsWorld::Impl::ClearAll() {
  for (auto& j : joints) {
    if (!j) continue;
    DestroyConstraint(*j);
    j->j->slot_.p = nullptr;
  }
  for (auto& c : colliders) {
    if (!c) continue;
    if (c->object && c->inWorld) world->removeCollisionObject(c->object.get());
    c->inWorld = false;
    c->c->slot_.p = nullptr;
  }
  for (auto& b : bodies) {
    if (!b) continue;
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->inWorld = false;
    b->rb->slot_.p = nullptr;
  }
  joints.clear();
  colliders.clear();
  bodies.clear();
  spareJoints.clear();
  spareColliders.clear();
  spareBodies.clear();
  queue.clear();
  watchers.clear();
  spareWatchers.clear();
  Transform::ClearChanged();
  overlaps.clear();
  overlapsNow.clear();
  pendingExits.clear();
  events.clear();
  receivers.clear();
  writeOrder.clear();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep() { impl_->Step(Time::fixedDeltaTime()); }
void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::SyncTransforms() { impl_->Sync(false, 0.0f); }

void PhysicsWorld::EndFrame() {
  if (!impl_->pendingExits.empty()) {
    impl_->events.clear();
    impl_->events.swap(impl_->pendingExits);
    impl_->Dispatch();
  }
  // The runtime frees destroyed objects right after this.
  impl_->epoch++;
}

void PhysicsWorld::OnReset() { impl_->ClearAll(); }

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::gravity(const Vec3& g) {
  impl_->world->setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b) impl_->ApplyBodyConfig(*b);
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  Stats s;
  for (auto& b : impl_->bodies)
    if (b) s.bodies++;
  for (auto& c : impl_->colliders)
    if (c) s.colliders++;
  s.objectsInWorld = impl_->world->getNumCollisionObjects();
  s.overlappingPairs = int(impl_->overlaps.size());
  s.broadphasePairs = impl_->world->getPairCache()->getNumOverlappingPairs();
  s.colliderSyncs = impl_->colliderSyncs;
  return s;
}

// ---- Registration ----------------------------------------------------------

namespace {

constexpr size_t kWatcherRoom = 4;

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
  const uint64_t id = s->id, indexedChain = s->indexedChain, indexedOwner = s->indexedOwner,
                 indexedId = s->indexedId;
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
      b.principal = principal;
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
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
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
  int flags = o.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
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

// ---- Sync -------------------------------------------------------------------

void PhysicsWorld::Impl::Queue(ColliderSlot& c) {
  c.dirty = true;
  if (c.queued) return;
  c.queued = true;
  queue.push_back(&c);
}

void PhysicsWorld::Impl::Unqueue(ColliderSlot& c) {
  if (!c.queued) return;
  c.queued = false;
  std::erase(queue, &c);
}

PhysicsWorld::Impl::Watchers& PhysicsWorld::Impl::WatchersOf(const Transform* t) {
  auto it = watchers.find(t);
  if (it != watchers.end()) return it->second;
  if (spareWatchers.empty()) {
    // Room for a few more watchers, so that a pooled part's first spawn
    // (filed under its holder's entries) seldom grows a list mid-race.
    Watchers& w = watchers[t];
    w.colliders.reserve(kWatcherRoom);
    w.bodies.reserve(kWatcherRoom);
    return w;
  }
  auto node = std::move(spareWatchers.back());
  spareWatchers.pop_back();
  node.key() = t;
  return watchers.insert(std::move(node)).position->second;
}

void PhysicsWorld::Impl::DropIfEmpty(WatcherMap::iterator it) {
  if (!it->second.colliders.empty() || !it->second.bodies.empty()) return;
  spareWatchers.push_back(watchers.extract(it));
}

void PhysicsWorld::Impl::Index(ColliderSlot& c) {
  const uint64_t owner = c.body ? c.body->id : 0;
  if (!c.indexedUnder.empty() && c.indexedChain == c.chain && c.indexedOwner == owner && c.indexedId == c.id) return;
  Unindex(c);
  // Above a body's object, the body's own pose carries every change.
  const GameObject* stop = c.body ? c.body->go : nullptr;
  const GameObject* g = c.go;
  do {
    WatchersOf(g->transform()).colliders.push_back(&c);
    c.indexedUnder.push_back(g->transform());
    g = g->parent();
  } while (g && g != stop && c.go != stop);
  c.indexedChain = c.chain;
  c.indexedOwner = owner;
  c.indexedId = c.id;
}

void PhysicsWorld::Impl::Unindex(ColliderSlot& c) {
  for (const Transform* t : c.indexedUnder) {
    auto it = watchers.find(t);
    if (it == watchers.end()) continue;
    std::erase(it->second.colliders, &c);
    DropIfEmpty(it);
  }
  c.indexedUnder.clear();
}

// A body is filed once, as it joins. Re-filing it on a re-parent would
// allocate in the middle of a race (a racer boarding a moving piece): until
// it is back under the objects it was filed with, it reads its pose on every
// sync instead, as if always dirty.
void PhysicsWorld::Impl::Index(BodySlot& b) {
  Unindex(b);
  for (const GameObject* g = b.go; g; g = g->parent()) {
    WatchersOf(g->transform()).bodies.push_back(&b);
    b.indexedUnder.push_back(g->transform());
  }
  b.indexedChain = b.chain;
  b.indexedId = b.id;
}

void PhysicsWorld::Impl::Unindex(BodySlot& b) {
  for (const Transform* t : b.indexedUnder) {
    auto it = watchers.find(t);
    if (it == watchers.end()) continue;
    std::erase(it->second.bodies, &b);
    DropIfEmpty(it);
  }
  b.indexedUnder.clear();
}

void PhysicsWorld::Impl::TakeChangedTransforms() {
  for (Transform* t : Transform::Changed()) {
    if (!t) continue;
    auto it = watchers.find(t);
    if (it == watchers.end()) continue;
    for (ColliderSlot* c : it->second.colliders) {
      // One following a body is looked at with its body; a static one only if queued.
      if (!c->c) continue;  // retired
      if (c->body)
        c->dirty = true;
      else
        Queue(*c);
    }
    for (BodySlot* b : it->second.bodies) b->poseDirty = true;  // retired ones too: harmless
  }
  Transform::ClearChanged();
}

void PhysicsWorld::Impl::Sync(bool forStep, float dt, int layerMask) {
  if (compactPending) Compact();
  if (attachAllDirty) {
    for (auto& c : colliders) {
      c->attachDirty = true;
      Queue(*c);
    }
    attachAllDirty = false;
    layerMask = -1;
  }
  TakeChangedTransforms();
  const uint32_t stamp = ++syncStamp;
  // Bodies move every step (or may have): each takes its pose, then the
  // colliders that follow it. A query only needs the bodies on its layers.
  for (auto& b : bodies) {
    if (forStep || layerMask == -1) {
      b->syncStamp = stamp;
      SyncBody(*b, forStep, dt);
      SyncAttached(*b, forStep, -1);
      continue;
    }
    bool onLayers = false;
    for (const ColliderSlot* c : b->attached) onLayers |= ((uint32_t(layerMask) >> unsigned(c->layer)) & 1u) != 0;
    if (!onLayers) continue;
    b->syncStamp = stamp;
    SyncBody(*b, false, 0.0f);
    SyncAttached(*b, false, layerMask);
  }
  // Then whatever else changed, on any layer. Syncing may queue more
  // (a collider detached from a body), so walk by index.
  for (size_t i = 0; i < queue.size(); ++i) {
    ColliderSlot* c = queue[i];
    c->queued = false;
    SyncCollider(*c, forStep);
  }
  queue.clear();
  for (auto& b : bodies)
    if (b->massDirty) ApplyMass(*b);
  if (jointsDirty) SyncJoints();
}

void PhysicsWorld::Impl::SyncAttached(BodySlot& b, bool forStep, int layerMask) {
  // A collider may leave the body while it syncs (re-parented elsewhere).
  for (size_t i = 0; i < b.attached.size();) {
    ColliderSlot* c = b.attached[i];
    // Clean, it only follows the body: a compound child not even that.
    const bool stale = c->dirty || (!c->IsChild() && c->bodyPoseVersion != b.poseVersion);
    if (stale && (layerMask == -1 || ((uint32_t(layerMask) >> unsigned(c->layer)) & 1u))) SyncCollider(*c, forStep);
    if (i < b.attached.size() && b.attached[i] == c) ++i;
  }
}

void PhysicsWorld::Impl::SyncBody(BodySlot& b, bool forStep, float dt) {
  b.moveApplied = false;
  if (!b.participates()) {
    b.poseValid = false;
    b.stepPoseValid = false;
    return;
  }
  Vec3 p, scale;
  Quat q;
  if (b.poseDirty || !b.poseValid) {
    WalkPose(b.go, p, q, scale, b.depth, &b.chain);
    b.poseDirty = b.chain != b.indexedChain;
    scale = Abs(scale);
    if (scale != b.scale) {
      b.scale = scale;
      ++b.poseVersion;  // attached colliders re-place and re-scale
    }
  } else {
    // Nothing above it was written: the scene graph still reads as last time.
    p = b.pos;
    q = b.rot;
  }
  btRigidBody& body = *b.body;
  if (b.dynamic()) {
    if (!b.poseValid || p != b.pos || q != b.rot) {
      // Moved by code (or by a parent): teleport, keeping the velocity.
      b.SetPose(p, q);
      const btTransform t = b.BodyTransform();
      body.setWorldTransform(t);
      body.setInterpolationWorldTransform(t);
      body.activate(true);
      if (b.inWorld) world->updateSingleAabb(&body);
    }
    return;
  }
  if (forStep && b.movePosPending) {
    p = b.movePos;
    b.movePosPending = false;
    b.moveApplied = true;
  }
  if (forStep && b.moveRotPending) {
    q = b.moveRot;
    b.moveRotPending = false;
    b.moveApplied = true;
  }
  // The pose taken now is not the scene graph's until the write-back (which
  // a body out of the world does not get): read it again next time.
  if (b.moveApplied) b.poseDirty = true;
  const bool first = !b.poseValid;
  if (first || p != b.pos || q != b.rot) {
    b.SetPose(p, q);
    const btTransform t = b.BodyTransform();
    body.setWorldTransform(t);
    if (first) body.setInterpolationWorldTransform(t);
    if (b.inWorld && !forStep) world->updateSingleAabb(&body);
  }
  if (forStep) {
    if (b.stepPoseValid && dt > 0.0f) {
      b.kinVel = (p - b.stepPos) / dt;
      Quat dq = q * glm::inverse(b.stepRot);
      if (dq.w < 0.0f) dq = -dq;
      const float angle = 2.0f * std::acos(std::clamp(dq.w, -1.0f, 1.0f));
      const float sinHalf = std::sqrt(std::max(0.0f, 1.0f - dq.w * dq.w));
      b.kinAngVel = sinHalf > 1e-6f ? Vec3(dq.x, dq.y, dq.z) / sinHalf * (angle / dt) : Vec3(0.0f);
    } else {
      b.kinVel = Vec3(0.0f);
      b.kinAngVel = Vec3(0.0f);
    }
    b.stepPos = p;
    b.stepRot = q;
    b.stepPoseValid = true;
  }
}

PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::FindBodyFor(const ColliderSlot& c) const {
  for (const GameObject* g = c.go; g; g = g->parent()) {
    Rigidbody* rb = g->GetComponent<Rigidbody>();
    if (rb && rb->slot_.p) return rb->slot_.p;
  }
  return nullptr;
}

void PhysicsWorld::Impl::RemoveChild(BodySlot& b, int index) {
  if (b.body->getCollisionShape() == b.children[size_t(index)]->shape.get()) {
    // The body used this shape as its own: it waits out of the world, on an
    // empty shape, until the end of the sync gives it its new shape.
    if (b.inWorld) {
      RemoveBodyJoints(b);
      world->removeRigidBody(b.body.get());
      b.inWorld = false;
    }
    b.body->setCollisionShape(&emptyShape);
  }
  b.compound->removeChildShapeByIndex(index);
  // Bullet moves the last child into the freed index; mirror that.
  const size_t last = b.children.size() - 1;
  b.children[size_t(index)]->childIndex = -1;
  if (size_t(index) != last) {
    b.children[size_t(index)] = b.children[last];
    b.children[size_t(index)]->childIndex = index;
  }
  b.children.pop_back();
  b.massDirty = true;
}

void PhysicsWorld::Impl::WakeAround(const btCollisionObject& o, const btTransform& t) {
  if (sleepers == 0) return;
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(t, lo, hi);
  const btVector3 slack(0.05f, 0.05f, 0.05f);
  struct Waker final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!obj->isStaticOrKinematicObject() && !obj->isActive()) obj->activate(true);
      return true;
    }
  } waker;
  broadphase->aabbTest(lo - slack, hi + slack, waker);
}

void PhysicsWorld::Impl::Detach(ColliderSlot& c) {
  if (c.object) {
    // Whatever slept on a static collider must notice it has gone.
    if (c.inWorld && !c.body) WakeAround(*c.object, c.object->getWorldTransform());
    if (c.inWorld) world->removeCollisionObject(c.object.get());
    c.inWorld = false;
    c.object.reset();
  }
  if (c.body) {
    if (c.childIndex >= 0) RemoveChild(*c.body, c.childIndex);
    std::erase(c.body->attached, &c);
  }
  c.childIndex = -1;
  c.body = nullptr;
  c.placed = false;
  c.dirty = true;
  RefreshColliderInfo(c);
}

void PhysicsWorld::Impl::Attach(ColliderSlot& c, BodySlot* b) {
  c.body = b;
  if (b) b->attached.push_back(&c);
  c.placed = false;
  c.dirty = true;
  RefreshColliderInfo(c);
}

void PhysicsWorld::Impl::BuildShape(ColliderSlot& c, const Vec3& scale) {
  std::unique_ptr<btCollisionShape> shape;
  float volume = 0.0f;
  const Collider* col = c.c;
  switch (col->kind()) {
    case Collider::Kind::Box: {
      const Vec3 half = glm::max(Abs(static_cast<const BoxCollider*>(col)->size() * scale) * 0.5f, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min(0.04f, 0.25f * std::min(half.x, std::min(half.y, half.z))));
      volume = 8.0f * half.x * half.y * half.z;
      shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere: {
      const float r = std::max(static_cast<const SphereCollider*>(col)->radius() * std::max(scale.x, std::max(scale.y, scale.z)), 1e-4f);
      shape = std::make_unique<btSphereShape>(r);
      volume = 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<const CapsuleCollider*>(col);
      const int d = std::clamp(cap->direction(), 0, 2);
      const float across = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
      const float r = std::max(cap->radius() * across, 1e-4f);
      const float h = std::max(cap->height() * scale[d], 2.0f * r);
      const float cyl = h - 2.0f * r;
      if (d == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (d == 2)
        shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else
        shape = std::make_unique<btCapsuleShape>(r, cyl);
      volume = kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case Collider::Kind::Mesh: {
      auto* mc = static_cast<const MeshCollider*>(col);
      const auto& data = mc->mesh();
      if (data != c.meshData) {
        c.meshShape.reset();
        c.meshArray.reset();
        c.meshData = data;
        if (data && data->indices.size() >= 3 && !data->vertices.empty()) {
          c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
              int(data->indices.size() / 3), const_cast<int*>(data->indices.data()), int(3 * sizeof(int)),
              int(data->vertices.size()), const_cast<btScalar*>(&data->vertices[0].x), int(sizeof(Vec3)));
          c.meshShape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true, true);
        }
      }
      if (c.meshShape) shape = std::make_unique<btScaledBvhTriangleMeshShape>(c.meshShape.get(), ToBt(scale));
      break;
    }
  }
  c.volume = volume;
  c.builtScale = scale;
  c.center = CenterOfCollider(col);
  c.shapeDirty = false;
  if (c.childIndex >= 0) RemoveChild(*c.body, c.childIndex);  // re-added with the new shape below
  if (c.object) {
    if (shape) {
      c.object->setCollisionShape(shape.get());
      if (c.inWorld) {
        world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(c.object->getBroadphaseHandle(),
                                                                                dispatcher.get());
        world->updateSingleAabb(c.object.get());
      }
    } else {
      if (c.inWorld) world->removeCollisionObject(c.object.get());
      c.inWorld = false;
      c.object.reset();
    }
  }
  c.shape = std::move(shape);
}

void PhysicsWorld::Impl::SyncCollider(ColliderSlot& c, bool forStep) {
  ++colliderSyncs;
  SyncColliderNow(c, forStep);
  Index(c);
  c.dirty = false;
}

void PhysicsWorld::Impl::SyncColliderNow(ColliderSlot& c, bool forStep) {
  if (c.rebuild) {
    Detach(c);
    c.trigger = c.c->isTrigger();
    c.rebuild = false;
    c.attachDirty = true;
    c.shapeDirty = true;
  }
  GameObject* go = c.go;
  BodySlot* b = c.body;
  bool filterChanged = false;
  const int layer = go->layer();
  if (layer != c.layer) {
    c.layer = layer;
    filterChanged = true;
  }
  if (b && !b->participates()) {
    // Out of the world: only keep its shape and compound place ready.
    if (c.inWorld) {
      world->removeCollisionObject(c.object.get());
      c.inWorld = false;
    }
    c.placed = false;
    if (filterChanged && c.childIndex >= 0) b->massDirty = true;
    if (!c.attachDirty && !c.shapeDirty && (c.childIndex >= 0 || !c.IsChild())) return;
  }
  // Placement relative to the body's object (or the world). A collider on
  // the body's own object, the usual case, needs no walk at all.
  constexpr uint64_t kOwnObject = 1;
  Placement pl;
  uint64_t chain = kOwnObject;
  int depth = 0;
  auto place = [&](BodySlot* body) {
    GameObject* stop = body ? body->go : nullptr;
    if (go == stop) {
      pl = Placement();
      chain = kOwnObject;
      return true;
    }
    return Walk(go, stop, pl, chain, depth);
  };
  const bool reached = place(b);
  if (!reached || chain != c.chain) c.attachDirty = true;
  if (c.attachDirty) {
    BodySlot* nb = FindBodyFor(c);
    if (nb != b) {
      Detach(c);
      Attach(c, nb);
      b = nb;
      if (b && !forStep && b->syncStamp != syncStamp) {
        b->syncStamp = syncStamp;
        SyncBody(*b, false, 0.0f);
      }
      place(b);
    }
    c.chain = chain;
    c.attachDirty = false;
    filterChanged = true;
  }
  const Vec3 scale = Abs(b ? b->scale * pl.s : pl.s);
  if (c.shapeDirty || !SameScale(scale, c.builtScale)) BuildShape(c, scale);
  if (!c.shape) return;
  Vec3 lp = pl.m * c.center + pl.p;
  if (b) lp *= b->scale;
  const btTransform rel = chain == kOwnObject ? btTransform(btMatrix3x3::getIdentity(), ToBt(lp)) : MakeBt(lp, pl.q);
  const bool relChanged = !(rel == c.rel);
  c.rel = rel;
  if (c.IsChild()) {
    if (c.childIndex < 0) {
      b->compound->addChildShape(b->principal.inverse() * rel, c.shape.get());
      c.childIndex = b->compound->getNumChildShapes() - 1;
      b->children.push_back(&c);
      b->massDirty = true;
    } else if (relChanged) {
      if (b->children.size() == 1) {
        // A lone shape is the body's own shape: its frame is the body frame.
        b->principal = rel;
        RemoveBodyJoints(*b);
        if (b->poseValid) b->body->setWorldTransform(b->BodyTransform());
      } else {
        b->compound->updateChildTransform(c.childIndex, b->principal.inverse() * rel, true);
      }
      if (b->inWorld) world->updateSingleAabb(b->body.get());
    }
    if (filterChanged) b->massDirty = true;
    return;
  }
  if (b && !b->participates()) return;
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserPointer(&c.info);
    c.placed = false;
    filterChanged = true;
  }
  bool moved = false;
  if (!c.placed || relChanged || (b && c.bodyPoseVersion != b->poseVersion)) {
    const btTransform worldT = b ? b->poseT * rel : rel;
    if (b) c.bodyPoseVersion = b->poseVersion;
    if (!c.placed || !(worldT == c.lastWorld)) {
      // A moved static collider wakes what slept on it; Bullet would not.
      if (!b && c.placed && c.inWorld) WakeAround(*c.object, c.lastWorld);
      c.object->setWorldTransform(worldT);
      c.object->setInterpolationWorldTransform(worldT);
      c.lastWorld = worldT;
      c.placed = true;
      moved = true;
    }
  }
  if (filterChanged || (!c.inWorld && (!b || b->detect))) {
    RefreshColliderInfo(c);
    UpdateColliderMembership(c);
  } else if (moved && c.inWorld && (!forStep || !b)) {
    world->updateSingleAabb(c.object.get());
  }
}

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

// ---- Step -------------------------------------------------------------------

void PhysicsWorld::Impl::Step(float dt) {
  Sync(true, dt);
  world->stepSimulation(dt, 0, dt);
  WriteBack();
  events.clear();
  for (auto& e : pendingExits) events.push_back(std::move(e));
  pendingExits.clear();
  CollectOverlaps();
  Dispatch();
}

void PhysicsWorld::Impl::WriteBack() {
  writeOrder.clear();
  sleepers = 0;
  for (auto& b : bodies) {
    if (!b->inWorld) continue;
    if (b->dynamic() && !b->body->isActive()) ++sleepers;
    if (b->dynamic() ? b->body->isActive() : b->moveApplied) writeOrder.push_back(b.get());
  }
  if (writeOrder.empty()) return;
  // Parents first, so that a child's world pose is set against its parent's new one.
  std::sort(writeOrder.begin(), writeOrder.end(), [](const BodySlot* x, const BodySlot* y) {
    return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
  });
  for (BodySlot* b : writeOrder) {
    Transform* t = b->rb->transform();
    if (b->dynamic()) {
      const btTransform w = b->body->getWorldTransform() * b->principal.inverse();
      t->position(FromBt(w.getOrigin()));
      t->rotation(glm::normalize(FromBt(w.getRotation())));
    } else {
      t->position(b->pos);
      t->rotation(b->rot);
    }
  }
  // What the writes reach (colliders and bodies below) is marked now, so
  // that the written bodies themselves can be clean again.
  TakeChangedTransforms();
  // Remember the poses as the scene graph now reads them, so that only a
  // later change by code counts as a teleport.
  for (BodySlot* b : writeOrder) {
    Vec3 p, scale;
    Quat q;
    WalkPose(b->go, p, q, scale, b->depth, &b->chain);
    b->poseDirty = b->chain != b->indexedChain;
    b->SetPose(p, q);
    if (!b->dynamic()) {
      b->stepPos = p;
      b->stepRot = q;
    }
  }
}

PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  auto* info = static_cast<const ObjInfo*>(o->getUserPointer());
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  if (!info->body) return nullptr;
  const auto& ch = info->body->children;
  if (childIndex >= 0 && size_t(childIndex) < ch.size()) return ch[size_t(childIndex)];
  return ch.size() == 1 ? ch[0] : nullptr;
}

void PhysicsWorld::Impl::CollectOverlaps() {
  overlapsNow.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    auto* i0 = static_cast<const ObjInfo*>(m->getBody0()->getUserPointer());
    auto* i1 = static_cast<const ObjInfo*>(m->getBody1()->getUserPointer());
    if (!i0 || !i1 || !((i0->flags | i1->flags) & kTrigger)) continue;
    ColliderSlot* last0 = nullptr;
    ColliderSlot* last1 = nullptr;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > 0.0f) continue;
      ColliderSlot* c0 = ColliderOf(m->getBody0(), pt.m_index0);
      ColliderSlot* c1 = ColliderOf(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || (c0 == last0 && c1 == last1)) continue;
      last0 = c0;
      last1 = c1;
      if (!(c0->trigger || c1->trigger) || !LayersMeet(c0->layer, c1->layer) || !TriggersMeet(c0->layer, c1->layer))
        continue;
      OverlapPair p;
      if (c0->id < c1->id) {
        p.a = c0->id, p.b = c1->id, p.ca = c0, p.cb = c1;
      } else {
        p.a = c1->id, p.b = c0->id, p.ca = c1, p.cb = c0;
      }
      overlapsNow.push_back(p);
    }
  }
  std::sort(overlapsNow.begin(), overlapsNow.end());
  overlapsNow.erase(std::unique(overlapsNow.begin(), overlapsNow.end()), overlapsNow.end());

  const uint64_t frame = epoch;
  auto makeEvent = [&](const OverlapPair& p, bool enter) {
    TriggerEvent e;
    e.a = p.ca->c;
    e.b = p.cb->c;
    e.aRaw = p.ca->c;
    e.bRaw = p.cb->c;
    if (p.ca->body && p.ca->body->go != p.ca->go) e.aBodyObject = p.ca->body->go;
    if (p.cb->body && p.cb->body->go != p.cb->go) e.bBodyObject = p.cb->body->go;
    e.enter = enter;
    e.frame = frame;
    events.push_back(std::move(e));
  };
  // Exits first, then enters, each in pair order.
  size_t i = 0, j = 0;
  while (i < overlaps.size()) {
    if (j < overlapsNow.size() && overlapsNow[j] < overlaps[i]) {
      ++j;
    } else if (j < overlapsNow.size() && overlapsNow[j] == overlaps[i]) {
      ++i, ++j;
    } else {
      makeEvent(overlaps[i++], false);
    }
  }
  i = 0, j = 0;
  while (j < overlapsNow.size()) {
    if (i < overlaps.size() && overlaps[i] < overlapsNow[j]) {
      ++i;
    } else if (i < overlaps.size() && overlaps[i] == overlapsNow[j]) {
      ++i, ++j;
    } else {
      makeEvent(overlapsNow[j++], true);
    }
  }
  overlaps.swap(overlapsNow);
}

void PhysicsWorld::Impl::QueueExitsOf(ColliderSlot& c) {
  const uint64_t frame = epoch;
  for (const OverlapPair& p : overlaps) {
    if (p.ca != &c && p.cb != &c) continue;
    TriggerEvent e;
    e.a = p.ca->c;
    e.b = p.cb->c;
    e.aRaw = p.ca->c;
    e.bRaw = p.cb->c;
    if (p.ca->body && p.ca->body->go != p.ca->go) e.aBodyObject = p.ca->body->go;
    if (p.cb->body && p.cb->body->go != p.cb->go) e.bBodyObject = p.cb->body->go;
    e.enter = false;
    e.frame = frame;
    pendingExits.push_back(std::move(e));
  }
  std::erase_if(overlaps, [&](const OverlapPair& p) { return p.ca == &c || p.cb == &c; });
}

void PhysicsWorld::Impl::Deliver(const Ref<Collider>& self, const Ref<GameObject>& bodyObject, Collider* other,
                                 bool enter) {
  Collider* s = self.get();
  if (!s || !other) return;
  GameObject* targets[2] = {s->gameObject(), bodyObject.get()};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  for (GameObject* go : targets) {
    if (!go || !go->alive()) continue;
    // Callbacks may add or destroy components: call through a snapshot.
    const size_t start = receivers.size();
    for (auto& comp : go->components()) receivers.emplace_back(comp.get());
    for (size_t k = start; k < receivers.size(); ++k) {
      Component* comp = receivers[k].get();
      if (!comp) continue;
      if (enter)
        comp->OnTriggerEnter(other);
      else
        comp->OnTriggerExit(other);
    }
    receivers.resize(start);
  }
}

void PhysicsWorld::Impl::Dispatch() {
  if (dispatching) return;
  dispatching = true;
  // Exits queued by the callbacks themselves go out in further rounds.
  for (int round = 0; round < 64 && !events.empty(); ++round) {
    const uint64_t frame = epoch;
    for (size_t i = 0; i < events.size(); ++i) {
      const TriggerEvent& e = events[i];
      // A collider destroyed since the last end of frame is still in memory,
      // so it can still be named as the other side of its exit.
      const bool fresh = e.frame == frame;
      Collider* a = e.a ? e.a.get() : (fresh ? e.aRaw : nullptr);
      Collider* b = e.b ? e.b.get() : (fresh ? e.bRaw : nullptr);
      Deliver(e.a, e.aBodyObject, b, e.enter);
      Deliver(e.b, e.bBodyObject, a, e.enter);
    }
    events.clear();
    events.swap(pendingExits);
  }
  events.clear();
  dispatching = false;
}

}  // namespace engine
