// Skybox: the sky of the camera it sits on, taking precedence over
// RenderSettings::skybox() (themes swap this material per level).
#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace engine {

class Material;

class Skybox : public Component {
 public:
  Skybox() = default;
  Skybox(const Skybox&) = default;

  /// A material of kind Sky; none falls back to the render settings.
  const std::shared_ptr<Material>& material() const { return material_; }
  void material(std::shared_ptr<Material> m) { material_ = std::move(m); }

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace engine
