// On every decoration template: which template it is and, for decorations
// that come in several colours, the materials one copy draws from when it
// is laid. `radius` is the footprint the theme manager keeps off the course.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class DecoId : public engine::Component {
 public:
  int id = 0;  // the template's identity; not read by the game
  bool isRandomMaterial = false;
  std::vector<std::shared_ptr<engine::Material>> materials;
  /// Found on the same object when not linked.
  engine::Ref<engine::MeshRenderer> mesh;
  /// Ground footprint at scale 1, world units (0: it never stands in the way).
  float radius = 0.0f;

  /// A copy with isRandomMaterial draws one of `materials` for its mesh.
  void Init();

  void VisitRefs(engine::RefVisitor& v) override { v(mesh); }
};
