// CanvasGroup: fades, disables or makes click-through a whole subtree at once
// (a screen fading in, a panel that must not take taps while it animates).
#pragma once

#include "engine/core/Component.h"

namespace engine {

class GameObject;

class CanvasGroup final : public Component {
 public:
  CanvasGroup() = default;
  CanvasGroup(const CanvasGroup&) = default;

  /// Multiplies the alpha of every graphic below, 0 to 1.
  float alpha() const { return alpha_; }
  void alpha(float a) { alpha_ = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a); }
  /// False makes every Selectable below non-interactable.
  bool interactable() const { return interactable_; }
  void interactable(bool on) { interactable_ = on; }
  /// False lets pointers pass through every graphic below.
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void blocksRaycasts(bool on) { blocksRaycasts_ = on; }
  /// Stops the groups above from affecting this subtree.
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void ignoreParentGroups(bool on) { ignoreParentGroups_ = on; }

  /// Whether the enabled groups on `go` and above allow interaction.
  static bool AllowsInteraction(const GameObject* go);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
