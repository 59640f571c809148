// Selectable: the base of the widgets that take presses (Button, Slider,
// InputField). It owns the interactable switch and tints its target graphic
// for the normal, pressed and disabled states.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

/// Tint multipliers of a Selectable's target graphic.
struct ColorBlock {
  Vec4 normal{1.0f};
  Vec4 pressed{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable() const { return interactable_; }
  void interactable(bool on);
  /// The graphic tinted by state; defaults to a graphic on the same object.
  Graphic* targetGraphic() const;
  void targetGraphic(Graphic* g);
  const ColorBlock& colors() const { return colors_; }
  void colors(const ColorBlock& c);

  /// The own switch and every CanvasGroup above allow interaction.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void VisitRefs(RefVisitor& v) override;

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;
  void RefreshTint();

 private:
  bool interactable_ = true;
  Ref<Graphic> target_;
  ColorBlock colors_;
  bool pressed_ = false;
};

}  // namespace engine
