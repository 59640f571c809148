// ScaleObject2: scales its object through a list of sizes, step by step, and
// at the end of the second step of each tour releases one rolling ball from
// the pool along the ball's own path.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

class ScaleObject2 : public engine::Component {
 public:
  std::vector<engine::Vec3> listScale;
  std::vector<float> listTimeDelay;  // entry i - 1: rest before step i
  std::vector<float> listTimeScale;  // entry i: duration of step i
  std::vector<engine::Ease> easeScale;
  bool isLoop = false;
  float timeDelayLoop = 0.0f;
  bool isStart = false;
  engine::Ref<engine::GameObject> ballParent;
  engine::Ref<engine::GameObject> objMove;  // the ball template; its first child carries a MovePath
  int index = 0;

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// Runs the current scale step.
  void ScaleObject();
  /// Releases one ball (also wired from outside).
  void ActionEnd();

 private:
  bool CheckData();
  bool broken_ = false;
};
