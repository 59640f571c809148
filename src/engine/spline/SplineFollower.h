// SplineFollower: carries its object along a SplinePath at a speed.
//
// On every fixed step, while `follow` is on and it has a path, it advances
// percent by followSpeed * step / length, stops at the ends of an open path
// (a closed path wraps round) and writes the object's world pose:
//   position = sample.position + sample.right * motionOffset.x + sample.up * motionOffset.y
//   rotation = sample rotation * Euler(rotationOffset)
// World z and the rotation are always written; world x and y only when
// applyPositionX / applyPositionY are on, otherwise they stay whatever
// physics or other code left them at. With `follow` off it neither moves
// nor writes, so the object is free.
//
// Switching paths: spline(newPath) keeps the percent value and does not move
// the object; SetPercent then places it on the new path.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/spline/SplinePath.h"

namespace engine {

class SplineFollower : public Component {
 public:
  SplineFollower() = default;
  /// Copies the settings; listeners of onEndReached stay with the original.
  SplineFollower(const SplineFollower& other);

  SplinePath* spline() const { return spline_.get(); }
  void spline(SplinePath* path);

  /// World units per second along the path; 0 stands, negative goes back.
  float followSpeed() const { return followSpeed_; }
  void followSpeed(float unitsPerSecond) { followSpeed_ = unitsPerSecond; }

  bool follow() const { return follow_; }
  void follow(bool on) { follow_ = on; }

  /// Position on the path, 0..1 of its length.
  double percent() const { return percent_; }
  /// Moves to `percent` (clamped, or wrapped on a closed path) and places the
  /// object there at once, whether or not it is following.
  void SetPercent(double percent);

  /// Offset from the path in its own frame: x to the path's right, y up; world units.
  const Vec2& motionOffset() const { return motionOffset_; }
  void motionOffset(const Vec2& offset) { motionOffset_ = offset; }

  /// Euler degrees turned after the path's orientation (in the path's frame).
  const Vec3& rotationOffset() const { return rotationOffset_; }
  void rotationOffset(const Vec3& degrees) { rotationOffset_ = degrees; }

  /// Whether the follower writes the object's world x / world y.
  bool applyPositionX() const { return applyX_; }
  void applyPositionX(bool on) { applyX_ = on; }
  bool applyPositionY() const { return applyY_; }
  void applyPositionY(bool on) { applyY_ = on; }

  /// The path sample the object was last placed from.
  const SplineSample& result() const { return result_; }

  /// Writes the pose for the current percent now (offsets changed outside a step).
  void ApplyPose();

  /// Raised once when moving forward takes the follower to the end of an open
  /// path; again only after it has been moved back from the end.
  Event<> onEndReached;

  void FixedUpdate() override;
  void VisitRefs(RefVisitor& v) override;

 private:
  Ref<SplinePath> spline_;
  float followSpeed_ = 0.0f;
  bool follow_ = true;
  double percent_ = 0.0;
  Vec2 motionOffset_{0.0f};
  Vec3 rotationOffset_{0.0f};
  bool applyX_ = true;
  bool applyY_ = true;
  bool endRaised_ = false;
  SplineSample result_;
};

}  // namespace engine
