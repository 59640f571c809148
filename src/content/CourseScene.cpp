// The game scene's course and racers, linked to the level builder, with the
// camera rig following the player's racer and the bonus level's coin layer.
#include "content/Bonus.h"
#include "content/Course.h"
#include "engine/assets/Templates.h"
#include "game/GameDefine.h"
#include "racers/CharacterProgress.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "world/LevelBonus.h"
#include "world/MapManger.h"

using namespace engine;

namespace content {

// Builds the course hierarchy, the racers and the coin layer, then hands them all to one MapManger
// in its setup callback. The containers for roads, traps, revives and camera states start empty
// and are passed on as transforms. The player comes before the sounds and the camera rig because
// both take it as an argument. If its template cannot be instantiated, a null player is passed on
// to those calls and to the MapManger.
MapManger* BuildCourse(std::vector<Ref<CharacterProgress>> bars) {
  GameDefine::SetUpCollisionMatrix();
  GameObject* course = GameObject::Create("Course");
  GameObject* roads = GameObject::Create("Roads", course);
  GameObject* traps = GameObject::Create("Traps", course);
  GameObject* revives = GameObject::Create("Revives", course);
  GameObject* cameraStates = GameObject::Create("CameraStates", course);
  GameObject* target = CreateTarget(course);
  GameObject* start = CreateStartPlatform(course);
  GameObject* p = Instantiate(Templates::Find("RacerPlayer"));
  auto* player = p ? p->GetComponent<PlayerController>() : nullptr;
  std::vector<Ref<EnemyController>> enemies;
  for (int i = 0; i < 2; ++i) {
    GameObject* e = Instantiate(Templates::Find("RacerEnemy"));
    // A failed enemy is skipped, so the list may be shorter than two and its index may differ from
    // the number in the name.
    if (!e) continue;
    e->name("Enemy" + std::to_string(i));
    enemies.emplace_back(e->GetComponent<EnemyController>());
  }
  SetUpPlayerSounds(player);
  BuildCameraRig(player, target);
  auto* coins = GameObject::Create("Coins", course)->AddComponentWith<LevelBonus>([](LevelBonus& b) {
    b.coin = Templates::Find("Coin");
  });
  return GameObject::Create("MapManger")->AddComponentWith<MapManger>([&](MapManger& m) {
    m.tranRoads = roads->transform();
    m.tranTraps = traps->transform();
    m.tranformRevive = revives->transform();
    m.tranformCameraState = cameraStates->transform();
    m.tranTarget = target->transform();
    m.tranStartRoad = start->transform();
    m.player = player;
    m.enemies = enemies;
    m.levelBonus = coins;
    // `bars` was taken by value, so its vector can be given away here.
    m.characterProgresses = std::move(bars);
  });
}

}  // namespace content
