/*
 * Swaps in one randomly indexed material; without the flag, a mesh or any materials the look stays
 * unchanged.
 */
#include "world/DecoId.h"

#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"

void DecoId::Init() {
  if (!isRandomMaterial) return;
  if (!mesh) mesh = gameObject()->GetComponent<engine::MeshRenderer>();
  if (!mesh || materials.empty()) return;
  mesh->material(materials[size_t(engine::Random::Range(0, int(materials.size())))]);
}
