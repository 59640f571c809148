#include "world/CameraController.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "racers/PlayerController.h"

using namespace engine;

Vec3 CameraController::PlayerAngles() const { return player ? player->transform()->eulerAngles() : Vec3(0.0f); }

void CameraController::Start() {
  isChangeCam = false;
  isFollow = true;
  player = PlayerController::Instance;
  offsetRotation = transform()->eulerAngles() - PlayerAngles();
  racerHeight_ = 0.0f;
  if (player) racerHeight_ = RenderedBounds(player->gameObject(), true).size().y;
}

void CameraController::LateUpdate() {
  if (cam && racerHeight_ > 0.0f) cam->fieldOfView(CameraInfo::LensFor(racerHeight_, cam->cameraDistance()));
  if (shakeLeft_ <= 0.0f) return;
  Camera* shown = Camera::main();
  if (!shown || isFollow) {
    shakeLeft_ = 0.0f;
    return;
  }
  shakeLeft_ = std::max(0.0f, shakeLeft_ - Time::deltaTime());
  // Two sines off each other's beat, fading to nothing: no draw from the
  // game's random source, so a race replays the same with or without a view.
  const float t = kShakeSeconds - shakeLeft_;
  const float fade = shakeLeft_ / kShakeSeconds;
  const Vec3 offset(std::sin(t * 55.0f), std::sin(t * 41.0f + 1.3f), 0.0f);
  Transform* view = shown->transform();
  view->position(shakeBase_ + view->rotation() * offset * (kShakeMetres * fade));
}

void CameraController::Shake() {
  Camera* shown = Camera::main();
  if (!shown) return;
  if (shakeLeft_ <= 0.0f) shakeBase_ = shown->transform()->position();
  shakeLeft_ = kShakeSeconds;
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
