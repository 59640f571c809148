// Camera: the eye the renderer draws from. Perspective only; left-handed
// view space looking down +z. The main camera is the first enabled camera
// tagged "MainCamera", else the first enabled camera.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Camera : public Component {
 public:
  /// Width/height the field of view is given for: the portrait canvas.
  static constexpr float kReferenceAspect = 1080.0f / 1920.0f;

  /// Vertical field of view in degrees on a 9:16 view. On a taller view the
  /// horizontal extent of 9:16 is kept and more shows above and below; on a
  /// wider one the vertical extent is kept and more shows at the sides.
  float fieldOfView() const { return fieldOfView_; }
  void fieldOfView(float deg) { fieldOfView_ = deg; }
  float nearClipPlane() const { return near_; }
  void nearClipPlane(float v) { near_ = v; }
  float farClipPlane() const { return far_; }
  void farClipPlane(float v) { far_ = v; }
  /// Colour the frame is cleared to when there is no sky.
  const Vec4& backgroundColor() const { return background_; }
  void backgroundColor(const Vec4& c) { background_ = c; }

  /// World to view (left-handed: +z ahead, +y up, +x right).
  Mat4 ViewMatrix() const;
  /// The vertical field of view (degrees) actually drawn at width/height `aspect`.
  float VerticalFieldOfView(float aspect) const;
  /// View to clip for width/height `aspect`, OpenGL depth range.
  Mat4 ProjectionMatrix(float aspect) const;
  /// Viewport fraction (0..1, y up from the bottom) of a world point; z is
  /// the distance ahead of the camera.
  Vec3 WorldToViewportPoint(const Vec3& world, float aspect) const;
  /// A world-space ray through a viewport point (0..1, y up).
  void ViewportPointToRay(const Vec2& viewport, float aspect, Vec3& origin, Vec3& direction) const;

  static Camera* main();

  void OnEnable() override;
  void OnDisable() override;

 private:
  float fieldOfView_ = 60.0f;
  float near_ = 0.1f;
  float far_ = 500.0f;
  Vec4 background_{0.45f, 0.75f, 0.95f, 1.0f};
};

}  // namespace engine
