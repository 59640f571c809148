// Templates: object trees built by code, registered by name, kept outside
// every scene (so nothing in them runs) and copied with Instantiate.
// Builders are registered once per program; the built trees belong to the
// running engine and are made again after a Runtime reset.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace engine {

using TemplateBuilder = std::function<std::unique_ptr<GameObject>()>;

class Templates {
 public:
  /// Registers (or replaces) the builder of a template.
  static void Register(const std::string& name, TemplateBuilder builder);
  /// Adds a ready-made template tree (replacing one of the same name).
  static GameObject* Add(const std::string& name, std::unique_ptr<GameObject> root);
  /// The template, built on first request; null (no message) if unknown.
  static GameObject* Find(const std::string& name);
  static bool Has(const std::string& name);
};

}  // namespace engine
