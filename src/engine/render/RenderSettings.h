// Scene-wide look: ambient light, fog and the sky. The values live in the
// Renderer system, so Runtime::Reset() returns them to their defaults.
//
// Fog is exponential squared past a clear zone: a surface d metres from the
// camera keeps exp(-(density * max(d - start, 0))^2) of its own colour and
// takes the rest from the fog colour. The sky is not fogged; themes match its
// horizon to the fog colour.
//
// Shadows: the main light casts a shadow map over the stretch of world in
// front of the camera; every opaque surface casts, lit surfaces and water
// receive. The strength is how much of the light a shadow takes away.
#pragma once

#include <memory>

#include "engine/math/Math.h"

namespace engine {

class Material;

class RenderSettings {
 public:
  /// Light every lit surface receives from all around (default a soft grey).
  static Vec4 ambientLight();
  static void ambientLight(const Vec4& c);
  /// Fog on or off (default off).
  static bool fog();
  static void fog(bool on);
  /// Default white.
  static Vec4 fogColor();
  static void fogColor(const Vec4& c);
  /// Per metre (default 0.005).
  static float fogDensity();
  static void fogDensity(float d);
  /// Metres from the camera before fog starts (default 0).
  static float fogStart();
  static void fogStart(float metres);
  /// Shadow map on or off (default on; it needs a light).
  static bool shadows();
  static void shadows(bool on);
  /// 0..1 (default 0.5).
  static float shadowStrength();
  static void shadowStrength(float s);
  /// The sky drawn behind everything: a material of kind Sky, or none (the
  /// camera's background colour). A Skybox component on the main camera wins.
  static std::shared_ptr<Material> skybox();
  static void skybox(std::shared_ptr<Material> m);
};

}  // namespace engine
