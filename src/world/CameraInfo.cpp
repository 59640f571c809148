/*
 * Fills in a camera preset's angles and framing from one of three sources: a preset kind added to
 * the object's own angles, a level record copied as it stands, or fixed normal values.
 */
#include "world/CameraInfo.h"

#include "engine/core/Transform.h"

using engine::Vec3;

void CameraInfo::SetCamera() {
  Vec3 offset;
  float dist;
  switch (stateCamera) {
    case StateCamera::normal: offset = Vec3(23.5f, 0, 0), dist = 33; break;
    case StateCamera::rightUp: offset = Vec3(23.5f, -25, 0), dist = 50; break;
    case StateCamera::rightUpStraight: offset = Vec3(23.5f, -60, 0), dist = 40; break;
    case StateCamera::Win: offset = Vec3(15, 180, 0), dist = 20; break;
    case StateCamera::right: offset = Vec3(0, -90, 0), dist = 50; break;
    case StateCamera::rightUpFar: offset = Vec3(23.5f, -25, 0), dist = 70; break;
    case StateCamera::leftUp: offset = Vec3(30, 33.4f, 0), dist = 40; break;
    default: return;  // hand-set presets keep their values
  }
  // The object must already be turned to its final angles, as the offset is added to them as they
  // are now: Win on an object at (0, 90, 0) gives (15, 270, 0).
  rotate = transform()->eulerAngles() + offset;
  distance = dist;
  screenX = 0.5f;
  screenY = 0.6f;
}

void CameraInfo::SetCamera(const CameraState& state) {
  transform()->position(state.position);
  transform()->eulerAngles(state.rotation);
  transform()->localScale(state.scale);
  rotate = state.rotate;
  distance = state.distance;
  screenX = state.screenX;
  screenY = state.screenY;
}

void CameraInfo::SetCamNormal() {
  rotate = Vec3(10, 0, 0);
  distance = 50;
  screenX = 0.5f;
  screenY = 0.6f;
}
