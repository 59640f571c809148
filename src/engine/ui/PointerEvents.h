// Pointer events of the UI and the handler interfaces a component implements
// to receive them. The EventSystem looks for a handler on the object under
// the pointer and then up its parents, so a label inside a button passes
// the press to the button.
//
// Order for one pointer: PointerDown on press; once the pointer has moved
// past the drag threshold, BeginDrag then Drag on every move (a press target
// other than the drag target gets PointerUp then and will not click);
// PointerUp on release (always to the press target, wherever the pointer
// is), then PointerClick if released over the same click handler, then
// EndDrag if a drag was going on.
#pragma once

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
  /// 0 mouse, 1.. touches; negative for keys acting as the run surface's pointer.
  int pointerId = 0;
  /// Canvas units (origin bottom left of the canvas, y up).
  Vec2 position{0.0f};
  Vec2 pressPosition{0.0f};
  /// Movement since the previous event of this pointer, canvas units.
  Vec2 delta{0.0f};
  /// Window pixels as the backend reported them.
  Vec2 screenPosition{0.0f};
  bool dragging = false;
  /// A drag handler may clear it in InitializePotentialDrag to get drags at once (sliders).
  bool useDragThreshold = true;
  /// The key (Space, gamepad south) stands in for a pointer.
  bool fromKey = false;
  /// What the pointer was over when this event was raised.
  Ref<GameObject> hovered;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace engine
