// An obstacle that turns see-through when the player's fade probe touches
// it (so the racer stays visible behind it) and keeps that look until the
// level builder gives every listed obstacle its own look back.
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
  /// Authoring aid: the renderer's current materials become the obstacle's own.
  void SetMaterialRoot() {
    if (mesh) startMaterial = mesh->materials();
  }
  void OnTriggerEnter(engine::Collider* other) override;
  void VisitRefs(engine::RefVisitor& v) override { v(mesh); }
};
