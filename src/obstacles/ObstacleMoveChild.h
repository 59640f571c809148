// ObstacleMoveChild: objects that slide out by a world offset one after
// another and slide back in the same order, to the places they had when the
// component started, cycle after cycle.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

class ObstacleMoveChild : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> movesOb;
  std::vector<engine::Vec3> vtStart;
  std::vector<engine::Vec3> vtEnd;
  engine::Vec3 vtDistacne{0.0f};
  float timeMove = 0.2f;
  float timeMoveBack = 0.2f;
  engine::Ease ease = engine::Ease::Linear;
  engine::WaitForSeconds delay{0.0};

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// One slide-out-and-back cycle; its last step starts the next run.
  engine::Coroutine Moves();
  /// Tweens objMove to the world position vtPos in timeDelay seconds (a duration).
  void Move(engine::GameObject* objMove, const engine::Vec3& vtPos, float timeDelay);
};
