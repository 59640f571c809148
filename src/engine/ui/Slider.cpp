/*
 * Turns presses, drags and property writes into one clamped value and mirrors it onto the fill and
 * handle rects. A pointer position goes through UpdateDrag to a 0..1 fraction, then through
 * normalizedValue and value to Set. Changes of the limits or of rounding end in Set as well. Set
 * stores the value and moves the visuals before it raises onValueChanged, so listeners already see
 * the new state.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamped(float v) const {
  // The limits may come in either order: with min 10 and max 0 the value is still held to 0..10.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (whole_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  const float nv = Clamped(v);
  const bool changed = nv != value_;
  value_ = nv;
  // Runs even when the value stays the same, since a new limit moves the handle: with min 0, value
  // 5 goes from 0.5 to 0.25 when the maximum rises from 10 to 20.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::minValue(float v) {
  min_ = v;
  Set(value_, true);
}
void Slider::maxValue(float v) {
  max_ = v;
  Set(value_, true);
}
void Slider::wholeNumbers(bool on) {
  whole_ = on;
  Set(value_, true);
}
void Slider::direction(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
RectTransform* Slider::fillRect() const { return fill_.get(); }
RectTransform* Slider::handleRect() const { return handle_.get(); }

void Slider::fillRect(RectTransform* r) {
  fill_ = r;
  UpdateVisuals();
}
void Slider::handleRect(RectTransform* r) {
  handle_ = r;
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero, so an empty range counts as the start.
  if (std::abs(max_ - min_) < 1e-9f) return 0.0f;
  return Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::normalizedValue(float t) { value(Lerp(min_, max_, Clamp01(t))); }

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (RectTransform* f = fill_.get()) {
    Image* img = f->gameObject()->GetComponent<Image>();
    if (img && img->type() == Image::Type::Filled) {
      img->fillAmount(n);
    } else {
      // At n = 0.25 the fill spans 0..0.25 of the axis, or 0.75..1 when reversed; the other axis
      // stays stretched over the parent.
      Vec2 mn(0.0f), mx(1.0f);
      if (reversed)
        mn[axis] = 1.0f - n;
      else
        mx[axis] = n;
      f->SetAnchors(mn, mx);
    }
  }
  if (RectTransform* h = handle_.get()) {
    Vec2 mn = h->anchorMin(), mx = h->anchorMax();
    mn[axis] = mx[axis] = reversed ? 1.0f - n : n;
    h->SetAnchors(mn, mx);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  // The track is the rect the handle (or the fill) slides in.
  RectTransform* area = nullptr;
  if (RectTransform* h = handle_.get()) area = h->parentRectTransform();
  if (!area)
    if (RectTransform* f = fill_.get()) area = f->parentRectTransform();
  if (!area) area = gameObject()->GetComponent<RectTransform>();
  if (!area) return;
  const Rect r = area->rect();
  const Vec2 local = area->CanvasToLocal(e.position);
  const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  const float len = vertical ? r.height : r.width;
  if (len <= 0.0f) return;
  // Measured from the rect's own edge: in a rect 100 wide starting at x = -50, local x = -25 gives
  // 0.25.
  float t = vertical ? (local.y - r.y) / len : (local.x - r.x) / len;
  t = Clamp01(t);
  normalizedValue(reversed ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Assigned directly instead of through Set, so enabling raises no event.
  value_ = Clamped(value_);
  UpdateVisuals();
}

void Slider::VisitRefs(RefVisitor& v) {
  Selectable::VisitRefs(v);
  v(fill_);
  v(handle_);
  onValueChanged.VisitRefs(v);
}

}  // namespace engine
