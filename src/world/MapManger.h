// The level builder: builds the stored level when the game scene loads and
// starts the AI racers when the race begins. For now it reads the level and
// decides the race's racer count; laying the course comes with the racers.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "world/LevelData.h"

class EnemyController;

class MapManger : public engine::Component {
 public:
  static inline engine::Ref<MapManger> Instance;

  /// Racers in this race: 3 in the first round of a three-racer level, else 2.
  int numberCharacter = 2;
  const LevelData* levelData = nullptr;
  std::vector<engine::Ref<EnemyController>> enemies;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void VisitRefs(engine::RefVisitor& v) override { v(enemies); }

  /// Starts every active AI racer.
  void StartPlay();
};
