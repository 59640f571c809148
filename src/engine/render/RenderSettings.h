// Scene-wide look: ambient light, fog and the sky. The values live in the
// Renderer system, so Runtime::Reset() returns them to their defaults.
//
// Fog is exponential squared: a surface d metres from the camera keeps
// exp(-(density * d)^2) of its own colour and takes the rest from the fog
// colour. The sky is not fogged; themes match its horizon to the fog colour.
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
  /// The sky drawn behind everything: a material of kind Sky, or none (the
  /// camera's background colour). A Skybox component on the main camera wins.
  static std::shared_ptr<Material> skybox();
  static void skybox(std::shared_ptr<Material> m);
};

}  // namespace engine
