/*
 * Fills in the angles, distance and screen position of a camera framing, and works out the lens
 * that suits a distance. The three setters write the same four fields, so the last call wins. The
 * lens functions keep no state: LensFor measures with ScreenShare, then inverts its formula.
 */
#include "world/CameraInfo.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

using engine::Vec3;

bool CameraInfo::Preset(StateCamera state, CameraPreset& out) {
  switch (state) {
    case StateCamera::normal: out = {Vec3(23.5f, 0, 0), 33}; return true;
    case StateCamera::rightUp: out = {Vec3(23.5f, -25, 0), 50}; return true;
    case StateCamera::rightUpStraight: out = {Vec3(23.5f, -60, 0), 40}; return true;
    case StateCamera::Win: out = {Vec3(15, 180, 0), 20}; return true;
    case StateCamera::right: out = {Vec3(0, -90, 0), 50}; return true;
    case StateCamera::rightUpFar: out = {Vec3(23.5f, -25, 0), 70}; return true;
    case StateCamera::leftUp: out = {Vec3(30, 33.4f, 0), 40}; return true;
    default: return false;
  }
}

float CameraInfo::ScreenShare(float height, float distance, float lens) {
  if (distance <= 0.0f) return 1.0f;
  return height / (2.0f * distance * std::tan(glm::radians(lens) * 0.5f));
}

float CameraInfo::LensFor(float height, float distance) {
  if (height <= 0.0f || distance <= 0.0f) return kFieldOfView;
  const float share = ScreenShare(height, distance);
  if (share >= kMinRacerShare && share <= kMaxRacerShare) return kFieldOfView;
  const float wanted = share > kMaxRacerShare ? kMaxRacerShare : kMinRacerShare;
  // Height 2 at distance 70 has a share of about 0.062, so 0.08 is wanted and the lens narrows to
  // about 20.3 degrees.
  const float lens = glm::degrees(2.0f * std::atan(height / (2.0f * distance * wanted)));
  // The lens limits win over the share: far enough away, the racer still drops below the minimum.
  return std::clamp(lens, kMinLens, kMaxLens);
}

void CameraInfo::SetCamera() {
  CameraPreset p;
  if (!Preset(stateCamera, p)) return;  // hand-set presets keep their values
  // Reads the object's angles now, so turn the object first; later turns do not reach `rotate`.
  rotate = transform()->eulerAngles() + p.offset;
  distance = p.distance;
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
