#include "shop/ModelShop.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"

using namespace engine;

namespace {
// The body's animator sits on its rig (the model's first child).
Animator* AnimatorOf(GameObject* body) {
  Transform* rig = body && body->transform()->childCount() > 0 ? body->transform()->GetChild(0) : nullptr;
  return rig ? rig->gameObject()->GetComponent<Animator>() : nullptr;
}
}  // namespace

GameObject* ModelShop::hat() const {
  if (!tranSkin || tranSkin->childCount() == 0) return nullptr;
  return tranSkin->GetChild(tranSkin->childCount() - 1)->gameObject();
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
      RacerLook::Dress dress;
      dress.skin = s;
      GameObject* parent = turntable ? turntable->gameObject() : gameObject();
      // The old body goes back first: the pool may hand the same copy out again.
      if (skin) RacerLook::Release(skin.get());
      skin.Reset();
      tranSkin.Reset();
      anim.Reset();
      GameObject* body = RacerLook::SpawnDressed(dress, parent);
      if (!body) break;
      RacerLook::SetLayerBelow(body, Renderer::kOffscreenLayer);
      skin = body;
      skinId_ = s->id;
      if (auto* look = body->GetComponent<SkinModel>()) tranSkin = look->tranHat;
      anim = AnimatorOf(body);
      // The new body wears the hat the old one did, and keeps dancing if it was.
      SetHat(hatDeco_);
      if (anim && isDanceAnim) anim->Play(danceName_);
      if (GameObject* h = hat()) h->SetActive(s->id != RacerLook::kNoHatSkinId);
      break;
    }
    case TypeSkin::Glass:
    case TypeSkin::Dance: break;
  }
}

void ModelShop::SetHat(const std::string& deco) {
  hatDeco_ = deco;
  auto* look = skin ? skin->GetComponent<SkinModel>() : nullptr;
  if (!look) return;
  GameObject* tpl = deco.empty() ? nullptr : Templates::Find(deco);
  if (!deco.empty() && !tpl) Log::Info("Shop: no hat template \"{}\"", deco);
  // Mounted even when it may not show: the next skin shown may take it.
  look->SetHat(tpl, true);
  GameObject* h = hat();
  if (!h) return;
  const bool allowed = !GameManager::Instance || GameManager::Instance->CheckCanUseHat();
  h->SetActive(allowed && skinId_ != RacerLook::kNoHatSkinId);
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
  if (skin) RacerLook::Release(skin.get());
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
