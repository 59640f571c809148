// Scene queries (rays, sweeps, overlaps), layer names and the collision matrix.
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Answers rays, sweeps and overlaps against the Bullet world, and keeps the layer names and the
// two layer-pair matrices. A query first syncs the world so Bullet sees current transforms, then
// runs a Bullet test whose callback turns each reported object and child index into a ColliderSlot
// and filters it through QueryAccepts. Survivors become RaycastHit values or a sorted list of
// colliders. Settings, names and matrices live in the PhysicsWorld implementation, which this
// accessor looks up afresh on each call, so nothing here holds state between calls.
PhysicsWorld::Impl& W() { return PhysicsWorld::Get().impl(); }

bool ValidLayer(int l) { return l >= 0 && l < LayerMask::kLayerCount; }

// A ray as long as "no limit" can safely be in single precision.
constexpr float kFarAway = 1.0e5f;

// Infinity and NaN both fail isfinite and become kFarAway; a negative distance becomes 0. The
// result is always finite, so end points and fraction * reach stay finite for finite input.
float Reach(float maxDistance) { return std::isfinite(maxDistance) ? std::max(0.0f, maxDistance) : kFarAway; }

// An explicit Collide wins over the world's setting, UseGlobal defers to it, and any other value
// leaves triggers out.
bool HitsTriggers(const PhysicsWorld::Impl& w, QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
}

// Collects ray hits in one of two modes. With `all` false it keeps the nearest hit in `best` and
// shortens the ray as it goes; with `all` true it fills `hits` and leaves the ray at full length
// so farther colliders are still reported.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  const PhysicsWorld::Impl& w;
  int mask;
  QueryTriggerInteraction q;
  btVector3 from, to;
  bool all;
  struct Hit {
    ColliderSlot* c;
    float fraction;
    btVector3 normal;
  };
  // A null collider means nothing was hit; the fraction alone can't say so, since 1 is also a
  // valid hit at the very end of the ray.
  Hit best{nullptr, 1.0f, btVector3(0, 0, 0)};
  // Not owned. Must point at a vector before the test starts when `all` is set, because
  // addSingleResult dereferences it unchecked.
  std::vector<Hit>* hits = nullptr;

  RayCallback(const PhysicsWorld::Impl& world, int m, QueryTriggerInteraction qt, const btVector3& a,
              const btVector3& b, bool everyHit)
      : w(world), mask(m), q(qt), from(a), to(b), all(everyHit) {}

  // A coarse test on the whole Bullet object, before its shape is examined. The layer of the
  // collider actually hit is tested again in QueryAccepts, once the child index has told which
  // collider it is.
  bool needsCollision(btBroadphaseProxy* proxy) const override { return (proxy->m_collisionFilterGroup & mask) != 0; }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet passes the child index of a compound shape in m_triangleIndex; without shape info
    // there is no child to name, hence -1.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderSlot* c = w.ColliderOf(r.m_collisionObject, child);
    // Bullet goes on with the fraction returned here. Handing back the current one makes a refused
    // collider transparent: it neither ends the ray nor hides what lies behind it.
    if (!w.QueryAccepts(c, mask, q)) return m_closestHitFraction;
    // A local normal needs just the object's rotation, not its position, to become a world
    // direction.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      // One hit per collider: the nearest face of it along the ray.
      for (Hit& h : *hits)
        if (h.c == c) {
          // A mesh can report several triangles, so a collider already listed is updated in place.
          // Hits at 0.6 and then 0.4 on the same collider leave one entry at 0.4.
          if (r.m_hitFraction < h.fraction) h = Hit{c, r.m_hitFraction, n};
          return m_closestHitFraction;
        }
      hits->push_back(Hit{c, r.m_hitFraction, n});
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;
    }
    // The null test lets in a first hit at exactly 1.0, which is not below the initial fraction.
    // After that a hit must be strictly nearer, so on a tie the earlier report stays.
    if (r.m_hitFraction < best.fraction || !best.c) {
      best = Hit{c, r.m_hitFraction, n};
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
    }
    return m_closestHitFraction;
  }
};

// Expects `dir` to be of unit length, so that `distance` is in world units. The point lies on the
// line from the origin, which is right for a ray; Sweep replaces it, since a swept shape touches
// away from its centre. A normal too short to normalise becomes zero instead of dividing by almost
// nothing.
RaycastHit MakeHit(ColliderSlot* c, const Vec3& origin, const Vec3& dir, float distance, const btVector3& n) {
  RaycastHit h;
  h.collider = c->c;
  h.distance = distance;
  h.point = origin + dir * distance;
  const float len = n.length();
  h.normal = len > 1e-9f ? FromBt(n / len) : Vec3(0.0f);
  return h;
}

