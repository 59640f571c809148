// Slider: a value between min and max set by pressing or dragging along its
// track (volume settings). The fill rect and the handle rect follow the
// value through their anchors (or the fill amount of a filled image).
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Slider() = default;
  Slider(const Slider&) = default;

  /// Raised with the new value whenever it changes, except through SetValueWithoutNotify.
  UiEvent<float> onValueChanged;

  float minValue() const { return min_; }
  void minValue(float v);
  float maxValue() const { return max_; }
  void maxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void wholeNumbers(bool on);
  float value() const { return value_; }
  void value(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  /// The value as 0..1 between min and max.
  float normalizedValue() const;
  void normalizedValue(float t);
  Direction direction() const { return direction_; }
  void direction(Direction d);

  RectTransform* fillRect() const;
  void fillRect(RectTransform* r);
  RectTransform* handleRect() const;
  void handleRect(RectTransform* r);

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(PointerEventData& e) override;
  void OnEnable() override;
  void VisitRefs(RefVisitor& v) override;

  /// Places the fill and the handle for the current value.
  void UpdateVisuals();

 private:
  void Set(float v, bool notify);
  float Clamped(float v) const;
  void UpdateDrag(const PointerEventData& e);

  float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
  bool whole_ = false;
  Direction direction_ = Direction::LeftToRight;
  Ref<RectTransform> fill_;
  Ref<RectTransform> handle_;
};

}  // namespace engine
