#include "shop/ModelShop.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "shop/ShopLooks.h"

using namespace engine;

namespace {
/// The skin that takes no hat.
constexpr int kNoHatSkin = 18;
}  // namespace

GameObject* ModelShop::hat() const {
  if (!tranSkin || tranSkin->childCount() == 0) return nullptr;
  return tranSkin->GetChild(0)->gameObject();
}

bool ModelShop::hatShown() const {
  GameObject* h = hat();
  return h && h->activeSelf();
}

void ModelShop::SetSkin(const ShopItem& item) {
  if (item.typeSkin == TypeSkin::Dance) {
    const auto* dance = dynamic_cast<const DanceInfor*>(&item);
    danceName_ = dance ? dance->danceName : std::string("Dance");
    if (anim) anim->Play(danceName_);
    isDanceAnim = true;
    return;
  }
  if (isDanceAnim) {
    isDanceAnim = false;
    PlayIdle();
  }
  switch (item.typeSkin) {
    case TypeSkin::Hat: {
      const auto* h = dynamic_cast<const Hat*>(&item);
      SetHat(h ? h->deco : std::string());
      break;
    }
    case TypeSkin::Skin: {
      const auto* s = dynamic_cast<const SkinInfo*>(&item);
      if (!s) break;
      GameObject* parent = turntable ? turntable->gameObject() : gameObject();
      GameObject* body = ShopLooks::SpawnBody(*s, parent);
      if (!body) break;
      // At once: the old body must not share the next picture with the new one.
      if (skin) DestroyImmediate(skin.get());
      skin = body;
      skinId_ = s->id;
      anim = ShopLooks::AnimatorOf(body);
      tranSkin = ShopLooks::HatMount(body);
      // The new body wears the hat the old one did, and keeps its dance.
      SetHat(hatDeco_);
      if (anim) isDanceAnim ? (void)anim->Play(danceName_) : PlayIdle();
      if (GameObject* h = hat()) h->SetActive(s->id != kNoHatSkin);
      break;
    }
    case TypeSkin::Glass:
    case TypeSkin::Dance:
      break;
  }
}

void ModelShop::SetHat(const std::string& deco) {
  hatDeco_ = deco;
  if (!tranSkin) return;
  for (int i = tranSkin->childCount() - 1; i >= 0; --i) DestroyImmediate(tranSkin->GetChild(i)->gameObject());
  if (deco.empty()) return;
  GameObject* h = ShopLooks::SpawnHat(deco, tranSkin.get());
  if (!h) return;
  const bool allowed = !GameManager::Instance || GameManager::Instance->CheckCanUseHat();
  // The preview shows skin 18 bare even before the skin is bought.
  h->SetActive(allowed && skinId_ != kNoHatSkin);
}

void ModelShop::PlayIdle() {
  if (anim) anim->Play("Idle");
}

void ModelShop::Update() {
  if (!turntable) return;
  angle_ += turnSpeed * Time::unscaledDeltaTime();
  if (angle_ >= 360.0f) angle_ -= 360.0f;
  // Yaw 0 faces the eye (racers look along +z, the eye looks back along -z).
  turntable->localEulerAngles(Vec3(0.0f, angle_ - 25.0f, 0.0f));
}

void ModelShop::LateUpdate() {
  if (!Graphics::available()) return;
  if (!target_) {
    target_ = std::make_unique<RenderTexture>(int(targetSize.x), int(targetSize.y));
    if (preview) {
      preview->sprite(Sprite::Create(target_->texture()));
      preview->color(Vec4(1.0f));
    }
  }
  // Framed on the body's middle from in front and a little above.
  const Vec3 base = transform()->position();
  const Vec3 eye = base + Vec3(0.0f, 1.3f, 5.2f), look = base + Vec3(0.0f, 0.95f, 0.0f);
  OffscreenView v;
  v.view = glm::lookAtLH(eye, look, Vec3(0, 1, 0));
  v.projection = glm::perspectiveLH_NO(glm::radians(30.0f), targetSize.x / targetSize.y, 0.1f, 50.0f);
  v.layerMask = 1u << Renderer::kOffscreenLayer;
  v.lightDirection = Vec3(-0.4f, -0.7f, -0.6f);
  Runtime::GetSystem<Renderer>().RenderTo(*target_, v);
}

void ModelShop::OnDestroy() {
  // GL names go while their context is still current.
  target_.reset();
}

void ModelShop::VisitRefs(RefVisitor& v) {
  v(skin);
  v(tranSkin);
  v(anim);
  v(preview);
  v(turntable);
}
