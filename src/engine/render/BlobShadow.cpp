#include "engine/render/BlobShadow.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace engine {

BlobShadow::Placement BlobShadow::Place() const {
  Placement p;
  const Vec3 at = transform()->position();
  float ground = groundHeight_;
  if (probe_ && !probe_(at, ground)) return p;
  const float height = at.y - ground;
  // Slightly below the ground still counts as standing on it (feet sink a
  // little into slopes); clearly below it there is nothing to shade.
  if (height < -0.25f || height >= fadeHeight_ || fadeHeight_ <= 0.0f) return p;
  const float t = Clamp01(height / fadeHeight_);
  p.visible = true;
  p.center = Vec3(at.x, ground, at.z);
  p.radius = radius_ * (1.0f - 0.4f * t);
  p.alpha = Clamp01(opacity_) * (1.0f - t);
  return p;
}

void BlobShadow::OnEnable() { Runtime::GetSystem<Renderer>().Add(this); }

void BlobShadow::OnDisable() {
  if (auto* r = Runtime::TryGetSystem<Renderer>()) r->Remove(this);
}

}  // namespace engine
