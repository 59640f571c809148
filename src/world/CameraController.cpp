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

// The closures below capture plain pointers so that they fit std::function's
// small buffer (a Ref does not: it holds a shared liveness block) and a
// camera trigger allocates nothing. They stay safe because a tween's
// callbacks never run once its target is destroyed.
void CameraController::ChangeCamera(const CameraInfo& camInfo, float timeMove) {
  isChangeCam = true;
  Transform* rig = transform();
  // The rotation belongs to the rig's transform; the controller itself is
  // looked up when it ends, in case it was removed from the rig meanwhile.
  Tweens::Rotate(rig, camInfo.rotate, timeMove).OnComplete([rig] {
    CameraController* self = rig->gameObject()->GetComponent<CameraController>();
    if (!self) return;
    self->offsetRotation = self->transform()->eulerAngles() - self->PlayerAngles();
    self->isChangeCam = false;
  });
  if (!cam) return;
  VirtualCamera* c = cam.get();
  // The framing tweens die with the virtual camera, not with the rig.
  if (c->cameraDistance() != camInfo.distance)
    Tweens::Value(c->cameraDistance(), camInfo.distance, timeMove, [c](float v) { c->cameraDistance(v); }).SetTarget(c);
  if (c->screenX() != camInfo.screenX)
    Tweens::Value(c->screenX(), camInfo.screenX, timeMove, [c](float v) { c->screenX(v); }).SetTarget(c);
  if (c->screenY() != camInfo.screenY)
    Tweens::Value(c->screenY(), camInfo.screenY, timeMove, [c](float v) { c->screenY(v); }).SetTarget(c);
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
