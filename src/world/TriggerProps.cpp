#include "world/TriggerProps.h"

#include "common/PoolManager.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tweens.h"
#include "game/GameDefine.h"

using namespace engine;
using GameCommon::PoolManager;

void HitRoad::Start() {
  if (hitObject) PoolManager::CreatePool(hitObject.get(), 1);
}

void HitRoad::OnTriggerEnter(Collider* other) {
  if (!other || other->gameObject()->layer() != int(LayerInGame::Trap) || !hitObject) return;
  SpriteRenderer* mark = PoolManager::Spawn(hitObject.get(), nullptr, Vec3(0.0f), Identity());
  if (!mark) return;
  mark->color(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  Transform* t = mark->transform();
  t->position(transform()->position());
  t->localScale(scale);
  t->eulerAngles(Vec3(90.0f, 0.0f, 0.0f));
  // The wait runs on real time (a pause does not hold it); the fade itself on
  // game time. Both have the mark as target, so neither runs once it is
  // destroyed, and the bare pointer keeps each closure in std::function's
  // small buffer: a strike allocates nothing.
  Tweens::DelayedCall(timeDelayFade, [mark] {
    Tweens::Fade(
        mark, [mark] { return mark->color(); }, [mark](const Vec4& c) { mark->color(c); }, 0.0f, kFadeSeconds)
        .OnComplete([mark] { PoolManager::Recycle(mark->gameObject()); });
  }).SetTarget(mark);
}

namespace {
// The ground probe sits on the racer's root.
Transform* RacerOf(Collider* probe) {
  if (!probe || probe->gameObject()->layer() != int(LayerInGame::PlayerOnGround)) return nullptr;
  return probe->transform()->parent();
}
}  // namespace

void TrapChangeParent::Start() {
  // Every racer of a race may ride at once: boarding allocates nothing.
  if (parentSet) parentSet->gameObject()->ReserveChildren(parentSet->gameObject()->children().size() + 3);
}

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
