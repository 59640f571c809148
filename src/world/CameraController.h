// The camera rig: a virtual camera hung under this object follows the
// player's racer; the rig turns with the racer on every physics step and
// tweens to a preset's angles and framing when the racer passes a camera
// trigger or wins. The lens follows the framing's distance, so that the
// racer keeps its share of the screen in close and far framings alike.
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
  /// Sets the lens for the framing's distance (CameraInfo::LensFor).
  void LateUpdate() override;
  void VisitRefs(engine::RefVisitor& v) override;

  /// Tweens the rig to `camInfo`'s angles and the framing to its values over `timeMove` s (game time).
  void ChangeCamera(const CameraInfo& camInfo, float timeMove);
  /// Tweens to cameraIf over 0.5 s; the state chooses nothing.
  void ChangeCamera(StateCamera state);
  /// Following the racer's turns on or off; the virtual camera is enabled to match.
  void FollowPlayer(bool follow);
  void SetField(float field);
  /// A short shake of the view (a knock-down): the shown camera swings about
  /// its pose, fading out over kShakeSeconds, and comes back to it. Only
  /// while the rig does not follow; following again ends it.
  void Shake();
  static constexpr float kShakeSeconds = 0.35f;
  static constexpr float kShakeMetres = 0.35f;
  /// Developer aid: the normal framing at once, without tween.
  void TestSetCamera();

 private:
  engine::Vec3 PlayerAngles() const;
  /// The player's racer from sole to crown, measured at the start.
  float racerHeight_ = 0.0f;
  /// The shake under way: game seconds left, and the pose it swings about.
  float shakeLeft_ = 0.0f;
  engine::Vec3 shakeBase_{0.0f};
};
