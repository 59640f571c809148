/*
 * Assembles template objects from engine parts and passes their builders on to the template
 * registry. Mat and HazardMat supply materials for the child objects that Visual makes, while
 * TriggerPiece and AddRoadStrike raise their boxes by half their height so that they stand on the
 * origin. MakeFadeable reads the renderers and colliders already in a hierarchy, so it has to run
 * after the parts are in place. Between calls, the code here keeps only HazardMat's weak reference
 * to the stripe texture.
 */
#include "content/TemplateKit.h"

#include <algorithm>
#include <vector>

#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "world/FadeObstacle.h"
#include "world/TriggerProps.h"

using namespace engine;

namespace content {

std::shared_ptr<Material> Mat(const Vec4& c, const char* name) { return Material::Create(ShaderKind::Lit, c, name); }

std::shared_ptr<Material> HazardMat(const char* name) {
  // One texture for every striped part; painted when first drawn.
  static std::weak_ptr<Texture> shared;
  // The static reference is weak, so the texture lives only as long as something else holds it;
  // once it is gone, the next call makes a new one.
  std::shared_ptr<Texture> tex = shared.lock();
  if (!tex) {
    constexpr int kSize = 32;
    tex = Texture::Deferred(kSize, kSize, [](std::vector<uint8_t>& px) {
      px.resize(size_t(kSize * kSize * 4));
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          // Bands are 8 texels wide along x + y: sums 0 to 7 are yellow, 8 to 15 dark. The pattern
          // repeats every 16, which divides 32, so repeated tiles join without a break.
          const bool ink = ((x + y) / 8) % 2 == 1;
          uint8_t* p = &px[size_t((y * kSize + x) * 4)];
          p[0] = ink ? 28 : 255;
          p[1] = ink ? 28 : 204;
          p[2] = ink ? 32 : 26;
          p[3] = 255;
        }
    });
    tex->repeat(true);
    shared = tex;
  }
  auto m = Material::Create(ShaderKind::Lit, Vec4(1.0f), name);
  m->mainTexture(std::move(tex));
  return m;
}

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

// A null material gives null, which keeps the faded list in step with the renderer's material
// slots. The look is changed on a copy, so other users of the original keep theirs.
std::shared_ptr<Material> FadedCopy(const std::shared_ptr<Material>& m) {
  if (!m) return nullptr;
  auto copy = std::make_shared<Material>(*m);
  copy->name(m->name() + "Fade");
  Vec4 c = m->color();
  // Light enough to see the racer through, dark enough to still read as an obstacle.
  c.w = std::min(c.w, 0.35f);
  copy->color(c);
  copy->transparent(true);
  return copy;
}

void MakeFadeable(GameObject* root) {
  if (!root) return;
  std::vector<MeshRenderer*> renderers;
  root->GetComponentsInChildren<MeshRenderer>(renderers, true);
  std::vector<FadeObstacle*> existing;
  root->GetComponentsInChildren<FadeObstacle>(existing, true);
  for (MeshRenderer* r : renderers) {
    bool done = false;
    for (FadeObstacle* f : existing) done = done || f->mesh.get() == r;
    if (done) continue;
    GameObject* holder = nullptr;
    // Climbs from the renderer to the first object with a collider. The root itself is tested, but
    // nothing above it.
    for (Transform* t = r->transform(); t && !holder; t = t == root->transform() ? nullptr : t->parent())
      if (t->gameObject()->GetComponent<Collider>()) holder = t->gameObject();
    if (!holder) {
      holder = r->gameObject();
      const Bounds b = r->mesh() ? r->mesh()->bounds() : Bounds{};
      // This new box also counts as a collider for renderers handled later, so a child of this
      // object may take it as its holder.
      auto* box = holder->AddComponent<BoxCollider>();
      box->isTrigger(true);
      // Empty bounds give a unit cube; a flat mesh is padded to 0.05 on its thin axis.
      box->size(b.empty() ? Vec3(1.0f) : glm::max(b.size(), Vec3(0.05f)));
      box->center(b.center());
    }
    std::vector<std::shared_ptr<Material>> faded;
    for (const auto& m : r->materials()) faded.push_back(FadedCopy(m));
    holder->AddComponentWith<FadeObstacle>([&](FadeObstacle& f) {
      f.mesh = r;
      f.startMaterial = r->materials();
      f.fadeMaterial = std::move(faded);
    });
  }
}

// A trigger on the road under a striking part: each strike leaves a mark.
// The part is a bare trigger, so the mark trigger carries the kinematic body
// a pair of triggers needs to meet.
GameObject* AddRoadStrike(GameObject* parent, Vec3 at, Vec3 size) {
  GameObject* g = GameObject::Create("RoadStrike", parent);
  g->transform()->localPosition(at);
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(size);
  box->center(Vec3(0, size.y * 0.5f, 0));
  g->AddComponentWith<Rigidbody>([](Rigidbody& b) { b.isKinematic(true); });
  // The mark is looked up when the strike is built, so "HitMark" must be registered by then, or
  // hitObject stays null.
  auto* mark = Templates::Find("HitMark");
  g->AddComponentWith<HitRoad>([mark](HitRoad& h) {
    h.hitObject = mark ? mark->GetComponent<SpriteRenderer>() : nullptr;
    h.timeDelayFade = 0.6f;
  });
  return g;
}

void AddTemplate(const std::string& name, std::function<std::unique_ptr<GameObject>()> build) {
  Templates::Register(name, std::move(build));
}

}  // namespace content
