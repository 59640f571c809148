#include "engine/ui/PointerReceiver.h"

#include "engine/ui/EventSystem.h"

namespace engine {

void PointerReceiver::OnPointerDown(PointerEventData& e) {
  held_ = true;
  onPointerDown.Invoke(e);
}

void PointerReceiver::OnPointerUp(PointerEventData& e) {
  held_ = false;
  onPointerUp.Invoke(e);
}

void PointerReceiver::OnEnable() { EventSystem::Instance().Register(this); }

void PointerReceiver::OnDisable() {
  // A receiver switched off mid-press starts fresh next time; no release is
  // sent, as nothing was released.
  held_ = false;
  if (auto* es = Runtime::TryGetSystem<EventSystem>()) es->Unregister(this);
}

void PointerReceiver::VisitRefs(RefVisitor& v) {
  Component::VisitRefs(v);
  onPointerDown.VisitRefs(v);
  onPointerUp.VisitRefs(v);
  onPointerClick.VisitRefs(v);
  onBeginDrag.VisitRefs(v);
  onDrag.VisitRefs(v);
  onEndDrag.VisitRefs(v);
}

}  // namespace engine
