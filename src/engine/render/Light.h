// Light: the scene's directional light. It shines along its transform's
// forward (+z); the renderer uses the first enabled light and, without one,
// lights the scene by the ambient colour alone.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Light : public Component {
 public:
  Light() = default;
  Light(const Light&) = default;

  const Vec4& color() const { return color_; }
  void color(const Vec4& c) { color_ = c; }
  /// Multiplies the colour; 1 lights a surface facing the light at full colour.
  float intensity() const { return intensity_; }
  void intensity(float i) { intensity_ = i; }
  /// World direction the light travels (its forward).
  Vec3 direction() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  Vec4 color_{1.0f, 0.97f, 0.92f, 1.0f};
  float intensity_ = 0.75f;
};

}  // namespace engine
