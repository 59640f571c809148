/*
 * Moves a content rect inside a viewport from drags, the mouse wheel, inertia and a spring at the
 * ends. Pointer events set the position directly while a finger is down; LateUpdate handles the
 * wheel, the glide and the spring-back, measures the drag speed that a release will glide with,
 * and raises onValueChanged. Both bounds are cached in the viewport's local units. CalculateOffset
 * reads that cache, so UpdateBounds has to run before it and again after the content moves.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Turns an overshoot into a smaller one with the same sign that approaches viewSize but does not
// reach it. An overshoot of 100 in a view of 1000 gives about 52.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  return (1.0f - 1.0f / (std::abs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0.0f ? -1.0f : 1.0f);
}

// Critically damped spring towards a target (the usual smooth-damp).
float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * e;
  float out = target + (change + temp) * e;
  // If the step passed the target, it lands exactly on it with no speed left, so the spring cannot
  // swing back and forth.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    vel = dt > 0.0f ? (out - target) / dt : 0.0f;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::content() const { return content_.get(); }
void ScrollRect::content(RectTransform* r) { content_ = r; }
void ScrollRect::viewport(RectTransform* r) { viewport_ = r; }

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewport();
  RectTransform* content = content_.get();
  if (!view) return;
  viewBounds_ = view->rect();
  if (!content) {
    contentBounds_ = viewBounds_;
    return;
  }
  // The corners go through canvas space, so the content's scale and rotation count and it need not
  // be a direct child of the viewport. The box around them becomes the bounds.
  Vec2 corners[4];
  content->GetCanvasCorners(corners);
  Vec2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
  for (auto& c : corners) {
    const Vec2 l = view->CanvasToLocal(c);
    mn = glm::min(mn, l);
    mx = glm::max(mx, l);
  }
  // Content smaller than the view behaves as if it filled the view, placed by its pivot.
  Vec2 size = mx - mn, pos = (mn + mx) * 0.5f;
  // Take a view from -500 to 500 and content 400 high at its top, with pivot 1 and centre 300. The
  // excess is 600, so the centre moves down by 300 to 0 and the size becomes 1000: the bounds
  // match the view and no correction is due.
  const Vec2 excess = viewBounds_.size() - size;
  const Vec2 pivot = content->pivot();
  for (int i = 0; i < 2; ++i) {
    if (excess[i] > 0.0f) {
      pos[i] -= excess[i] * (pivot[i] - 0.5f);
      size[i] = viewBounds_.size()[i];
    }
  }
  contentBounds_ = Rect(pos.x - size.x * 0.5f, pos.y - size.y * 0.5f, size.x, size.y);
}

// Gives the correction that would close the gap at an end if the content first moved by delta.
// With the view's top at 500 and the content's top landing at 450, offset.y is 50. Locked axes and
// unrestricted movement give zero.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset(0.0f);
  if (movement_ == MovementType::Unrestricted) return offset;
  const Vec2 mn = contentBounds_.min() + delta, mx = contentBounds_.max() + delta;
  if (horizontal_) {
    if (mn.x > viewBounds_.xMin())
      offset.x = viewBounds_.xMin() - mn.x;
    else if (mx.x < viewBounds_.xMax())
      offset.x = viewBounds_.xMax() - mx.x;
  }
  if (vertical_) {
    if (mx.y < viewBounds_.yMax())
      offset.y = viewBounds_.yMax() - mx.y;
    else if (mn.y > viewBounds_.yMin())
      offset.y = viewBounds_.yMin() - mn.y;
  }
  return offset;
}

// A locked axis keeps its present value whatever p says. The bounds are refreshed after a move so
// that later steps in the same frame see it.
void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = content_.get();
  if (!c) return;
  Vec2 cur = c->anchoredPosition();
  if (!horizontal_) p.x = cur.x;
  if (!vertical_) p.y = cur.y;
  if (p != cur) {
    c->anchoredPosition(p);
    UpdateBounds();
  }
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* view = viewport();
  if (!view || !content_) return;
  UpdateBounds();
  // From where the finger came down, so the content stays under it.
  pointerStart_ = view->CanvasToLocal(e.pressPosition);
  contentStart_ = content_->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* view = viewport();
  if (!dragging_ || !view || !content_) return;
  UpdateBounds();
  const Vec2 local = view->CanvasToLocal(e.position);
  // Worked out from the start of the drag, not added up from event to event, so errors do not
  // build up and the content returns to the same place when the finger does.
  Vec2 pos = contentStart_ + (local - pointerStart_);
  const Vec2 offset = CalculateOffset(pos - content_->anchoredPosition());
  // The full correction puts the content at its end, then the elastic case gives part of the
  // overshoot back. Pulled 100 past the end of a view 1000 long, it shows about 52.
  pos += offset;
  if (movement_ == MovementType::Elastic) {
    if (offset.x != 0.0f) pos.x -= RubberDelta(offset.x, viewBounds_.width);
    if (offset.y != 0.0f) pos.y -= RubberDelta(offset.y, viewBounds_.height);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

// Ends the drag and the glide, so neither carries on when the component is enabled again.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = Vec2(0.0f);
}

void ScrollRect::Wheel() {
  const float notches = Input::scrollDelta();
  RectTransform* view = viewport();
  if (notches == 0.0f || dragging_ || !view || !content_ || (!vertical_ && !horizontal_)) return;
  if (!view->ContainsCanvasPoint(Canvas::ScreenToCanvas(Input::pointerPosition()))) return;
  // Turning the wheel away brings the content above into view (to the left
  // on a sideways list); it stops at the ends, with no spring.
  const float step = notches * scrollSensitivity_;
  const Vec2 delta = vertical_ ? Vec2(0.0f, -step) : Vec2(step, 0.0f);
  Vec2 pos = content_->anchoredPosition() + delta;
  const Vec2 offset = CalculateOffset(delta);
  // Content that already fits moves not at all; otherwise clamp at its ends.
  pos += offset;
  // Drops any leftover glide, which would otherwise go on moving the content after the notch.
  velocity_ = Vec2(0.0f);
  SetContentPosition(pos);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content_.get();
  if (!c || !viewport()) return;
  UpdateBounds();
  Wheel();
  const float dt = Time::unscaledDeltaTime();
  // Taken after Wheel(), so it reflects the position the wheel left.
  const Vec2 offset = CalculateOffset(Vec2(0.0f));
  if (!dragging_ && dt > 0.0f && (offset != Vec2(0.0f) || velocity_ != Vec2(0.0f))) {
    Vec2 pos = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      // Each axis is handled alone: one can spring back while the other still glides. The spring
      // starts from the glide's speed, so a fling past the end slows and returns without a jump.
      if (movement_ == MovementType::Elastic && offset[axis] != 0.0f) {
        float speed = velocity_[axis];
        pos[axis] = SmoothDamp(pos[axis], pos[axis] + offset[axis], speed, elasticity_, dt);
        if (std::abs(speed) < 1.0f) speed = 0.0f;
        velocity_[axis] = speed;
      } else if (inertia_) {
        // The power of dt makes the slowing independent of frame rate. At the default rate, 1000
        // units per second falls to 135 after one second; below 1 it stops.
        velocity_[axis] *= std::pow(deceleration_, dt);
        if (std::abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
        pos[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0.0f;
      }
    }
    if (movement_ == MovementType::Clamped) pos += CalculateOffset(pos - c->anchoredPosition());
    SetContentPosition(pos);
  }
  // Blends the measured speed in by about 16% in a 16 ms frame, which evens out jitter and lets
  // the speed fade while the finger rests. It must come before prevPosition_ is updated below.
  if (dragging_ && inertia_ && dt > 0.0f) {
    const Vec2 v = (c->anchoredPosition() - prevPosition_) / dt;
    velocity_ = glm::mix(velocity_, v, std::min(1.0f, dt * 10.0f));
  }
  const Vec2 now = c->anchoredPosition();
  if (!hasPrev_ || !(viewBounds_ == prevView_) || !(contentBounds_ == prevContent_) || now != prevPosition_) {
    // The first pass only records a starting state and raises nothing. After that, a change in the
    // size of the view or content also raises the event.
    const bool first = !hasPrev_;
    prevView_ = viewBounds_;
    prevContent_ = contentBounds_;
    prevPosition_ = now;
    hasPrev_ = true;
    if (!first) onValueChanged.Invoke(normalizedPosition());
  }
}

float ScrollRect::Normalized(int axis) {
  UpdateBounds();
  const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  // With nothing hidden there is no range to divide by, so the answer is one end or the other.
  if (hidden <= 0.0f) return viewBounds_.min()[axis] > contentBounds_.min()[axis] ? 1.0f : 0.0f;
  return (viewBounds_.min()[axis] - contentBounds_.min()[axis]) / hidden;
}

float ScrollRect::horizontalNormalizedPosition() { return Normalized(0); }
float ScrollRect::verticalNormalizedPosition() { return Normalized(1); }
Vec2 ScrollRect::normalizedPosition() { return {Normalized(0), Normalized(1)}; }

void ScrollRect::normalizedPosition(Vec2 p) {
  SetNormalized(p.x, 0);
  SetNormalized(p.y, 1);
}

// With 500 units hidden, v = 0.4 puts the content's lower edge 200 below the view's. v is not
// clamped, and the position is set directly, so this also works on an axis locked for dragging.
// Differences up to 0.01 are left alone and keep the current velocity.
void ScrollRect::SetNormalized(float v, int axis) {
  RectTransform* c = content_.get();
  if (!c || !viewport()) return;
  UpdateBounds();
  const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  const float wantMin = viewBounds_.min()[axis] - v * hidden;
  Vec2 ap = c->anchoredPosition();
  const float delta = wantMin - contentBounds_.min()[axis];
  if (std::abs(delta) > 0.01f) {
    ap[axis] += delta;
    c->anchoredPosition(ap);
    velocity_[axis] = 0.0f;
    UpdateBounds();
  }
}

void ScrollRect::VisitRefs(RefVisitor& v) {
  Component::VisitRefs(v);
  v(content_);
  v(viewport_);
  onValueChanged.VisitRefs(v);
}

}  // namespace engine
