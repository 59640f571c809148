// CameraBrain: sits on the real Camera and gives it the pose of the live
// virtual camera (CameraSystem::LiveVirtualCamera) once per frame, after
// every LateUpdate. With no live virtual camera the camera keeps its last
// pose. When a virtual camera takes over from a frozen view or from another
// one, its damping starts from where the camera stands, so a damped camera
// glides back instead of jumping; the very first take-over lands at once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Camera;
class VirtualCamera;

class CameraBrain : public Component {
 public:
  CameraBrain() = default;
  CameraBrain(const CameraBrain& other) : Component(other), aspect_(other.aspect_) {}

  /// Viewport width/height the framing is computed for. It stays the 9:16
  /// reference on every window: the camera's pose is the same everywhere and
  /// a taller or wider window only sees more around it (the projection keeps
  /// the reference field of view across the narrow side).
  float aspect() const { return aspect_; }
  void aspect(float widthOverHeight) { aspect_ = widthOverHeight; }

  /// The virtual camera that drove the camera last frame, if any.
  VirtualCamera* activeVirtualCamera() const { return active_.get(); }

  /// Moves the camera now; the camera system calls it every frame.
  void UpdateCamera(float deltaTime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  float aspect_ = 1080.0f / 1920.0f;
  Ref<VirtualCamera> active_;
  Ref<Camera> camera_;  // the Camera beside it, found once (a copy finds its own)
  bool drove_ = false;
};

}  // namespace engine
