// The camera rig: a virtual camera hung under this object follows the
// player's racer; the rig turns with the racer on every physics step and
// tweens to a preset's angles and framing when the racer passes a camera
// trigger or wins.
#pragma once

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "world/CameraInfo.h"

class PlayerController;

class CameraController : public engine::Component {
 public:
  /// Framing: camera distance, screen X and Y; lens: field of view.
  engine::Ref<engine::VirtualCamera> cam;
  /// The preset ChangeCamera(state) tweens to (the finish's win preset).
  engine::Ref<CameraInfo> cameraIf;
  /// Rig's world Euler angles minus the racer's, degrees.
  engine::Vec3 offsetRotation{0.0f};
  bool isChangeCam = false;
  bool isFollow = true;
  engine::Ref<PlayerController> player;

  void Start() override;
  void FixedUpdate() override;
  void VisitRefs(engine::RefVisitor& v) override;

  /// Tweens the rig to `camInfo`'s angles and the framing to its values over `timeMove` s (game time).
  void ChangeCamera(const CameraInfo& camInfo, float timeMove);
  /// Tweens to cameraIf over 0.5 s; the state chooses nothing.
  void ChangeCamera(StateCamera state);
  /// Following the racer's turns on or off; the virtual camera is enabled to match.
  void FollowPlayer(bool follow);
  void SetField(float field);
  /// Developer aid: the normal framing at once, without tween.
  void TestSetCamera();

 private:
  engine::Vec3 PlayerAngles() const;
};
