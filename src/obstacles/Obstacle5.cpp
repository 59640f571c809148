/*
 * Keeps its own running angles and overwrites the transform with them, so turns made elsewhere are
 * lost on the next step.
 */
#include "obstacles/Obstacle5.h"

#include "engine/core/Time.h"

void Obstacle5::Start() { vtTrans = transform()->eulerAngles(); }

void Obstacle5::VisitRefs(engine::RefVisitor& v) { v(chilsRotate); }

void Obstacle5::FixedUpdate() {
  if (!isPlayStart) return;
  // A time scale of 0 makes the step zero.
  const engine::Vec3 d = dirRotation * speed * engine::Time::timeScale();
  vtTrans -= d;
  transform()->eulerAngles(vtTrans);
  for (auto& c : chilsRotate)
    if (c) c->eulerAngles(c->eulerAngles() + d);
}
