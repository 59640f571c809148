// Colliders: registration with the world and shape settings.
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// Points on a face count as inside.
bool Aabb::Contains(const Vec3& p) const {
  return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
}

// Boxes that merely touch count as intersecting: x ranges 0 to 1 and 1 to 2 overlap at 1.
bool Aabb::Intersects(const Aabb& o) const {
  return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
         max.z >= o.min.z;
}

void Collider::OnEnable() { slot_.p = PhysicsWorld::Get().impl().AddCollider(this); }

void Collider::OnDisable() {
  if (!slot_.p) return;
  // TryGetSystem because the physics world may already be gone at shutdown; the slot is then just
  // forgotten.
  if (auto* w = Runtime::TryGetSystem<PhysicsWorld>()) w->impl().RemoveCollider(slot_.p);
  slot_.p = nullptr;
}

void Collider::isTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  if (!slot_.p) return;
  // Changing the flag only marks the slot and queues it. An unregistered collider has no slot, so
  // it just keeps the flag.
  slot_.p->rebuild = true;
  PhysicsWorld::Get().impl().Queue(*slot_.p);
}

void Collider::ShapeChanged() {
  if (!slot_.p) return;
  slot_.p->shapeDirty = true;
  PhysicsWorld::Get().impl().Queue(*slot_.p);
}

Rigidbody* Collider::attachedRigidbody() const {
  ColliderSlot* s = slot_.p;
  if (!s) return nullptr;
  auto& w = PhysicsWorld::Get().impl();
  // The attachment is settled at the next sync; answer for the scene as it is now.
  BodySlot* b = (s->attachDirty || w.attachAllDirty) ? w.FindBodyFor(*s) : s->body;
  return b ? b->rb : nullptr;
}

// Without a slot or a built shape, the result is a zero-size box at the transform's position.
Aabb Collider::bounds() const {
  Aabb out;
  out.min = out.max = transform()->position();
  ColliderSlot* s = slot_.p;
  if (!s) return out;
  auto& w = PhysicsWorld::Get().impl();
  // Pending changes are applied first so the shape is current; the slot is read again afterwards
  // instead of reusing the earlier pointer.
  w.Sync(false, 0.0f);
  s = slot_.p;
  if (!s || !s->shape) return out;
  Placement pl;
  uint64_t chain;
  int depth;
  // Only the placement is used; `chain` and `depth` are there because Walk fills them in.
  Walk(gameObject(), nullptr, pl, chain, depth);
  Vec3 center(0.0f);
  switch (kind()) {
    case Kind::Box: center = static_cast<const BoxCollider*>(this)->center(); break;
    case Kind::Sphere: center = static_cast<const SphereCollider*>(this)->center(); break;
    case Kind::Capsule: center = static_cast<const CapsuleCollider*>(this)->center(); break;
    case Kind::Mesh: break;
  }
  btVector3 lo, hi;
  // The local centre goes through the placement's matrix before its position is added, so an
  // offset collider gets its box around the offset point.
  s->shape->getAabb(MakeBt(pl.m * center + pl.p, pl.q), lo, hi);
  out.min = FromBt(lo);
  out.max = FromBt(hi);
  return out;
}

void BoxCollider::center(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}

void BoxCollider::size(const Vec3& s) {
  size_ = s;
  ShapeChanged();
}

void SphereCollider::center(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}

void SphereCollider::radius(float r) {
  // Negative radii become 0, and so does NaN, because std::max returns its first argument when the
  // comparison is false.
  radius_ = std::max(0.0f, r);
  ShapeChanged();
}

void CapsuleCollider::center(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::radius(float r) {
  radius_ = std::max(0.0f, r);
  ShapeChanged();
}

void CapsuleCollider::height(float h) {
  height_ = std::max(0.0f, h);
  ShapeChanged();
}

void CapsuleCollider::direction(int axis) {
  // A bad axis leaves the old direction in place and queues no rebuild.
  if (axis < 0 || axis > 2) {
    Log::Warning("CapsuleCollider {}: direction {} is not 0, 1 or 2", gameObject() ? gameObject()->name() : "", axis);
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

void MeshCollider::mesh(std::shared_ptr<const CollisionMesh> m) {
  mesh_ = std::move(m);
  ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  auto m = std::make_shared<CollisionMesh>();
  m->vertices = std::move(vertices);
  m->indices = std::move(indices);
  const int n = int(m->vertices.size());
  // With 3 vertices, indices 0, 1, 3 are refused because 3 is past the last vertex. One bad index
  // drops all the triangles, while the vertices stay.
  if (m->indices.size() % 3 != 0 ||
      std::any_of(m->indices.begin(), m->indices.end(), [n](int i) { return i < 0 || i >= n; })) {
    Log::Error("MeshCollider {}: indices must come in threes and name existing vertices",
               gameObject() ? gameObject()->name() : "");
    m->indices.clear();
  }
  // A new mesh replaces the old one instead of editing it, so colliders copied earlier keep the
  // triangles they share.
  mesh(std::move(m));
}

}  // namespace engine
