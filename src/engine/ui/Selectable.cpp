/*
 * Decides whether a widget may be pressed and keeps its graphic's tint in step with that. State
 * changes set a flag and call RefreshTint, which works out the tint afresh from the current state,
 * and Update repeats this because canvas groups give no notice. Button adds the click, which
 * passes the same interaction check before its listeners run.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::interactable(bool on) {
  interactable_ = on;
  if (!on) pressed_ = false;
  RefreshTint();
}

Graphic* Selectable::targetGraphic() const { return target_.get(); }

void Selectable::targetGraphic(Graphic* g) {
  // The old graphic goes back to white, or it would keep the last state's tint.
  if (Graphic* old = target_.get(); old && old != g) old->tint(Vec4(1.0f));
  target_ = g;
  RefreshTint();
}

void Selectable::colors(const ColorBlock& c) {
  colors_ = c;
  RefreshTint();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

void Selectable::RefreshTint() {
  Graphic* g = target_.get();
  if (!g) return;
  const Vec4 t = !IsInteractable() ? colors_.disabled : (pressed_ ? colors_.pressed : colors_.normal);
  // Update comes here each frame, so an unchanged tint is not written again.
  if (g->tint() != t) g->tint(t);
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  RefreshTint();
}

void Selectable::Awake() {
  if (target_.IsNone()) target_ = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() { RefreshTint(); }

void Selectable::OnDisable() {
  pressed_ = false;
  RefreshTint();
}

// Canvas groups above can change without telling us.
void Selectable::Update() { RefreshTint(); }

void Selectable::VisitRefs(RefVisitor& v) {
  Component::VisitRefs(v);
  v(target_);
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (clickListener_) clickListener_();
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::VisitRefs(RefVisitor& v) {
  Selectable::VisitRefs(v);
  onClick.VisitRefs(v);
}

}  // namespace engine
