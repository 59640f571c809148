// On road templates with meshes of their own beside the road surface: at its
// first frame the mesh takes the current theme's road materials.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class MeshRenderer;
}

class ChangerThemeRoad : public engine::Component {
 public:
  /// Found on the same object when not linked.
  engine::Ref<engine::MeshRenderer> mesh;

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override { v(mesh); }
};
