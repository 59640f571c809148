// Obstacle33: a RotationToAngle swing that releases a rolling object from the
// pool halfway through the outward swing and repeats only when isLoop says so.
#pragma once

#include "engine/core/GameObject.h"
#include "obstacles/RotationToAngle.h"

class Obstacle33 : public RotationToAngle {
 public:
  engine::Ref<engine::GameObject> wheel;        // template; its first child carries a MovePath
  engine::Ref<engine::GameObject> parentWheel;  // copies are spawned under it
  bool isLoop = false;
  float delayLoop = 0.0f;  // rest before the next cycle

  void Awake() override;
  void VisitRefs(engine::RefVisitor& v) override;
  void Rotate() override;
  /// Spawns a copy of `wheel` and sends it once along its path.
  void CreatWheel();

 protected:
  const char* Kind() const override { return "Obstacle33"; }

 private:
  bool WheelOk();
  void SwingBack();
  bool wheelReported_ = false;
};
