// Vector aliases over GLM and the engine's one Euler-angle convention.
//
// Left-handed world: +x right, +y up, +z forward. Euler angles are degrees,
// applied Z first, then X, then Y (q = Ry * Rx * Rz). Read-back gives each
// angle in [0, 360). Euler() and EulerOf() are the only conversions.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

/// Rotation from Euler degrees (Z, then X, then Y).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

/// Euler degrees of a rotation, each in [0, 360). At the poles (x = +-90)
/// z reads back as 0 and y carries the whole turn.
Vec3 EulerOf(const Quat& q);

/// Wraps an angle in degrees into [0, 360).
float WrapAngle(float degrees);

/// Shortest signed difference b - a in degrees, in (-180, 180].
float DeltaAngle(float a, float b);

inline Vec3 Forward() { return {0.0f, 0.0f, 1.0f}; }
inline Vec3 Right() { return {1.0f, 0.0f, 0.0f}; }
inline Vec3 Up() { return {0.0f, 1.0f, 0.0f}; }

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine
