#include "content/TemplateKit.h"

#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace content {

std::shared_ptr<Material> Mat(const Vec4& c, const char* name) { return Material::Create(ShaderKind::Lit, c, name); }

GameObject* Visual(GameObject* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                   Vec3 localPos) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform()->localPosition(localPos);
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh(std::move(mesh));
  r->material(std::move(mat));
  return g;
}

std::unique_ptr<GameObject> TriggerPiece(const std::string& name, LayerInGame layer, const std::string& tag,
                                         Vec3 size) {
  auto root = GameObject::CreateDetached(name);
  root->layer(int(layer));
  root->tag(tag);
  auto* box = root->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(size);
  box->center(Vec3(0.0f, size.y * 0.5f, 0.0f));
  return root;
}

void AddTemplate(const std::string& name, std::function<std::unique_ptr<GameObject>()> build) {
  Templates::Register(name, std::move(build));
}

}  // namespace content
