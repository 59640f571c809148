// PointerReceiver: a component that takes the raw pointer events of its
// object's raycast target (usually a RaycastZone or an image) and raises
// them as events: the full-screen touch surface of a race is one.
//
// Each On... method is virtual: a game component derived from it can act on
// the event and call the base method to pass it on to the listeners.
//
// A receiver flagged as the run surface also takes Space and the gamepad's
// south button as a finger, and all its fingers and keys together count as
// one pointer (see EventSystem).
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class PointerReceiver : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
 public:
  PointerReceiver() = default;
  PointerReceiver(const PointerReceiver&) = default;

  UiEvent<const PointerEventData&> onPointerDown;
  UiEvent<const PointerEventData&> onPointerUp;
  UiEvent<const PointerEventData&> onPointerClick;
  UiEvent<const PointerEventData&> onBeginDrag;
  UiEvent<const PointerEventData&> onDrag;
  UiEvent<const PointerEventData&> onEndDrag;

  bool runSurface() const { return runSurface_; }
  void runSurface(bool on) { runSurface_ = on; }
  /// A press reached this receiver and its release has not yet.
  bool held() const { return held_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
  void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }

  void OnEnable() override;
  void OnDisable() override;
  void VisitRefs(RefVisitor& v) override;

 private:
  bool runSurface_ = false;
  bool held_ = false;
};

}  // namespace engine