/// True if `shape` placed at `t` overlaps the collider (used to drop sweep hits at the very start).
bool OverlapsAtStart(PhysicsWorld::Impl& w, const btConvexShape& shape, const btTransform& t, ColliderSlot* target) {
  // A temporary object that is never added to the world, so it can't disturb the simulation or
  // turn up in other queries.
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
  probe.setWorldTransform(t);
  struct Cb final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& w;
    const btCollisionObject* probe;
    ColliderSlot* target;
    bool found = false;
    Cb(const PhysicsWorld::Impl& world, const btCollisionObject* p, ColliderSlot* c) : w(world), probe(p), target(c) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      // Bullet may pass the pair in either order, so the other object and its child index are
      // picked by finding which side is the probe.
      const bool firstIsProbe = w0->getCollisionObject() == probe;
      const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
      // Needs real penetration, deeper than 0.0001, so a shape merely resting against the collider
      // still counts as hitting it. The collider is compared too, because the object tested may
      // carry others besides the target.
      if (cp.getDistance() < -1e-4f && w.ColliderOf(other, firstIsProbe ? i1 : i0) == target) found = true;
      return 0;
    }
  } cb(w, &probe, target);
  // A collider is found either through a collision object of its own or through the body it
  // belongs to; with neither there is nothing to overlap.
  btCollisionObject* obj = target->object ? target->object.get() : (target->body ? target->body->body.get() : nullptr);
  if (!obj) return false;
  w.world->contactPairTest(&probe, obj, cb);
  return cb.found;
}

// Keeps the nearest acceptable hit of a moving convex shape, passing over colliders the shape is
// already inside at its start.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  PhysicsWorld::Impl& w;
  int mask;
  QueryTriggerInteraction q;
  const btConvexShape& shape;
  btTransform start;
  ColliderSlot* bestCollider = nullptr;
  btVector3 bestNormal{0, 0, 0};
  btVector3 bestPoint{0, 0, 0};

  SweepCallback(PhysicsWorld::Impl& world, int m, QueryTriggerInteraction qt, const btConvexShape& s,
                const btTransform& from)
      : w(world), mask(m), q(qt), shape(s), start(from) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return (proxy->m_collisionFilterGroup & mask) != 0; }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderSlot* c = w.ColliderOf(r.m_hitCollisionObject, child);
    if (!w.QueryAccepts(c, mask, q)) return m_closestHitFraction;
    // Hits don't have to arrive in order of distance, so farther or equal ones are dropped once
    // something is held. While nothing is held, a hit at fraction 1 still passes.
    if (r.m_hitFraction >= m_closestHitFraction && bestCollider) return m_closestHitFraction;
    // The overlap test is costly, so it runs just for hits in the first thousandth of the path:
    // 0.01 units for a reach of 10, but 100 units for an unlimited cast. Returning the old
    // fraction keeps the sweep going to whatever lies beyond.
    if (r.m_hitFraction < 1e-3f && OverlapsAtStart(w, shape, start, c)) return m_closestHitFraction;
    bestCollider = c;
    bestNormal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, Bullet gives this point in world space for convex sweeps, so it needs no
    // transform.
    bestPoint = r.m_hitPointLocal;
    m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
};

bool Sweep(const btConvexShape& shape, const Vec3& center, const Vec3& direction, const Quat& orientation,
           float maxDistance, int layerMask, QueryTriggerInteraction q, RaycastHit* out) {
  auto& w = W();
  // Comes before the direction check, so even a cast that fails for want of a direction has
  // brought the world up to date.
  w.Sync(false, 0.0f, layerMask);
  const float len = glm::length(direction);
  if (len < 1e-9f) return false;
  const Vec3 dir = direction / len;
  const float reach = Reach(maxDistance);
  const btTransform from = MakeBt(center, orientation);
  // Both ends share one orientation, so the shape slides without turning.
  const btTransform to = MakeBt(center + dir * reach, orientation);
  SweepCallback cb(w, layerMask, q, shape, from);
  w.world->convexSweepTest(&shape, from, to, cb, 0.0f);
  if (!cb.bestCollider) return false;
  // Callers that want a yes or no pass null. On a miss the caller's hit is left untouched.
  if (out) {
    *out = MakeHit(cb.bestCollider, center, dir, cb.m_closestHitFraction * reach, cb.bestNormal);
    out->point = FromBt(cb.bestPoint);
  }
  return true;
}

