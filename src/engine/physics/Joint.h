// Joints between the rigidbody on this object and a connected body (or the
// world when there is none). The joint frame is taken from the two objects'
// poses when the joint is enabled (and when its anchor, axes or connected
// body change), so build ragdolls in their rest pose.
// A joint acts only while both bodies are in the world; it does not make its
// two bodies collide with each other unless enableCollision is set.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct JointSlot;
}

class Joint : public Component {
 public:
  Joint() = default;
  Joint(const Joint&) = default;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void connectedBody(Rigidbody* rb);
  /// Pivot in this object's local frame.
  const Vec3& anchor() const { return anchor_; }
  void anchor(const Vec3& a);
  /// Twist (cone joint) or hinge axis, in this object's local frame.
  const Vec3& axis() const { return axis_; }
  void axis(const Vec3& a);
  bool enableCollision() const { return enableCollision_; }
  void enableCollision(bool on);

  void OnEnable() final;
  void OnDisable() final;
  void VisitRefs(RefVisitor& v) override { v(connectedBody_); }

 protected:
  /// Derived setters call this: the joint is rebuilt at the next sync,
  /// with its frames taken again from the poses now if `reframe`.
  void Changed(bool reframe = false);

 private:
  friend class PhysicsWorld;
  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_{0.0f};
  Vec3 axis_{1.0f, 0.0f, 0.0f};
  bool enableCollision_ = false;
  UncopiedPtr<physics_detail::JointSlot> slot_;
};

/// A ball joint with a twist range about `axis` and a swing cone: swing1
/// about `swingAxis`, swing2 about the axis normal to both. Degrees.
class CharacterJoint final : public Joint {
 public:
  const Vec3& swingAxis() const { return swingAxis_; }
  void swingAxis(const Vec3& a);
  float lowTwistLimit() const { return lowTwist_; }
  void lowTwistLimit(float deg);
  float highTwistLimit() const { return highTwist_; }
  void highTwistLimit(float deg);
  float swing1Limit() const { return swing1_; }
  void swing1Limit(float deg);
  float swing2Limit() const { return swing2_; }
  void swing2Limit(float deg);

 private:
  Vec3 swingAxis_{0.0f, 1.0f, 0.0f};
  float lowTwist_ = -20.0f;
  float highTwist_ = 70.0f;
  float swing1_ = 40.0f;
  float swing2_ = 40.0f;
};

/// A hinge about `axis`, optionally limited to [min, max] degrees from the
/// pose it was built in.
class HingeJoint final : public Joint {
 public:
  bool useLimits() const { return useLimits_; }
  void useLimits(bool on);
  float minLimit() const { return min_; }
  float maxLimit() const { return max_; }
  void limits(float minDeg, float maxDeg);

 private:
  bool useLimits_ = false;
  float min_ = 0.0f;
  float max_ = 0.0f;
};

}  // namespace engine
