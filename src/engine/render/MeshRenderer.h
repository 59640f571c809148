// MeshRenderer: draws its object's mesh with its materials. Sub-mesh i uses
// materials()[i]; sub-meshes beyond the list use the last material, so one
// material paints a whole mesh. Copies (Instantiate) share mesh and materials.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"

namespace engine {

class Mesh;
class Material;

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer&) = default;

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void mesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
  /// The first material, or none.
  std::shared_ptr<Material> material() const { return materials_.empty() ? nullptr : materials_.front(); }
  /// Makes `m` the only material.
  void material(std::shared_ptr<Material> m);
  const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
  void materials(std::vector<std::shared_ptr<Material>>&& list) { materials_ = std::move(list); }
  /// Copies into the renderer's own list, keeping its room (a trap that
  /// changes its look every pass allocates nothing).
  void materials(const std::vector<std::shared_ptr<Material>>& list) { materials_.assign(list.begin(), list.end()); }
  /// The material drawing sub-mesh `i` (see the header comment), or null.
  Material* MaterialFor(int subMesh) const;

  /// World-space box around the mesh as placed now; empty without a mesh.
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
};

/// The world-space box around every enabled mesh renderer under `root`
/// (itself included), as placed now; empty when there is none.
/// `includeInactive` also takes those on inactive objects (templates).
Bounds RenderedBounds(GameObject* root, bool includeInactive = false);

}  // namespace engine
