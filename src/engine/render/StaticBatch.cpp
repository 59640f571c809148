/*
 * Gathers the mesh renderers under a root, bakes their submeshes into one mesh per material, and
 * creates a child object to draw each mesh. Source renderers are switched off only after the
 * gathering loop, and the new children are added last, so neither step disturbs the list being
 * walked.
 */
#include "engine/render/StaticBatch.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {
bool Mergeable(const Material* m) {
  return m && !m->transparent() && (m->shader() == ShaderKind::Lit || m->shader() == ShaderKind::Unlit);
}
}  // namespace

std::vector<MeshRenderer*> StaticBatch::Combine(GameObject* root) {
  std::vector<MeshRenderer*> created;
  if (!root) return created;
  std::vector<MeshRenderer*> found;
  root->GetComponentsInChildren<MeshRenderer>(found);

  struct Group {
    std::shared_ptr<Material> material;
    std::shared_ptr<Mesh> mesh;
  };
  std::vector<Group> groups;
  std::vector<MeshRenderer*> merged;
  const Mat4 toRoot = root->transform()->worldToLocalMatrix();
  for (MeshRenderer* r : found) {
    if (!r->enabled() || !r->mesh() || r->materials().empty()) continue;
    const Mesh& mesh = *r->mesh();
    bool all = true;
    // Disabling acts on a whole renderer, so one submesh that cannot merge keeps all its submeshes
    // out.
    for (int s = 0; s < mesh.subMeshCount(); ++s) all = all && Mergeable(r->MaterialFor(s));
    if (!all) continue;
    // Takes source vertices to world space, then into the root's local space.
    const Mat4 m = toRoot * r->transform()->localToWorldMatrix();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      Material* mat = r->MaterialFor(s);
      auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.material.get() == mat; });
      if (it == groups.end()) {
        // Submeshes beyond the material list share the last entry: with 2 materials, submesh 3
        // uses slot 1.
        const size_t slot = size_t(s) < r->materials().size() ? size_t(s) : r->materials().size() - 1;
        groups.push_back({r->materials()[slot], std::make_shared<Mesh>("Combined " + mat->name())});
        it = groups.end() - 1;
      }
      it->mesh->Append(mesh, m, s);
    }
    merged.push_back(r);
  }
  for (MeshRenderer* r : merged) r->enabled(false);
  for (Group& g : groups) {
    GameObject* go = GameObject::Create(g.mesh->name(), root);
    go->layer(root->layer());
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh(g.mesh);
    mr->material(g.material);
    created.push_back(mr);
  }
  return created;
}

}  // namespace engine
