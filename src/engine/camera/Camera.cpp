// Camera matrices (left-handed view, OpenGL clip space) and the main-camera lookup.
#include "engine/camera/Camera.h"

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>

#include "engine/camera/CameraSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace engine {

Mat4 Camera::ViewMatrix() const {
  const Transform* t = transform();
  if (!t) return Mat4(1.0f);
  // The inverse of the camera's rotation and translation; scale never
  // reaches the view.
  const Mat3 inv = glm::transpose(glm::mat3_cast(t->rotation()));
  Mat4 v(inv);
  v[3] = Vec4(-(inv * t->position()), 1.0f);
  return v;
}

namespace {
// Tangent of half the vertical angle drawn at `aspect` for a lens given at 9:16.
float TanHalfVertical(float fovDeg, float aspect) {
  const float t = std::tan(fovDeg * kDeg2Rad * 0.5f);
  if (!(aspect > 0.0f) || aspect >= Camera::kReferenceAspect) return t;
  return t * Camera::kReferenceAspect / aspect;  // same half-width as at 9:16
}
}  // namespace

float Camera::VerticalFieldOfView(float aspect) const {
  return 2.0f * std::atan(TanHalfVertical(fieldOfView_, aspect)) / kDeg2Rad;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspectiveLH_NO(2.0f * std::atan(TanHalfVertical(fieldOfView_, aspect)), aspect, near_, far_);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world, float aspect) const {
  const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = ProjectionMatrix(aspect) * view;
  if (clip.w == 0.0f) return {0.5f, 0.5f, view.z};
  return {(clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f, view.z};
}

void Camera::ViewportPointToRay(const Vec2& viewport, float aspect, Vec3& origin, Vec3& direction) const {
  const float tanHalf = TanHalfVertical(fieldOfView_, aspect);
  const Vec3 dirView =
      glm::normalize(Vec3((viewport.x * 2.0f - 1.0f) * tanHalf * aspect, (viewport.y * 2.0f - 1.0f) * tanHalf, 1.0f));
  const Transform* t = transform();
  const Quat r = t ? t->rotation() : Identity();
  const Vec3 p = t ? t->position() : Vec3(0.0f);
  direction = r * dirView;
  // Starts on the near plane: nothing closer than it is drawn, so nothing
  // closer should be hit.
  origin = p + direction * (near_ / dirView.z);
}

Camera* Camera::main() {
  const CameraSystem* s = Runtime::TryGetSystem<CameraSystem>();
  return s ? s->MainCamera() : nullptr;
}

void Camera::OnEnable() { Runtime::GetSystem<CameraSystem>().Add(this); }

void Camera::OnDisable() {
  if (auto* s = Runtime::TryGetSystem<CameraSystem>()) s->Remove(this);
}

}  // namespace engine
