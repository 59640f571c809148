#include "shop/ShopIcons.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Bounds.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "racers/RacerLook.h"
#include "shop/ShopData.h"

using namespace engine;

namespace ShopIcons {

namespace {

std::map<std::string, SpritePtr>& Cache() {
  static std::map<std::string, SpritePtr> cache;
  return cache;
}
// Looks that could not be drawn (no model, nothing visible): not tried again.
std::set<std::string>& Failed() {
  static std::set<std::string> failed;
  return failed;
}
int drawn = 0;

// Items that look the same share an icon: the key is what the picture is made of.
std::string KeyOf(const ShopItem& item) {
  switch (item.typeSkin) {
    case TypeSkin::Skin:
      if (auto* s = dynamic_cast<const SkinInfo*>(&item)) return "skin|" + s->model + "|" + s->material;
      break;
    case TypeSkin::Hat:
      if (auto* h = dynamic_cast<const Hat*>(&item)) return h->deco.empty() ? "" : "hat|" + h->deco;
      break;
    case TypeSkin::Dance:
      if (auto* d = dynamic_cast<const DanceInfor*>(&item)) return "dance|" + d->danceName;
      break;
    case TypeSkin::Glass: break;
  }
  return "";
}

void Pose(GameObject* body, const std::string& state, float normalizedTime) {
  Transform* rig = body->transform()->childCount() > 0 ? body->transform()->GetChild(0) : nullptr;
  if (Animator* a = rig ? rig->gameObject()->GetComponent<Animator>() : nullptr) {
    a->Play(state, normalizedTime);
    // A step of zero length applies the state just chosen without moving past normalizedTime, as
    // no frame update runs between posing and drawing.
    a->Advance(0.0f);
  }
}

// Frames what `subject` shows from in front, a little above and to the side.
bool Draw(RenderTexture& target, GameObject* subject) {
  const Bounds b = RenderedBounds(subject);
  if (b.empty()) return false;
  const Vec3 centre = b.center();
  const float radius = std::max(0.05f, glm::length(b.max - b.min) * 0.5f);
  const float fov = glm::radians(28.0f);
  const float distance = radius / std::sin(fov * 0.5f) * 0.92f;
  const Vec3 from = glm::normalize(Vec3(0.35f, 0.22f, 1.0f));
  OffscreenView v;
  v.view = glm::lookAtLH(centre + from * distance, centre, Vec3(0, 1, 0));
  v.projection = glm::perspectiveLH_NO(fov, 1.0f, std::max(0.01f, distance - radius * 2.0f), distance + radius * 2.0f);
  v.layerMask = 1u << Renderer::kOffscreenLayer;
  v.lightDirection = Vec3(-0.4f, -0.7f, -0.6f);
  return Runtime::GetSystem<Renderer>().RenderTo(target, v);
}

// The body dances are shown on: the catalogue's starting skin, else its first.
const SkinInfo* DanceBody(const ShopData& data) {
  for (const SkinInfo& s : data.skinInfos)
    if (s.id == 0) return &s;
  return data.skinInfos.empty() ? nullptr : &data.skinInfos.front();
}

}  // namespace

namespace {

// One item per look not drawn yet, in catalogue order.
std::vector<const ShopItem*> Todo(const ShopData& data) {
  std::vector<const ShopItem*> todo;
  std::vector<std::string> keys;
  for (const ShopItem* item : data.AllItems()) {
    std::string key = KeyOf(*item);
    if (key.empty() || Cache().count(key) || Failed().count(key) ||
        std::find(keys.begin(), keys.end(), key) != keys.end())
      continue;
    keys.push_back(std::move(key));
    todo.push_back(item);
  }
  return todo;
}

}  // namespace

int Pending(const ShopData& data) { return Graphics::available() ? int(Todo(data).size()) : 0; }

int Prepare(const ShopData& data, int maxDraws) {
  if (!Graphics::available()) return 0;
  std::vector<const ShopItem*> todo = Todo(data);
  if (maxDraws >= 0 && todo.size() > size_t(maxDraws)) todo.resize(size_t(maxDraws));
  if (todo.empty()) return Pending(data);
  // Far from everything, on the layer only offscreen pictures draw.
  GameObject* stage = GameObject::Create("ShopIconStage");
  stage->transform()->position(Vec3(0.0f, 1000.0f, 0.0f));
  stage->layer(Renderer::kOffscreenLayer);
  RenderTexture target(kIconPixels, kIconPixels);
  const SkinInfo* danceBody = DanceBody(data);
  for (const ShopItem* item : todo) {
    const std::string key = KeyOf(*item);
    GameObject* subject = nullptr;
    bool pooledHat = false;
    if (auto* h = dynamic_cast<const Hat*>(item)) {
      // A hat alone: on a head it would be a few pixels of the picture.
      if (GameObject* tpl = RacerLook::HatTemplate(*h)) {
        GameCommon::PoolManager::CreatePool(tpl, 0);
        subject = GameCommon::PoolManager::Spawn(tpl, stage);
        pooledHat = subject != nullptr;
      }
    } else {
      RacerLook::Dress base;
      base.skin = danceBody;
      subject = RacerLook::SpawnItemModel(*item, base, stage);
      // A moment into the dance, where the limbs are well apart.
      if (subject)
        Pose(subject, item->typeSkin == TypeSkin::Dance ? static_cast<const DanceInfor*>(item)->danceName : "Idle",
             item->typeSkin == TypeSkin::Dance ? 0.3f : 0.0f);
    }
    if (!subject) {
      Failed().insert(key);
      continue;
    }
    RacerLook::SetLayerBelow(subject, Renderer::kOffscreenLayer);
    subject->transform()->localPosition(Vec3(0.0f));
    subject->transform()->localEulerAngles(Vec3(0.0f, pooledHat ? 25.0f : -20.0f, 0.0f));
    if (Draw(target, subject)) {
      std::vector<uint8_t> pixels = target.ReadPixels();
      if (!pixels.empty()) {
        auto texture = std::make_shared<Texture>(kIconPixels, kIconPixels, std::move(pixels));
        Cache()[key] = Sprite::Create(texture);
        ++drawn;
      }
    }
    if (!Cache().count(key)) Failed().insert(key);
    if (pooledHat) {
      GameCommon::PoolManager::Recycle(subject);
    } else {
      // The pool hands this body out again (to a racer, say): not in a dance.
      if (item->typeSkin == TypeSkin::Dance) Pose(subject, "Idle", 0.0f);
      RacerLook::Release(subject);
    }
  }
  DestroyImmediate(stage);
  return Pending(data);
}

SpritePtr Icon(const ShopItem& item) {
  const std::string key = KeyOf(item);
  if (!key.empty())
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  if (!item.imgDestion.empty() && SpriteLibrary::Instance().Has(item.imgDestion))
    return SpriteLibrary::Instance().Get(item.imgDestion);
  return nullptr;
}

int DrawnCount() { return drawn; }

void ClearCache() {
  Cache().clear();
  Failed().clear();
}

}  // namespace ShopIcons
