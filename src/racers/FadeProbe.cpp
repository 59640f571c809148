/*
 * Lays the box along the line from the racer's aim point to the main camera, leaving nearGap free
 * at the racer's end, and switches it off when too little line is left.
 */
#include "racers/FadeProbe.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

using namespace engine;

void FadeProbe::LateUpdate() {
  if (Camera* cam = Camera::main()) Span(cam->transform()->position());
}

void FadeProbe::Span(const Vec3& eye) {
  Transform* racer = transform()->parent();
  BoxCollider* box = cache_.box.get();
  if (!box) {
    box = gameObject()->GetComponent<BoxCollider>();
    cache_.box = box;
  }
  if (!racer || !box) return;
  const Vec3 aim = racer->position() + Up() * aimHeight;
  const Vec3 line = eye - aim;
  const float length = glm::length(line);
  const float span = length - nearGap;
  // A camera right at the racer leaves nothing between them to fade.
  if (span <= 0.1f) {
    box->enabled(false);
    return;
  }
  const Vec3 dir = line / length;
  // The midpoint of what remains after the gap: with a length of 10 and nearGap 1.5 the span is
  // 8.5, so the centre sits 5.75 from the aim point.
  transform()->position(aim + dir * (nearGap + span * 0.5f));
  // Up would be nearly parallel to a steep line and give LookAt no usable roll.
  transform()->LookAt(eye, std::abs(dir.y) > 0.99f ? Forward() : Up());
  if (std::abs(box->size().z - span) > kResizeStep) box->size(Vec3(thickness, thickness, span));
  if (!box->enabled()) box->enabled(true);
}
