// Transform: placement of a GameObject relative to its parent.
// Positions and rotations are world values unless the name says local.
// The hierarchy itself (parent, children) lives on GameObject; Transform
// offers the usual views of it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Transform final : public Component {
 public:
  Transform() = default;
  Transform(const Transform&) = default;
  ~Transform() override;

  // Local placement.
  const Vec3& localPosition() const { return localPosition_; }
  void localPosition(const Vec3& p) {
    localPosition_ = p;
    MarkChanged();
  }
  const Quat& localRotation() const { return localRotation_; }
  void localRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkChanged();
  }
  const Vec3& localScale() const { return localScale_; }
  void localScale(const Vec3& s) {
    localScale_ = s;
    MarkChanged();
  }
  Vec3 localEulerAngles() const { return EulerOf(localRotation_); }
  void localEulerAngles(const Vec3& e) {
    localRotation_ = Euler(e);
    MarkChanged();
  }

  // World placement.
  Vec3 position() const;
  void position(const Vec3& p);
  Quat rotation() const;
  void rotation(const Quat& q);
  Vec3 eulerAngles() const { return EulerOf(rotation()); }
  void eulerAngles(const Vec3& e) { rotation(Euler(e)); }
  /// Product of the scales up the hierarchy (exact without skew).
  Vec3 lossyScale() const;
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  /// Turns by Euler degrees, in local space (default) or world space.
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void Translate(const Vec3& d) { position(position() + d); }
  /// Turns so that forward points at the target, keeping `up` above.
  void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

  // Hierarchy views.
  Transform* parent() const;
  /// Re-parents; with worldPositionStays the world placement is kept,
  /// otherwise the local values are kept. Null makes it a root of its scene.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  /// The nth child, or null when out of range.
  Transform* GetChild(int index) const;
  Transform* root() const;
  /// A direct child by name, or a path "a/b/c" below this transform.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* other) const;

  // Change tracking, for a system that keeps world placements of its own
  // (physics) and must not re-read every object each step. While tracking
  // is on, each transform whose placement, parent or object layer changes is
  // listed once until the list is cleared. Only the transform written is
  // listed, not its children: the reader knows which of its objects lie
  // below it.
  static void TrackChanges(bool on);
  static bool trackingChanges() { return tracking_; }
  /// Listed since the last ClearChanged; an entry is null once its transform is freed.
  static const std::vector<Transform*>& Changed();
  static void ClearChanged();
  void MarkChanged() {
    if (tracking_ && listedAt_.index < 0) List();
  }

 private:
  /// A list position a copy does not inherit.
  struct ListedAt {
    int32_t index = -1;
    ListedAt() = default;
    ListedAt(const ListedAt&) {}
    ListedAt& operator=(const ListedAt&) { return *this; }
  };
  void List();
  static inline bool tracking_ = false;
  ListedAt listedAt_;

  Vec3 localPosition_{0.0f};
  Quat localRotation_ = Identity();
  Vec3 localScale_{1.0f};
};

}  // namespace engine
