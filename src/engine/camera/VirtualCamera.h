// VirtualCamera: a description of where the real camera should be, which
// a CameraBrain on the real camera follows.
//
// Framing: the camera looks along this object's own world rotation (the rig
// above it turns it) and stands where the follow target, plus
// trackedObjectOffset (world axes, so a tumbling target does not swing the
// aim point), lies `cameraDistance` ahead of it and shows at (screenX,
// screenY). Screen fractions are of the viewport's width and height, with
// x from the left and y from the TOP: 0.5 is the centre and a larger screenY
// holds the target lower on screen (0.6 leaves more of the road ahead in
// view). Without a follow target the camera stands at this object's position.
//
// Damping: per axis of this object's frame (x right, y up, z ahead), the
// seconds in which the camera closes 99% of a gap to where the framing wants
// it; 0 is rigid. With a lookAt target the camera is turned to it after the
// framing has placed it (the framing then holds only as far as both agree).
//
// The virtual camera never moves its own transform; the brain copies the
// computed pose onto the real camera. Disabling it (or its object) freezes
// the real camera where it is unless another virtual camera is enabled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {

/// Where a camera stands, how it is turned and its vertical lens angle.
struct CameraPose {
  Vec3 position{0.0f};
  Quat rotation = Identity();
  float fieldOfView = 60.0f;
};

class VirtualCamera : public Component {
 public:
  VirtualCamera() = default;
  /// Copies the settings; the copy starts without damping history.
  VirtualCamera(const VirtualCamera& other);

  Transform* follow() const { return follow_.get(); }
  void follow(Transform* target) { follow_ = target; }
  Transform* lookAt() const { return lookAt_.get(); }
  void lookAt(Transform* target) { lookAt_ = target; }

  /// Higher wins when several virtual cameras are enabled.
  int priority() const { return priority_; }
  void priority(int p) { priority_ = p; }

  /// Distance from the camera to the target along the viewing direction, world units.
  float cameraDistance() const { return cameraDistance_; }
  void cameraDistance(float d) { cameraDistance_ = d; }
  /// Target's place across the screen, 0 = left edge, 1 = right edge.
  float screenX() const { return screenX_; }
  void screenX(float x) { screenX_ = x; }
  /// Target's place down the screen, 0 = top edge, 1 = bottom edge.
  float screenY() const { return screenY_; }
  void screenY(float y) { screenY_ = y; }
  /// Seconds per axis (x right, y up, z ahead) to settle; 0 = rigid.
  const Vec3& damping() const { return damping_; }
  void damping(const Vec3& seconds) { damping_ = seconds; }
  const Vec3& trackedObjectOffset() const { return trackedOffset_; }
  void trackedObjectOffset(const Vec3& o) { trackedOffset_ = o; }
  /// Vertical lens angle in degrees.
  float fieldOfView() const { return fieldOfView_; }
  void fieldOfView(float deg) { fieldOfView_ = deg; }

  /// The pose the framing asks for now, without damping, for a viewport of
  /// width/height `aspect`.
  CameraPose DesiredPose(float aspect) const;
  /// Moves the damped pose `deltaTime` seconds towards the desired one and
  /// returns it. The first update after ResetDamping lands on it at once.
  CameraPose UpdatePose(float aspect, float deltaTime);
  /// The pose of the last UpdatePose.
  const CameraPose& pose() const { return pose_; }
  /// Forgets the damping history: the next update goes straight to the framing.
  void ResetDamping() { hasState_ = false; }
  /// Starts damping from `position` (a brain taking over from a frozen view).
  void StartFrom(const Vec3& position);

  void OnEnable() override;
  void OnDisable() override;
  void VisitRefs(RefVisitor& v) override;

 private:
  Quat Aim(const Vec3& from, const Quat& body) const;

  Ref<Transform> follow_;
  Ref<Transform> lookAt_;
  int priority_ = 10;
  float cameraDistance_ = 10.0f;
  float screenX_ = 0.5f;
  float screenY_ = 0.5f;
  Vec3 damping_{0.0f};
  Vec3 trackedOffset_{0.0f};
  float fieldOfView_ = 60.0f;

  bool hasState_ = false;
  Vec3 position_{0.0f};
  CameraPose pose_;
};

}  // namespace engine
