// Obstacle16: every period shakes a few candidates picked at random, each
// candidate at most once in the component's life; when none is left the
// component is done. Periods are real-time delayed calls.
#pragma once

#include <vector>

#include "engine/core/Component.h"

class ShakeRotate;

class Obstacle16 : public engine::Component {
 public:
  std::vector<engine::Ref<ShakeRotate>> shakerotations;  // not picked yet
  int maxObj = 4;                                        // picks per period: 1 to maxObj - 1
  float timeDelay = 2.0f;
  std::vector<engine::Ref<ShakeRotate>> obj;  // picks of the current period

  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// One period: pick and shake, then the next period after timeDelay.
  void ActiveObject();
  /// The picking of one period; false once a pick found no candidate left.
  bool RandomShakeRotation();

  bool finished() const { return finished_; }

 private:
  bool finished_ = false;
};
