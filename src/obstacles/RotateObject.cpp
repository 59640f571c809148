#include "obstacles/RotateObject.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void RotateObject::Start() {
  vtTrans = transform()->eulerAngles();
  timeC = 0.0f;
}

void RotateObject::FixedUpdate() {
  if (!isPlayStart) return;
  const engine::Vec3 d = dirRotation * speed * engine::Time::timeScale();
  vtTrans -= d;
  transform()->eulerAngles(vtTrans);
  if (!changeRotation) return;
  // Single-precision steps of 0.1 reach 5 only on the 51st addition, so with
  // the defaults each direction lasts 52 steps; designers tuned to that.
  if (timeC < timeChangeDir) {
    timeC += 0.1f;
  } else {
    timeC = 0.0f;
    speed = -speed;
  }
}
