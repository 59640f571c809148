// The shop's preview: a dressed body turning slowly on a stage of its own,
// drawn every frame into a render target that an image of the shop screen
// shows. The stage is an ordinary object on the renderer's offscreen layer,
// active only while the shop screen is (the screen switches it), so the
// race pays nothing for it. Headless nothing is drawn; the dressing, the
// hat rule and the dance state still apply, so tests read them.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "shop/ShopTypes.h"

namespace engine {
class Animator;
}

class ModelShop : public engine::Component {
 public:
  ModelShop() = default;
  /// A copy has its own target (made at its first frame).
  ModelShop(const ModelShop& o)
      : engine::Component(o),
        skin(o.skin),
        tranSkin(o.tranSkin),
        anim(o.anim),
        preview(o.preview),
        turntable(o.turntable),
        turnSpeed(o.turnSpeed),
        targetSize(o.targetSize) {}

  /// The preview body (a copy of the shown skin's model).
  engine::Ref<engine::GameObject> skin;
  /// The hat mount of the body; the preview's hat copy is its child.
  engine::Ref<engine::Transform> tranSkin;
  engine::Ref<engine::Animator> anim;
  bool isDanceAnim = false;
  /// The screen's image that shows the preview.
  engine::Ref<engine::Image> preview;
  /// What turns (the body's parent); the stage itself stays put.
  engine::Ref<engine::Transform> turntable;
  /// Degrees per second, on real time.
  float turnSpeed = 35.0f;
  /// Pixels of the render target, width and height.
  engine::Vec2 targetSize{512.0f, 640.0f};

  /// Shows `item`: a dance plays it, a hat is mounted (hidden while skin 18
  /// is in use), a skin dresses the body (hiding the hat for skin 18).
  void SetSkin(const ShopItem& item);
  /// Replaces the hat with a copy of `deco` (none for an empty name).
  void SetHat(const std::string& deco);

  /// The id of the skin shown, -1 before any.
  int shownSkinId() const { return skinId_; }
  /// The hat copy on the body, if any (it may be hidden).
  engine::GameObject* hat() const;
  /// True when a hat is on the body and shown.
  bool hatShown() const;
  /// The render target (made at the first drawn frame; none headless).
  engine::RenderTexture* target() const { return target_.get(); }

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  void PlayIdle();
  std::unique_ptr<engine::RenderTexture> target_;
  std::string hatDeco_;
  std::string danceName_;
  int skinId_ = -1;
  float angle_ = 0.0f;
};
