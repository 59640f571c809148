// ScrollRect: drags its content rect inside a viewport (a shop's item grid,
// the more-games list), with an elastic or hard stop at the ends and
// optional inertia after release. Motion runs on real time so it works in a
// paused game. Put a RectMask2D on the viewport to clip what scrolls out.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  ScrollRect() = default;
  ScrollRect(const ScrollRect&) = default;

  /// Raised with normalizedPosition() when the content moves.
  UiEvent<Vec2> onValueChanged;

  RectTransform* content() const;
  void content(RectTransform* r);
  /// The visible area; the scroll rect's own rect when unset.
  RectTransform* viewport() const;
  void viewport(RectTransform* r);
  bool horizontal() const { return horizontal_; }
  void horizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void vertical(bool on) { vertical_ = on; }
  MovementType movementType() const { return movement_; }
  void movementType(MovementType m) { movement_ = m; }
  /// Seconds the content takes to spring back after an elastic overshoot.
  float elasticity() const { return elasticity_; }
  void elasticity(float s) { elasticity_ = s; }
  bool inertia() const { return inertia_; }
  void inertia(bool on) { inertia_ = on; }
  /// Fraction of speed kept after one second.
  float decelerationRate() const { return deceleration_; }
  void decelerationRate(float r) { deceleration_ = r; }
  /// Canvas units per second.
  Vec2 velocity() const { return velocity_; }
  void velocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vec2(0.0f); }
  /// Canvas units one mouse-wheel notch moves the content, while the pointer
  /// is over the viewport (vertical lists; a horizontal-only one scrolls sideways).
  float scrollSensitivity() const { return scrollSensitivity_; }
  void scrollSensitivity(float units) { scrollSensitivity_ = units; }

  /// 0 at the left / bottom end, 1 at the right / top end.
  Vec2 normalizedPosition();
  void normalizedPosition(Vec2 p);
  float horizontalNormalizedPosition();
  void horizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
  float verticalNormalizedPosition();
  void verticalNormalizedPosition(float v) { SetNormalized(v, 1); }
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override {
    velocity_ = Vec2(0.0f);
    (void)e;
  }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnDisable() override;
  void LateUpdate() override;
  void VisitRefs(RefVisitor& v) override;

 private:
  void UpdateBounds();
  /// The frame's wheel notches, when the pointer is over the viewport.
  void Wheel();
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentPosition(Vec2 p);
  void SetNormalized(float v, int axis);
  float Normalized(int axis);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = false;
  bool vertical_ = true;
  MovementType movement_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float deceleration_ = 0.135f;
  float scrollSensitivity_ = 120.0f;

  Vec2 velocity_{0.0f};
  bool dragging_ = false;
  Vec2 pointerStart_{0.0f};
  Vec2 contentStart_{0.0f};
  Rect viewBounds_, contentBounds_;
  Rect prevView_, prevContent_;
  Vec2 prevPosition_{0.0f};
  bool hasPrev_ = false;
};

}  // namespace engine
