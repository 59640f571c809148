// The brain: the live virtual camera's pose onto the real camera.
#include "engine/camera/CameraBrain.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

void CameraBrain::UpdateCamera(float deltaTime) {
  Camera* cam = camera_.get();
  if (!cam) {
    cam = gameObject()->GetComponent<Camera>();
    camera_ = cam;
  }
  VirtualCamera* live = Runtime::GetSystem<CameraSystem>().LiveVirtualCamera();
  // Clearing active_ makes the next live camera count as a take-over, even if it is the same one
  // as before.
  if (!cam || !live) {
    active_ = nullptr;
    return;
  }
  Transform* t = cam->transform();
  // drove_ stays set after the first drive, so later take-overs damp from the camera's present
  // position. Before that its position means nothing to the framing, and the history is dropped
  // instead. Either must precede UpdatePose, which uses that state.
  if (!(active_ == live)) {
    if (drove_)
      live->StartFrom(t->position());
    else
      live->ResetDamping();
    active_ = live;
  }
  const CameraPose p = live->UpdatePose(aspect_, deltaTime);
  t->SetPositionAndRotation(p.position, p.rotation);
  cam->fieldOfView(p.fieldOfView);
  drove_ = true;
}

void CameraBrain::OnEnable() { Runtime::GetSystem<CameraSystem>().Add(this); }

void CameraBrain::OnDisable() {
  if (auto* s = Runtime::TryGetSystem<CameraSystem>()) s->Remove(this);
}

}  // namespace engine
