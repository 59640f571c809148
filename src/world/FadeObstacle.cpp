/*
 * Switches a renderer between two material lists: its own at Start, the fade list when the probe's
 * layer enters, after which the obstacle lists itself with the level builder for restoring.
 */
#include "world/FadeObstacle.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/GameDefine.h"
#include "world/MapManger.h"

void FadeObstacle::Start() {
  SetRootMaterial();
  // Whichever obstacle starts first reserves the room; the others find the capacity already there.
  if (MapManger* map = MapManger::Instance.get(); map && map->fadeObstacles.capacity() < kListedAhead)
    map->fadeObstacles.reserve(kListedAhead);
}

void FadeObstacle::OnTriggerEnter(engine::Collider* other) {
  if (!other || other->gameObject()->layer() != int(LayerInGame::PlayerCheckFade)) return;
  Apply(fadeMaterial);
  // Listed once per touch: restoring twice is the same as once.
  if (MapManger::Instance) MapManger::Instance->fadeObstacles.emplace_back(this);
  engine::Log::Info("=====> {}     {}", other->gameObject()->name(), other->gameObject()->tag());
}
