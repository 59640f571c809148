// Framing of the follow target, per-axis damping and the optional aim.
#include "engine/camera/VirtualCamera.h"

#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// ln(0.01): a damping time is the time to close 99% of a gap.
constexpr float kResidualLog = -4.605170186f;
}  // namespace

// Damping state and pose_ keep their defaults here. A new setting must be added to this list by
// hand, or copies fall back to its default.
VirtualCamera::VirtualCamera(const VirtualCamera& o)
    : Component(o),
      follow_(o.follow_),
      lookAt_(o.lookAt_),
      priority_(o.priority_),
      cameraDistance_(o.cameraDistance_),
      screenX_(o.screenX_),
      screenY_(o.screenY_),
      damping_(o.damping_),
      trackedOffset_(o.trackedOffset_),
      fieldOfView_(o.fieldOfView_) {}

Quat VirtualCamera::Aim(const Vec3& from, const Quat& body) const {
  const Transform* target = lookAt_.get();
  if (!target) return body;
  const Vec3 f = target->position() - from;
  // A target on top of the camera gives no direction to normalize, so the body rotation stands.
  if (glm::length(f) < 1e-6f) return body;
  const Vec3 fwd = glm::normalize(f);
  Vec3 r = glm::cross(Up(), fwd);
  // Looking straight up or down makes the cross product with Up vanish; the body's own right axis
  // then keeps the roll defined.
  if (glm::length(r) < 1e-6f) r = body * Right();
  r = glm::normalize(r - fwd * glm::dot(r, fwd));
  return glm::normalize(glm::quat_cast(Mat3(r, glm::cross(fwd, r), fwd)));
}

CameraPose VirtualCamera::DesiredPose(float aspect) const {
  CameraPose p;
  p.fieldOfView = fieldOfView_;
  const Transform* self = transform();
  const Quat body = self ? self->rotation() : Identity();
  if (const Transform* target = follow_.get()) {
    const Vec3 point = target->position() + trackedOffset_;
    // Where the target must sit in view space for the wanted screen place.
    const float tanHalf = std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
    // With screenY 0.6, distance 10 and a 60 degree lens, y is -0.2 * 10 * 0.577, about -1.15: the
    // target sits that far below the view axis, so the camera stands above it.
    const Vec3 inView((2.0f * screenX_ - 1.0f) * cameraDistance_ * tanHalf * aspect,
                      (1.0f - 2.0f * screenY_) * cameraDistance_ * tanHalf, cameraDistance_);
    p.position = point - body * inView;
  } else {
    p.position = self ? self->position() : Vec3(0.0f);
  }
  p.rotation = Aim(p.position, body);
  return p;
}

CameraPose VirtualCamera::UpdatePose(float aspect, float deltaTime) {
  const CameraPose goal = DesiredPose(aspect);
  if (!hasState_) {
    position_ = goal.position;
    hasState_ = true;
  } else {
    const Transform* self = transform();
    const Quat body = self ? self->rotation() : Identity();
    Vec3 gap = glm::inverse(body) * (goal.position - position_);
    for (int k = 0; k < 3; ++k) {
      if (damping_[k] <= 0.0f) continue;
      // The exponential makes damping independent of frame rate: with damping 1 and a still goal,
      // one step of 0.5 s leaves 10% of the gap and a second leaves 1%. With no elapsed time a
      // damped axis stays put.
      gap[k] *= deltaTime > 0.0f ? 1.0f - std::exp(kResidualLog * deltaTime / damping_[k]) : 0.0f;
    }
    position_ += body * gap;
  }
  pose_.position = position_;
  // goal.rotation was aimed from the undamped position, so the aim is taken again from where the
  // camera really stands.
  pose_.rotation = lookAt_ ? Aim(position_, goal.rotation) : goal.rotation;
  pose_.fieldOfView = goal.fieldOfView;
  return pose_;
}

void VirtualCamera::StartFrom(const Vec3& position) {
  position_ = position;
  hasState_ = true;
}

void VirtualCamera::OnEnable() { Runtime::GetSystem<CameraSystem>().Add(this); }

void VirtualCamera::OnDisable() {
  if (auto* s = Runtime::TryGetSystem<CameraSystem>()) s->Remove(this);
}

void VirtualCamera::VisitRefs(RefVisitor& v) {
  Component::VisitRefs(v);
  v(follow_);
  v(lookAt_);
}

}  // namespace engine
