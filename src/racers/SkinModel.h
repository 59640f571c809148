// The root of a racer's model (a skin: a body or a whole character). It
// links the model's trigger relay and the hat mount on the head, and knows
// which renderers wear the skin's material, so dressing a model is two
// calls: SetMaterial and SetHat. Models and hats come from the pool.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "racers/CharacterCollider.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

class SkinModel : public engine::Component {
 public:
  engine::Ref<CharacterCollider> col;
  engine::Ref<engine::Transform> tranHat;
  engine::Ref<engine::Transform> posAnim;
  /// The renderers that wear the skin's material (the body's own surfaces);
  /// set on the template.
  std::vector<engine::Ref<engine::MeshRenderer>> bodyRenderers;

  /// Every body renderer takes `mat`; none leaves the model as it is.
  void SetMaterial(const std::shared_ptr<engine::Material>& mat);
  /// The catalogue's material of that name (RacerLook::SkinMaterial); an
  /// unknown name is logged and the model keeps its material.
  void SetMaterial(const std::string& materialName);

  /// Empties the hat mount (back to the pool), then mounts a pooled copy of
  /// `hat` when there is one and the hat rule allows it (no skin that takes
  /// no hat in use, GameManager::CheckCanUseHat).
  void SetHat(engine::GameObject* hat);
  /// As above with the rule decided by the caller (the shop preview hides the
  /// hat of the skin it shows, whatever the player wears).
  void SetHat(engine::GameObject* hat, bool allowed);
  /// The hat template of that name (`Hat.deco`); an unknown name leaves the head bare.
  void SetHat(const std::string& deco);

  /// The mounted hat, if any.
  engine::GameObject* CurrentHat() const;

  void VisitRefs(engine::RefVisitor& v) override {
    v(col);
    v(tranHat);
    v(posAnim);
    for (auto& r : bodyRenderers) v(r);
  }
};
