// The sync from the scene graph to Bullet: which transforms each body and
// collider watches, the poses bodies take, and how colliders attach to
// bodies, get their shapes and take their places.
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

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

}  // namespace physics_detail

namespace {

constexpr size_t kWatcherRoom = 4;

bool SameScale(const Vec3& a, const Vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6f * std::max(1.0f, std::fabs(b[i]))) return false;
  return true;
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

Vec3 physics_detail::BodySlot::KinematicAngularVelocity() const {
  if (!(kinDt > 0.0f)) return Vec3(0.0f);
  Quat dq = kinToRot * glm::inverse(kinFromRot);
  if (dq.w < 0.0f) dq = -dq;
  const float angle = 2.0f * std::acos(std::clamp(dq.w, -1.0f, 1.0f));
  const float sinHalf = std::sqrt(std::max(0.0f, 1.0f - dq.w * dq.w));
  return sinHalf > 1e-6f ? Vec3(dq.x, dq.y, dq.z) / sinHalf * (angle / kinDt) : Vec3(0.0f);
}

namespace {

// The stages of a sync, file-local so that they fold back into Sync.

/// Every body (a query's: those on its layers) and the colliders following it.
void SyncBodies(PhysicsWorld::Impl& w, bool forStep, float dt, int layerMask) {
  const uint32_t stamp = ++w.syncStamp;
  // Bodies move every step (or may have): each takes its pose, then the
  // colliders that follow it. A query only needs the bodies on its layers.
  for (auto& b : w.bodies) {
    if (forStep || layerMask == -1) {
      b->syncStamp = stamp;
      w.SyncBody(*b, forStep, dt);
      w.SyncAttached(*b, forStep, -1);
      continue;
    }
    bool onLayers = false;
    for (const ColliderSlot* c : b->attached) onLayers |= ((uint32_t(layerMask) >> unsigned(c->layer)) & 1u) != 0;
    if (!onLayers) continue;
    b->syncStamp = stamp;
    w.SyncBody(*b, false, 0.0f);
    w.SyncAttached(*b, false, layerMask);
  }
}

/// The colliders queued since the last sync.
void SyncQueued(PhysicsWorld::Impl& w, bool forStep) {
  // Whatever else changed, on any layer. Syncing may queue more (a collider
  // detached from a body), so walk by index.
  for (size_t i = 0; i < w.queue.size(); ++i) {
    ColliderSlot* c = w.queue[i];
    c->queued = false;
    w.SyncCollider(*c, forStep);
  }
  w.queue.clear();
}

}  // namespace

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
  SyncBodies(*this, forStep, dt, layerMask);
  SyncQueued(*this, forStep);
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

namespace {

/// The pose the scene graph gives the body now (its world scale is noted
/// on the way).
void ReadPose(BodySlot& b, Vec3& p, Quat& q) {
  if (!b.poseDirty && b.poseValid) {
    // Nothing above it was written: the scene graph still reads as last time.
    p = b.pos;
    q = b.rot;
    return;
  }
  Vec3 scale;
  WalkPose(b.go, p, q, scale, b.depth, &b.chain);
  b.poseDirty = b.chain != b.indexedChain;
  scale = Abs(scale);
  if (scale != b.scale) {
    b.scale = scale;
    ++b.poseVersion;  // attached colliders re-place and re-scale
  }
}

/// A kinematic move asked for since the last step replaces the pose read.
void TakePendingMove(BodySlot& b, Vec3& p, Quat& q) {
  if (b.movePosPending) {
    p = b.movePos;
    b.movePosPending = false;
    b.moveApplied = true;
  }
  if (b.moveRotPending) {
    q = b.moveRot;
    b.moveRotPending = false;
    b.moveApplied = true;
  }
}

/// The velocities a kinematic body's motion over the step implies, which
/// its Rigidbody reports.
void TrackKinematicVelocity(BodySlot& b, const Vec3& p, const Quat& q, float dt) {
  if (b.stepPoseValid && dt > 0.0f) {
    b.kinVel = (p - b.stepPos) / dt;
    b.kinFromRot = b.stepRot;
    b.kinToRot = q;
    b.kinDt = dt;
  } else {
    b.kinVel = Vec3(0.0f);
    b.kinDt = 0.0f;
  }
  b.stepPos = p;
  b.stepRot = q;
  b.stepPoseValid = true;
}

/// A dynamic body the scene graph no longer places where it last stood was
/// moved by code (or by a parent): it teleports there, keeping its velocity.
void TeleportIfMoved(btDiscreteDynamicsWorld& world, BodySlot& b, const Vec3& p, const Quat& q) {
  if (b.poseValid && p == b.pos && q == b.rot) return;
  btRigidBody& body = *b.body;
  b.SetPose(p, q);
  const btTransform t = b.BodyTransform();
  body.setWorldTransform(t);
  body.setInterpolationWorldTransform(t);
  body.activate(true);
  if (b.inWorld) world.updateSingleAabb(&body);
}

}  // namespace

void PhysicsWorld::Impl::SyncBody(BodySlot& b, bool forStep, float dt) {
  b.moveApplied = false;
  if (!b.participates()) {
    b.poseValid = false;
    b.stepPoseValid = false;
    return;
  }
  Vec3 p;
  Quat q;
  ReadPose(b, p, q);
  if (b.dynamic()) {
    TeleportIfMoved(*world, b, p, q);
    return;
  }
  if (forStep) TakePendingMove(b, p, q);
  // The pose taken now is not the scene graph's until the write-back (which
  // a body out of the world does not get): read it again next time.
  if (b.moveApplied) b.poseDirty = true;
  const bool first = !b.poseValid;
  if (first || p != b.pos || q != b.rot) {
    b.SetPose(p, q);
    const btTransform t = b.BodyTransform();
    b.body->setWorldTransform(t);
    if (first) b.body->setInterpolationWorldTransform(t);
    if (b.inWorld && !forStep) world->updateSingleAabb(b.body.get());
  }
  if (forStep) TrackKinematicVelocity(b, p, q, dt);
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

namespace {

/// A box, sphere or capsule collider's shape for `scale`, and its volume
/// (a compound's children are weighed by it); null for a mesh.
std::unique_ptr<btCollisionShape> MakePrimitiveShape(const Collider* col, const Vec3& scale, float& volume) {
  switch (col->kind()) {
    case Collider::Kind::Box: {
      const Vec3 half = glm::max(Abs(static_cast<const BoxCollider*>(col)->size() * scale) * 0.5f, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min(0.04f, 0.25f * std::min(half.x, std::min(half.y, half.z))));
      volume = 8.0f * half.x * half.y * half.z;
      return box;
    }
    case Collider::Kind::Sphere: {
      const float r = std::max(
          static_cast<const SphereCollider*>(col)->radius() * std::max(scale.x, std::max(scale.y, scale.z)), 1e-4f);
      volume = 4.0f / 3.0f * kPi * r * r * r;
      return std::make_unique<btSphereShape>(r);
    }
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<const CapsuleCollider*>(col);
      const int d = std::clamp(cap->direction(), 0, 2);
      const float across = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
      const float r = std::max(cap->radius() * across, 1e-4f);
      const float h = std::max(cap->height() * scale[d], 2.0f * r);
      const float cyl = h - 2.0f * r;
      volume = kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
      if (d == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case Collider::Kind::Mesh: break;
  }
  return nullptr;
}

/// A mesh collider's shape for `scale`. The triangle tree is built once per
/// mesh and kept in the slot; each scale only wraps it.
std::unique_ptr<btCollisionShape> MakeMeshShape(ColliderSlot& c, const Vec3& scale) {
  const auto& data = static_cast<const MeshCollider*>(c.c)->mesh();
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
  if (!c.meshShape) return nullptr;
  return std::make_unique<btScaledBvhTriangleMeshShape>(c.meshShape.get(), ToBt(scale));
}

}  // namespace

void PhysicsWorld::Impl::BuildShape(ColliderSlot& c, const Vec3& scale) {
  float volume = 0.0f;
  const Collider* col = c.c;
  std::unique_ptr<btCollisionShape> shape =
      col->kind() == Collider::Kind::Mesh ? MakeMeshShape(c, scale) : MakePrimitiveShape(col, scale, volume);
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

namespace {

// The steps of a collider's sync run for every collider that follows a
// moving body, on every step: file-local, they fold back into their one
// caller rather than cost a call each.

using Impl = PhysicsWorld::Impl;

// The chain of a collider on its body's own object: no walk, no rotation.
constexpr uint64_t kOwnObject = 1;

/// The collider's placement relative to `body`'s object (or the world);
/// false if that object is not an ancestor. A collider on the body's own
/// object, the usual case, needs no walk at all.
inline bool PlaceUnder(const ColliderSlot& c, const BodySlot* body, Placement& pl, uint64_t& chain) {
  const GameObject* stop = body ? body->go : nullptr;
  if (c.go == stop) {
    pl = Placement();
    chain = kOwnObject;
    return true;
  }
  int depth = 0;
  return Walk(c.go, stop, pl, chain, depth);
}

/// Moves a collider to the body it now hangs under, if that changed, and
/// places it relative to that body; returns the body (null: static).
BodySlot* Reattach(Impl& w, ColliderSlot& c, BodySlot* b, bool forStep, Placement& pl, uint64_t& chain) {
  BodySlot* nb = w.FindBodyFor(c);
  if (nb != b) {
    w.Detach(c);
    w.Attach(c, nb);
    // Outside a step only the bodies on a cast's layers have synced: the new
    // one must be current before the collider is placed against it.
    if (nb && !forStep && nb->syncStamp != w.syncStamp) {
      nb->syncStamp = w.syncStamp;
      w.SyncBody(*nb, false, 0.0f);
    }
    PlaceUnder(c, nb, pl, chain);
  }
  c.chain = chain;
  c.attachDirty = false;
  return nb;
}

/// Puts a compound child at its place (`rel`) in its body's compound.
void PlaceChild(Impl& w, ColliderSlot& c, BodySlot& b, bool relChanged, bool filterChanged) {
  if (c.childIndex < 0) {
    b.compound->addChildShape(b.principal.inverse() * c.rel, c.shape.get());
    c.childIndex = b.compound->getNumChildShapes() - 1;
    b.children.push_back(&c);
    b.massDirty = true;
  } else if (relChanged) {
    if (b.children.size() == 1) {
      // A lone shape is the body's own shape: its frame is the body frame.
      b.SetPrincipal(c.rel);
      w.RemoveBodyJoints(b);
      if (b.poseValid) b.body->setWorldTransform(b.BodyTransform());
    } else {
      b.compound->updateChildTransform(c.childIndex, b.principal.inverse() * c.rel, true);
    }
    if (b.inWorld) w.world->updateSingleAabb(b.body.get());
  }
  if (filterChanged) b.massDirty = true;
}

/// Puts a collider's own object where its body (or the world) holds it,
/// and into the world when it should take part.
/// `shifted`: the placement is a shift alone (a collider on its body's own
/// object), so the body's rotation carries over as it is.
void PlaceObject(Impl& w, ColliderSlot& c, BodySlot* b, bool relChanged, bool filterChanged, bool forStep,
                 bool shifted = false) {
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserPointer(&c.info);
    c.placed = false;
    filterChanged = true;
  }
  bool moved = false;
  if (!c.placed || relChanged || (b && c.bodyPoseVersion != b->poseVersion)) {
    const btTransform worldT = !b        ? c.rel
                               : shifted ? btTransform(b->poseT.getBasis(), b->poseT(c.rel.getOrigin()))
                                         : b->poseT * c.rel;
    if (b) c.bodyPoseVersion = b->poseVersion;
    if (!c.placed || !(worldT == c.lastWorld)) {
      // A moved static collider wakes what slept on it; Bullet would not.
      if (!b && c.placed && c.inWorld) w.WakeAround(*c.object, c.lastWorld);
      c.object->setWorldTransform(worldT);
      c.object->setInterpolationWorldTransform(worldT);
      c.lastWorld = worldT;
      c.placed = true;
      moved = true;
    }
  }
  if (filterChanged || (!c.inWorld && (!b || b->detect))) {
    w.RefreshColliderInfo(c);
    w.UpdateColliderMembership(c);
  } else if (moved && c.inWorld && (!forStep || !b)) {
    w.world->updateSingleAabb(c.object.get());
  }
}

}  // namespace

void PhysicsWorld::Impl::SyncColliderNow(ColliderSlot& c, bool forStep) {
  // The usual case on every step: a collider on its moving body's own
  // object, in the world, with no change of its own (shape, trigger flag,
  // attachment, layer) and its body's scale unchanged: only its place moves.
  // (Its `dirty` mark then only says its object's transform was written,
  // which the body's pose already carries.)
  BodySlot* own = c.body;
  if (!c.rebuild && !c.attachDirty && !c.shapeDirty && own && c.go == own->go && c.chain == kOwnObject && c.inWorld &&
      c.shape && !c.IsChild() && c.layer == c.go->layer() && own->participates() &&
      SameScale(Abs(own->scale), c.builtScale)) {
    PlaceObject(*this, c, own, false, false, forStep, true);
    return;
  }
  if (c.rebuild) {
    Detach(c);
    c.trigger = c.c->isTrigger();
    c.rebuild = false;
    c.attachDirty = true;
    c.shapeDirty = true;
  }
  BodySlot* b = c.body;
  bool filterChanged = false;
  const int layer = c.go->layer();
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
  Placement pl;
  uint64_t chain = kOwnObject;
  const bool reached = PlaceUnder(c, b, pl, chain);
  if (!reached || chain != c.chain) c.attachDirty = true;
  if (c.attachDirty) {
    b = Reattach(*this, c, b, forStep, pl, chain);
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
    PlaceChild(*this, c, *b, relChanged, filterChanged);
    return;
  }
  if (b && !b->participates()) return;
  PlaceObject(*this, c, b, relChanged, filterChanged, forStep);
}

}  // namespace engine
