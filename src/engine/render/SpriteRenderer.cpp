/*
 * Keeps the sprite registered with the Renderer system while enabled; disabling tolerates that
 * system being absent.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/Renderer.h"

namespace engine {

void SpriteRenderer::OnEnable() { Runtime::GetSystem<Renderer>().Add(this); }

void SpriteRenderer::OnDisable() {
  if (auto* r = Runtime::TryGetSystem<Renderer>()) r->Remove(this);
}

}  // namespace engine
