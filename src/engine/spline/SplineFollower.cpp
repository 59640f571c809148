// Fixed-step advance along the path and the pose written from it.
#include "engine/spline/SplineFollower.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// Members are copied by hand to leave out onEndReached; a new field must be added here or copies
// get its default.
SplineFollower::SplineFollower(const SplineFollower& o)
    : Component(o),
      spline_(o.spline_),
      followSpeed_(o.followSpeed_),
      follow_(o.follow_),
      percent_(o.percent_),
      motionOffset_(o.motionOffset_),
      rotationOffset_(o.rotationOffset_),
      applyX_(o.applyX_),
      applyY_(o.applyY_),
      endRaised_(o.endRaised_),
      result_(o.result_) {}

void SplineFollower::spline(SplinePath* path) {
  spline_ = path;
  endRaised_ = false;
}

void SplineFollower::SetPercent(double p) {
  const SplinePath* path = spline_.get();
  // A zero-distance Travel lets the path apply its own end rule; with no path the value is
  // clamped.
  percent_ = path ? path->Travel(p, 0.0f) : std::clamp(p, 0.0, 1.0);
  if (percent_ < 1.0) endRaised_ = false;
  ApplyPose();
}

void SplineFollower::ApplyPose() {
  const SplinePath* path = spline_.get();
  Transform* t = transform();
  if (!path || !t) return;
  result_ = path->Evaluate(percent_);
  const Vec3 target = result_.position + result_.right * motionOffset_.x + result_.up * motionOffset_.y;
  const Vec3 now = t->position();
  t->SetPositionAndRotation(Vec3(applyX_ ? target.x : now.x, applyY_ ? target.y : now.y, target.z),
                            result_.rotation() * Euler(rotationOffset_));
}

void SplineFollower::FixedUpdate() {
  SplinePath* path = spline_.get();
  if (!follow_ || !path) return;
  const double length = path->Length();
  if (followSpeed_ != 0.0f && length > 0.0) {
    // Converts distance to a fraction of the path: speed 5, step 0.02 and length 50 add 0.002.
    percent_ = path->Travel(percent_ + double(followSpeed_) * double(Time::deltaTime()) / length, 0.0f);
    if (percent_ < 1.0 || path->closed()) endRaised_ = false;
    const bool reachedEnd = !path->closed() && followSpeed_ > 0.0f && percent_ >= 1.0 && !endRaised_;
    ApplyPose();
    if (reachedEnd) {
      // Set before the event so a listener may call SetPercent or switch paths, which can clear it
      // again. The pose is already written by then.
      endRaised_ = true;
      onEndReached();
    }
    return;
  }
  // Standing still rewrites the pose too, so changed offsets or outside movement are corrected
  // each step.
  ApplyPose();
}

void SplineFollower::VisitRefs(RefVisitor& v) {
  Component::VisitRefs(v);
  v(spline_);
}

}  // namespace engine