// Returns each accepted collider touching or overlapping the shape once, ordered by slot id; empty
// when there is none.
std::vector<Collider*> Overlap(const btConvexShape& shape, const btTransform& t, int layerMask,
                               QueryTriggerInteraction q) {
  auto& w = W();
  w.Sync(false, 0.0f, layerMask);
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
  probe.setWorldTransform(t);
  struct Cb final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& w;
    const btCollisionObject* probe;
    int mask;
    QueryTriggerInteraction q;
    std::vector<ColliderSlot*> found;
    Cb(const PhysicsWorld::Impl& world, const btCollisionObject* p, int m, QueryTriggerInteraction qt)
        : w(world), probe(p), mask(m), q(qt) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return (proxy->m_collisionFilterGroup & mask) != 0; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      // Contacts at exactly zero distance count, so touching is enough here, unlike in
      // OverlapsAtStart.
      if (cp.getDistance() > 0.0f) return 0;
      const bool firstIsProbe = w0->getCollisionObject() == probe;
      ColliderSlot* c =
          w.ColliderOf(firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject(), firstIsProbe ? i1 : i0);
      // One collider can yield many contact points, hence the search before adding. QueryAccepts
      // also refuses null, so the sort and the copy below can dereference freely.
      if (w.QueryAccepts(c, mask, q) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
      return 0;
    }
  } cb(w, &probe, layerMask, q);
  w.world->contactTest(&probe, cb);
  // Contact order depends on Bullet's broadphase; sorting by id gives callers a repeatable order.
  std::sort(cb.found.begin(), cb.found.end(),
            [](const ColliderSlot* a, const ColliderSlot* b) { return a->id < b->id; });
  std::vector<Collider*> out;
  out.reserve(cb.found.size());
  for (ColliderSlot* c : cb.found) out.push_back(c->c);
  return out;
}

}  // namespace

// The shared filter of all queries here. The mask is shifted as unsigned so that layer 31, the
// sign bit, works: a mask of -1 accepts all 32 layers. Relies on the slot's layer being within
// 0..31.
bool PhysicsWorld::Impl::QueryAccepts(const ColliderSlot* c, int layerMask, QueryTriggerInteraction q) const {
  if (!c || !((uint32_t(layerMask) >> unsigned(c->layer)) & 1u)) return false;
  return !c->trigger || HitsTriggers(*this, q);
}

// ---- RaycastHit -------------------------------------------------------------

Transform* RaycastHit::transform() const {
  // A hit without a collider, such as a default one, gives null.
  Collider* c = collider.get();
  return c ? c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.get();
  return c ? c->attachedRigidbody() : nullptr;
}

// ---- Settings ---------------------------------------------------------------

Vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::gravity(const Vec3& g) { PhysicsWorld::Get().gravity(g); }
bool Physics::queriesHitTriggers() { return W().queriesHitTriggers; }
void Physics::queriesHitTriggers(bool on) { W().queriesHitTriggers = on; }

namespace {
// Sets or clears the pair (a, b) in one of the world's symmetric layer
// matrices. Pairs are filtered when they form: objects on the two layers
// join the broadphase again.
void SetLayerPair(std::array<uint32_t, 32> PhysicsWorld::Impl::*matrix, const char* what, int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Error("{}: layers {} and {} must be within 0..31", what, a, b);
    return;
  }
  auto& w = W();
  // The member pointer chooses between layerMasks and triggerMasks, so both matrices share the
  // same update.
  auto& masks = w.*matrix;
  // `ba` is the bit of layer b, stored in row a; `bb` is the bit of layer a, stored in row b. For
  // a = 3, b = 5 they are 32 and 8: row 3 changes bit 5, row 5 changes bit 3, and layers with mask
  // 40 are added again. Writing both rows keeps the matrix symmetric, and a == b simply writes one
  // bit twice.
  const uint32_t ba = 1u << unsigned(b), bb = 1u << unsigned(a);
  if (ignore) {
    masks[size_t(a)] &= ~ba;
    masks[size_t(b)] &= ~bb;
  } else {
    masks[size_t(a)] |= ba;
    masks[size_t(b)] |= bb;
  }
  w.ReaddAllOnLayers(ba | bb);
}
}  // namespace

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  SetLayerPair(&PhysicsWorld::Impl::layerMasks, "IgnoreLayerCollision", a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  // A layer out of range reads as not ignored, without the error the setter logs.
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return !W().LayersMeet(a, b);
}

