// An obstacle that can be shown see-through. The level builder gives every
// listed one its own look back; the touch that fades it comes with the
// trigger props.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/MeshRenderer.h"

class FadeObstacle : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> mesh;
  std::vector<std::shared_ptr<engine::Material>> startMaterial;
  std::vector<std::shared_ptr<engine::Material>> fadeMaterial;

  void Start() override { SetRootMaterial(); }
  /// The renderer takes the obstacle's own materials again.
  void SetRootMaterial() {
    if (mesh) mesh->materials(startMaterial);
  }
  void VisitRefs(engine::RefVisitor& v) override { v(mesh); }
};
