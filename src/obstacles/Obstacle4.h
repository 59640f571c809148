// Obstacle4: a row of pillars that sink one after another and rise together,
// cycle after cycle. The heights come from the first pillar when the
// component starts, so pillars placed at other heights still share them.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

class Obstacle4 : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> movesOb;
  float yStart = 0.0f;
  float yEnd = 0.0f;
  float yDistance = -1.5f;
  float timeMove = 0.2f;  // a sink takes 5 x timeMove, a rise timeMove
  engine::WaitForSeconds delay{0.0};

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// One sink-and-rise cycle; its last step starts the next run.
  engine::Coroutine Moves();
};
