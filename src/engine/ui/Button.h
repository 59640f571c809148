// Button: raises onClick when pressed and released over itself while
// interactable. Code-added click listeners can be removed again (by handle,
// or all at once); listeners bound when the button was built stay.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Button() = default;
  Button(const Button&) = default;

  UiEvent<> onClick;

  /// Clicks from code, as a tap would (nothing happens if not interactable).
  void Press();
  /// One process-wide function told of every click before the button's own
  /// listeners run (the game's click sound); null for none.
  static void SetClickListener(void (*listener)()) { clickListener_ = listener; }

  void OnPointerClick(PointerEventData& e) override;
  void VisitRefs(RefVisitor& v) override;

 private:
  static inline void (*clickListener_)() = nullptr;
};

}  // namespace engine
