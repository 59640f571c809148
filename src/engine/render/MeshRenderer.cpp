/*
 * Lists mesh renderers with the Renderer system while they are enabled, and answers which material
 * a sub-mesh takes and which world box a renderer or a whole object tree fills.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

void MeshRenderer::material(std::shared_ptr<Material> m) {
  materials_.clear();
  if (m) materials_.push_back(std::move(m));
}

Material* MeshRenderer::MaterialFor(int subMesh) const {
  // With two materials, sub-mesh 0 takes the first, and 1, 2 and up take the second.
  if (materials_.empty() || subMesh < 0) return nullptr;
  return materials_[size_t(subMesh) < materials_.size() ? size_t(subMesh) : materials_.size() - 1].get();
}

Bounds MeshRenderer::bounds() const {
  if (!mesh_) return {};
  return mesh_->bounds().Transformed(transform()->localToWorldMatrix());
}

Bounds RenderedBounds(GameObject* root, bool includeInactive) {
  Bounds out;
  if (!root) return out;
  std::vector<MeshRenderer*> renderers;
  root->GetComponentsInChildren<MeshRenderer>(renderers, includeInactive);
  for (MeshRenderer* r : renderers)
    if (r->enabled()) out.Encapsulate(r->bounds());
  return out;
}

void MeshRenderer::OnEnable() { Runtime::GetSystem<Renderer>().Add(this); }

void MeshRenderer::OnDisable() {
  // The system may be absent here; there is then no list to leave.
  if (auto* r = Runtime::TryGetSystem<Renderer>()) r->Remove(this);
}

}  // namespace engine
