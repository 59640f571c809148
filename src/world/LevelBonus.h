// The coin layer of a bonus level: lays the level's coins along the course
// when the level builder builds a bonus level.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "world/LevelData.h"

class LevelBonus : public engine::Component {
 public:
  // Authoring links and values for a coin-placing tool; the game reads none of them.
  const LevelData* data = nullptr;
  engine::Ref<engine::GameObject> r;
  float distance = 0.0f;
  int numCoins = 0;
  /// The coin template: a trigger on layer Coins.
  engine::Ref<engine::GameObject> coin;

  /// One coin from the pool per record, in order, under this object.
  void SetLevelCoins(const std::vector<CoinsInfo>& coins);
  void VisitRefs(engine::RefVisitor& v) override {
    v(r);
    v(coin);
  }
};
