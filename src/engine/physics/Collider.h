// Colliders: the shapes that bodies collide with, that triggers report and
// that casts hit.
//
// Every size here is in the collider object's local frame and follows the
// transform's lossy scale (a scale change rebuilds the shape at the next sync).
// A collider belongs to the nearest enabled Rigidbody on its own object or an
// ancestor; with none it is static, yet still follows its transform before
// every step and every cast (level pieces move with tweens).
//
// Trigger colliders report OnTriggerEnter / OnTriggerExit (see PhysicsWorld.h)
// and never push anything. A collider joins the world in OnEnable and leaves
// it in OnDisable; an overlap it had then reports its exit.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct ColliderSlot;
}

/// An axis-aligned box in world space around a collider.
struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool Contains(const Vec3& p) const;
  bool Intersects(const Aabb& o) const;
};

/// A pointer the owner does not copy: a copied component starts unregistered.
template <class T>
struct UncopiedPtr {
  T* p = nullptr;
  UncopiedPtr() = default;
  UncopiedPtr(const UncopiedPtr&) {}
  // Keeps this object's own pointer whatever is assigned, itself included.
  UncopiedPtr& operator=(const UncopiedPtr&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)
};

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };

  Collider() = default;
  Collider(const Collider&) = default;

  bool isTrigger() const { return isTrigger_; }
  void isTrigger(bool on);
  /// The rigidbody this collider moves with; null while static or unregistered.
  Rigidbody* attachedRigidbody() const;
  /// World-space box around the shape as it stands now.
  Aabb bounds() const;
  virtual Kind kind() const = 0;

  void OnEnable() final;
  void OnDisable() final;

 protected:
  /// Derived setters call this so the shape is rebuilt at the next sync.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  UncopiedPtr<physics_detail::ColliderSlot> slot_;
};

class BoxCollider final : public Collider {
 public:
  Kind kind() const override { return Kind::Box; }
  const Vec3& center() const { return center_; }
  void center(const Vec3& c);
  /// Full edge lengths, local units.
  const Vec3& size() const { return size_; }
  void size(const Vec3& s);

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
 public:
  Kind kind() const override { return Kind::Sphere; }
  const Vec3& center() const { return center_; }
  void center(const Vec3& c);
  /// Scaled by the largest axis of the lossy scale.
  float radius() const { return radius_; }
  void radius(float r);

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
 public:
  Kind kind() const override { return Kind::Capsule; }
  const Vec3& center() const { return center_; }
  void center(const Vec3& c);
  /// Scaled by the larger of the two axes across the capsule.
  float radius() const { return radius_; }
  void radius(float r);
  /// Whole length including both caps (never less than two radii).
  float height() const { return height_; }
  void height(float h);
  /// Axis the capsule lies along: 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  void direction(int axis);

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

/// Triangles for a mesh collider; copies of the collider share them.
struct CollisionMesh {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle
};

/// A triangle mesh. It collides as a static or kinematic surface: on a
/// dynamic body it moves with the body but does not add to its mass.
class MeshCollider final : public Collider {
 public:
  Kind kind() const override { return Kind::Mesh; }
  const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }
  void mesh(std::shared_ptr<const CollisionMesh> m);
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);

 private:
  std::shared_ptr<const CollisionMesh> mesh_;
};

}  // namespace engine
