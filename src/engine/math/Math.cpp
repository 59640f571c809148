#include "engine/math/Math.h"

#include <cmath>

namespace engine {

Quat Euler(const Vec3& d) {
  const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

float WrapAngle(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // fmod of a tiny negative can round up to exactly 360.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

float DeltaAngle(float a, float b) {
  float d = WrapAngle(b - a);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

Vec3 EulerOf(const Quat& qIn) {
  const Mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // GLM is column-major: m[col][row]. With R = Ry*Rx*Rz:
  //   R(1,2) = -sin x, R(0,2) = sin y cos x, R(2,2) = cos y cos x,
  //   R(1,0) = cos x sin z, R(1,1) = cos x cos z.
  const float r12 = m[2][1];
  const float sx = glm::clamp(-r12, -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) > 0.99999f) {
    x = std::asin(sx);
    z = 0.0f;
    // With z = 0: R(0,0) = cos y, R(2,0) = -sin y.
    y = std::atan2(-m[0][2], m[0][0]);
  } else {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  }
  return {WrapAngle(x * kRad2Deg), WrapAngle(y * kRad2Deg), WrapAngle(z * kRad2Deg)};
}

}  // namespace engine
