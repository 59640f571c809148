/*
 * Registers the light with the renderer while it is enabled; disabling does nothing when no
 * renderer system exists any more.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace engine {

Vec3 Light::direction() const { return transform()->forward(); }

void Light::OnEnable() { Runtime::GetSystem<Renderer>().Add(this); }

void Light::OnDisable() {
  if (auto* r = Runtime::TryGetSystem<Renderer>()) r->Remove(this);
}

}  // namespace engine
