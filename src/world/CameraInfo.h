// A camera preset: on camera triggers (values from the level's record) and
// on the finish object (values computed from its preset kind). The camera
// rig tweens to the preset a trigger carries.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "world/LevelData.h"

class CameraInfo : public engine::Component {
 public:
  StateCamera stateCamera = StateCamera::normal;
  /// World Euler angles the rig turns to, degrees.
  engine::Vec3 rotate{0.0f};
  float distance = 0.0f;
  /// Where the followed racer is held on screen, fractions of width and height.
  float screenX = 0.0f;
  float screenY = 0.0f;

  /// Framing from the preset kind, relative to this object's own angles.
  void SetCamera();
  /// Placement and framing from a level's camera record.
  void SetCamera(const CameraState& state);
  void SetCamNormal();
};