void Physics::IgnoreLayerTriggers(int a, int b, bool ignore) {
  SetLayerPair(&PhysicsWorld::Impl::triggerMasks, "IgnoreLayerTriggers", a, b, ignore);
}

bool Physics::GetIgnoreLayerTriggers(int a, int b) {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return !W().TriggersMeet(a, b);
}

// For callers that moved transforms and need the world current without making a query; no layer
// mask is passed.
void Physics::SyncTransforms() { W().Sync(false, 0.0f); }

// ---- Rays -------------------------------------------------------------------

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  auto& w = W();
  w.Sync(false, 0.0f, layerMask);
  const float len = glm::length(direction);
  // A direction this short can't be normalised, so the ray misses and `hit` keeps its old
  // contents.
  if (len < 1e-9f) return false;
  const Vec3 dir = direction / len;
  const float reach = Reach(maxDistance);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  RayCallback cb(w, layerMask, q, from, to, false);
  w.world->rayTest(from, to, cb);
  if (!cb.best.c) return false;
  // Fractions run along the whole reach: 0.2 of a 50-unit ray is a distance of 10, whatever the
  // length of `direction` was.
  hit = MakeHit(cb.best.c, origin, dir, cb.best.fraction * reach, cb.best.normal);
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  auto& w = W();
  w.Sync(false, 0.0f, layerMask);
  const float len = glm::length(direction);
  if (len < 1e-9f) return out;
  const Vec3 dir = direction / len;
  const float reach = Reach(maxDistance);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  std::vector<RayCallback::Hit> hits;
  RayCallback cb(w, layerMask, q, from, to, true);
  cb.hits = &hits;
  w.world->rayTest(from, to, cb);
  // Bullet reports hits in no useful order. Nearest comes first, and equal fractions fall back to
  // the slot id so the result is repeatable.
  std::sort(hits.begin(), hits.end(), [](const RayCallback::Hit& a, const RayCallback::Hit& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.c->id < b.c->id;
  });
  out.reserve(hits.size());
  for (const auto& h : hits) out.push_back(MakeHit(h.c, origin, dir, h.fraction * reach, h.normal));
  return out;
}

// ---- Sweeps and overlaps ----------------------------------------------------

bool Physics::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                      const Quat& orientation, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  // Zero or negative half extents are raised to 0.0001 on each axis, so a flat box still has a
  // valid shape.
  btBoxShape box(ToBt(glm::max(halfExtents, Vec3(1e-4f))));
  return Sweep(box, center, direction, orientation, maxDistance, layerMask, q, &hit);
}

bool Physics::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, const Quat& orientation,
                      float maxDistance, int layerMask, QueryTriggerInteraction q) {
  btBoxShape box(ToBt(glm::max(halfExtents, Vec3(1e-4f))));
  return Sweep(box, center, direction, orientation, maxDistance, layerMask, q, nullptr);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
  // Keeps a zero or negative radius from making a degenerate sphere.
  btSphereShape sphere(std::max(radius, 1e-4f));
  return Sweep(sphere, origin, direction, Identity(), maxDistance, layerMask, q, &hit);
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                           int layerMask, QueryTriggerInteraction q) {
  btBoxShape box(ToBt(glm::max(halfExtents, Vec3(1e-4f))));
  return Overlap(box, MakeBt(center, orientation), layerMask, q);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  btSphereShape sphere(std::max(radius, 1e-4f));
  return Overlap(sphere, MakeBt(center, Identity()), layerMask, q);
}

// ---- Layer names -------------------------------------------------------------

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers store an empty name, so without this check an empty query would return the
  // first of them.
  if (name.empty()) return -1;
  const auto& names = W().layerNames;
  // If several layers share a name, the lowest index wins.
  for (int i = 0; i < kLayerCount; ++i)
    if (names[size_t(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (!ValidLayer(layer)) return std::string();
  return W().layerNames[size_t(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  // The check for -1 matters, as shifting by it would be undefined. "Default" and "Water" with the
  // built-in names give 1 | 16 = 17.
  for (std::string_view n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= int(1u << unsigned(l));
  return mask;
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
  int mask = 0;
  for (const std::string& n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= int(1u << unsigned(l));
  return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (!ValidLayer(layer)) {
    Log::Error("SetLayerName: layer {} is outside 0..31", layer);
    return;
  }
  // Replaces any earlier name, built-in ones included; an empty name makes the layer unnamed
  // again.
  W().layerNames[size_t(layer)] = std::move(name);
}

}  // namespace engine
