// A camera preset: on camera triggers (values from the level's record) and
// on the finish object (values computed from its preset kind). The camera
// rig tweens to the preset a trigger carries.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "world/LevelData.h"

/// A preset's framing: the angles it adds to its object's own, and the
/// camera distance.
struct CameraPreset {
  engine::Vec3 offset{0.0f};
  float distance = 0.0f;
};

class CameraInfo : public engine::Component {
 public:
  /// The game camera's lens: the vertical field of view, in degrees, of the
  /// scene's camera and of the race's virtual camera at the start framing.
  /// Narrow, so that at the presets' distances the racers fill the frame.
  static constexpr float kFieldOfView = 26.0f;
  /// How much of the screen's height the player's racer takes: in every
  /// framing between kMinRacerShare and kMaxRacerShare (the lens follows the
  /// framing's distance to keep it there, see LensFor); at the start framing
  /// (the normal preset, through kFieldOfView) between kStartShareMin and
  /// kStartShareMax.
  static constexpr float kMinRacerShare = 0.08f, kMaxRacerShare = 0.18f;
  static constexpr float kStartShareMin = 0.12f, kStartShareMax = 0.15f;
  /// The lens never goes past these, whatever the framing.
  static constexpr float kMinLens = 16.0f, kMaxLens = 45.0f;

  /// The preset table SetCamera() reads; false for kinds it does not list
  /// (hand-set presets keep their values).
  static bool Preset(StateCamera state, CameraPreset& out);
  /// The share of the screen's height an object `height` tall takes when the
  /// camera frames it from `distance` through a lens of `lens` degrees.
  static float ScreenShare(float height, float distance, float lens = kFieldOfView);
  /// The lens for a framing `distance` away from a racer `height` tall:
  /// kFieldOfView, widened or narrowed just enough to keep the racer's share
  /// of the screen within kMinRacerShare..kMaxRacerShare, within
  /// kMinLens..kMaxLens.
  static float LensFor(float height, float distance);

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
