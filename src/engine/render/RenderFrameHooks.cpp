#include "engine/render/RenderFrameHooks.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Input.h"
#include "engine/render/Renderer.h"

namespace engine {

void RenderFrameHooks::BeginFrame() {
  Runtime::GetSystem<Renderer>();
  // Every press counts, as the keys arrived (a press and release within one
  // frame still toggles).
  for (const KeyEvent& k : Input::keyEvents())
    if (k.key == Key::F1 && k.down) overlayVisible_ = !overlayVisible_;
}

void RenderFrameHooks::FrameTimed(double realSeconds) { overlay_.Record(realSeconds); }

void RenderFrameHooks::BeforePresent() {
  if (!overlayVisible_) return;
  const Renderer* r = Runtime::TryGetSystem<Renderer>();
  overlay_.Draw(r ? r->stats().drawCalls : 0, r ? r->stats().triangles : 0);
}

}  // namespace engine
