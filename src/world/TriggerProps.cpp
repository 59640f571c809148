#include "world/TriggerProps.h"

#include "common/PoolManager.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tweens.h"
#include "game/GameDefine.h"

using namespace engine;
using GameCommon::PoolManager;

void HitRoad::OnTriggerEnter(Collider* other) {
  if (!other || other->gameObject()->layer() != int(LayerInGame::Trap) || !hitObject) return;
  SpriteRenderer* mark = PoolManager::Spawn(hitObject.get(), nullptr, Vec3(0.0f), Identity());
  if (!mark) return;
  mark->color(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  Transform* t = mark->transform();
  t->position(transform()->position());
  t->localScale(scale);
  t->eulerAngles(Vec3(90.0f, 0.0f, 0.0f));
  Ref<SpriteRenderer> m(mark);
  // The wait runs on real time (a pause does not hold it); the fade itself on game time.
  Tweens::DelayedCall(timeDelayFade, [m] {
    if (!m) return;
    Tweens::Fade(m.get(), [m] { return m ? m->color() : Vec4(0.0f); },
                 [m](const Vec4& c) {
                   if (m) m->color(c);
                 },
                 0.0f, kFadeSeconds)
        .OnComplete([m] {
          if (m) PoolManager::Recycle(m->gameObject());
        });
  }).SetTarget(mark);
}

namespace {
// The ground probe sits on the racer's root.
Transform* RacerOf(Collider* probe) {
  if (!probe || probe->gameObject()->layer() != int(LayerInGame::PlayerOnGround)) return nullptr;
  return probe->transform()->parent();
}
}  // namespace

void TrapChangeParent::OnTriggerEnter(Collider* other) {
  Transform* racer = RacerOf(other);
  if (!racer || !parentSet || racer->parent() == parentSet.get()) return;
  racer->SetParent(parentSet.get(), true);
}

void TrapChangeParent::OnTriggerExit(Collider* other) {
  Transform* racer = RacerOf(other);
  // Carried off by another part meanwhile: that part lets it go.
  if (!racer || !parentSet || racer->parent() != parentSet.get()) return;
  racer->SetParent(nullptr, true);
}
