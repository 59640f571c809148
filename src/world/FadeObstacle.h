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

  void Start() override;
  /// The renderer takes the obstacle's own materials again.
  void SetRootMaterial() { Apply(startMaterial); }
  /// Authoring aid: the renderer's current materials become the obstacle's own.
  void SetMaterialRoot() {
    if (mesh) startMaterial = mesh->materials();
  }
  void OnTriggerEnter(engine::Collider* other) override;
  void VisitRefs(engine::RefVisitor& v) override { v(mesh); }

  /// Touches listed before the level builder's list grows (it is cleared at
  /// every checkpoint; a longer run between two grows it once).
  static constexpr size_t kListedAhead = 64;

 private:
  /// One material is swapped in place (no allocation in the race); a list is copied.
  void Apply(const std::vector<std::shared_ptr<engine::Material>>& list) {
    if (!mesh) return;
    if (list.size() == 1)
      mesh->material(list[0]);
    else
      mesh->materials(list);
  }
};
