#include "world/CameraController.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "racers/PlayerController.h"

using namespace engine;

Vec3 CameraController::PlayerAngles() const { return player ? player->transform()->eulerAngles() : Vec3(0.0f); }

void CameraController::Start() {
  isChangeCam = false;
  isFollow = true;
  player = PlayerController::Instance;
  offsetRotation = transform()->eulerAngles() - PlayerAngles();
}

void CameraController::FixedUpdate() {
  if (isChangeCam || !isFollow || !player) return;
  transform()->eulerAngles(offsetRotation + PlayerAngles());
}

void CameraController::ChangeCamera(const CameraInfo& camInfo, float timeMove) {
  isChangeCam = true;
  Ref<CameraController> self(this);
  Tweens::Rotate(transform(), camInfo.rotate, timeMove).OnComplete([self] {
    if (!self) return;
    self->offsetRotation = self->transform()->eulerAngles() - self->PlayerAngles();
    self->isChangeCam = false;
  });
  if (!cam) return;
  Ref<VirtualCamera> c = cam;
  // The framing tweens die with the virtual camera, not with the rig.
  if (c->cameraDistance() != camInfo.distance)
    Tweens::Value(c->cameraDistance(), camInfo.distance, timeMove, [c](float v) {
      if (c) c->cameraDistance(v);
    }).SetTarget(c.get());
  if (c->screenX() != camInfo.screenX)
    Tweens::Value(c->screenX(), camInfo.screenX, timeMove, [c](float v) {
      if (c) c->screenX(v);
    }).SetTarget(c.get());
  if (c->screenY() != camInfo.screenY)
    Tweens::Value(c->screenY(), camInfo.screenY, timeMove, [c](float v) {
      if (c) c->screenY(v);
    }).SetTarget(c.get());
}

void CameraController::ChangeCamera(StateCamera) {
  if (cameraIf) ChangeCamera(*cameraIf, 0.5f);
}

void CameraController::FollowPlayer(bool follow) {
  isFollow = follow;
  if (cam) cam->enabled(follow);
}

void CameraController::SetField(float field) {
  if (cam) cam->fieldOfView(field);
}

void CameraController::TestSetCamera() {
  CameraInfo normal;
  normal.SetCamNormal();
  if (cam) {
    cam->cameraDistance(normal.distance);
    cam->screenX(normal.screenX);
    cam->screenY(normal.screenY);
  }
  transform()->eulerAngles(normal.rotate);
}

void CameraController::VisitRefs(RefVisitor& v) {
  v(cam);
  v(cameraIf);
  v(player);
}
