// The tween factories: each fills a fresh record of its kind.
#include "engine/tween/Tweens.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace engine::Tweens {

using tweening::Kind;
using tweening::Record;

namespace {

// The tween makers use GetSystem, while the kill and query functions at the end use TryGetSystem
// and treat a missing system as having no tweens.
TweenSystem& Sys() { return Runtime::GetSystem<TweenSystem>(); }

// A tween on a transform; `slot` is written for the caller to fill in more.
Tween OnTransform(Kind kind, Transform* t, const char* what, const Vec3& goal, float duration, uint32_t& slot) {
  // On a null transform no record is created and `slot` keeps the caller's 0, which then stands
  // for nothing. Callers must test the returned handle before they touch the record.
  if (!t) {
    Log::Error("Tweens::{}: no transform", what);
    return {};
  }
  TweenSystem& s = Sys();
  slot = s.Create(kind, duration);
  Record& r = s.At(slot);
  r.transform = t;
  // The target is the Transform pointer itself, so KillTweensOf and IsTweening have to be asked
  // with that same Transform, not with its GameObject.
  r.target = t;
  r.hasTarget = true;
  // The meaning of `goal` depends on the kind: a destination for moves, the strength per axis for
  // shakes, a zero filler for paths.
  r.goal = Vec4(goal, 0.0f);
  return s.Handle(slot);
}

// The bits of `mask` choose the axes: 1 is X, 2 is Y, 4 is Z, and 7 is the three together. The
// record is looked up again by slot because OnTransform hands back a handle, not the record.
Tween MoveTween(Transform* t, const char* what, const Vec3& goal, float duration, bool local, uint8_t mask) {
  uint32_t slot = 0;
  Tween h = OnTransform(Kind::Move, t, what, goal, duration, slot);
  if (h) {
    Record& r = Sys().At(slot);
    r.local = local;
    r.axisMask = mask;
  }
  return h;
}

Tween RotateTween(Transform* t, const char* what, const Vec3& goal, float duration, RotateMode mode, bool local) {
  uint32_t slot = 0;
  Tween h = OnTransform(Kind::Rotate, t, what, goal, duration, slot);
  if (h) {
    Record& r = Sys().At(slot);
    r.local = local;
    r.rotateMode = mode;
  }
  return h;
}

// Position and rotation shakes share this setup and are told apart by `kind`; snapping is the one
// setting that ShakeRotation does not offer.
Tween ShakeTween(Kind kind, Transform* t, const char* what, float duration, const Vec3& strength, int vibrato,
                 float randomness, bool snapping, bool fadeOut) {
  uint32_t slot = 0;
  Tween h = OnTransform(kind, t, what, strength, duration, slot);
  if (h) {
    Record& r = Sys().At(slot);
    // Out-of-range settings are pulled in rather than refused: vibrato -3 becomes 0, randomness
    // 200 becomes 180 and -10 becomes 0.
    r.vibrato = std::max(0, vibrato);
    r.randomness = std::clamp(randomness, 0.0f, 180.0f);
    r.snapping = snapping;
    r.fadeOut = fadeOut;
  }
  return h;
}

}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float goal, float duration) {
  // Checked before Create, so a refused call leaves no half-filled record behind.
  if (!setter) {
    Log::Error("Tweens::To: no setter");
    return {};
  }
  TweenSystem& s = Sys();
  const uint32_t slot = s.Create(Kind::Float, duration);
  Record& r = s.At(slot);
  // The functions live in the record from here on, so anything they capture by reference must stay
  // valid for as long as the tween can call them.
  r.getFloat = std::move(getter);
  r.setFloat = std::move(setter);
  r.goal.x = goal;
  return s.Handle(slot);
}

Tween To(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& goal, float duration) {
  if (!setter) {
    Log::Error("Tweens::To: no setter");
    return {};
  }
  TweenSystem& s = Sys();
  const uint32_t slot = s.Create(Kind::Vector3, duration);
  Record& r = s.At(slot);
  r.getVec3 = std::move(getter);
  r.setVec3 = std::move(setter);
  // The record has one Vec4 goal for the different kinds; w is a filler here, and Kind::Vector3
  // marks the goal as a three-part one.
  r.goal = Vec4(goal, 0.0f);
  return s.Handle(slot);
}

Tween To(std::function<Vec4()> getter, std::function<void(const Vec4&)> setter, const Vec4& goal, float duration) {
  if (!setter) {
    Log::Error("Tweens::To: no setter");
    return {};
  }
  TweenSystem& s = Sys();
  const uint32_t slot = s.Create(Kind::Vector4, duration);
  Record& r = s.At(slot);
  r.getVec4 = std::move(getter);
  r.setVec4 = std::move(setter);
  r.goal = goal;
  return s.Handle(slot);
}

// Shares Kind::Float with the getter form, but hasFrom marks the start as already given. Value(2,
// 5, 1, f) stores start.x = 2 and goal.x = 5, and f takes the setter's place.
Tween Value(float from, float to, float duration, std::function<void(float)> onValue) {
  TweenSystem& s = Sys();
  const uint32_t slot = s.Create(Kind::Float, duration);
  Record& r = s.At(slot);
  r.hasFrom = true;
  r.start.x = from;
  r.goal.x = to;
  r.setFloat = std::move(onValue);
  return s.Handle(slot);
}

Tween Move(Transform* t, const Vec3& goal, float duration) { return MoveTween(t, "Move", goal, duration, false, 7); }
// The zeros are fillers, not destinations: MoveX(t, 5, 1) passes the goal (5, 0, 0), and mask 1
// keeps Y and Z out of the tween.
Tween MoveX(Transform* t, float goal, float duration) {
  return MoveTween(t, "MoveX", Vec3(goal, 0, 0), duration, false, 1);
}
Tween MoveY(Transform* t, float goal, float duration) {
  return MoveTween(t, "MoveY", Vec3(0, goal, 0), duration, false, 2);
}
Tween MoveZ(Transform* t, float goal, float duration) {
  return MoveTween(t, "MoveZ", Vec3(0, 0, goal), duration, false, 4);
}
Tween LocalMove(Transform* t, const Vec3& goal, float duration) {
  return MoveTween(t, "LocalMove", goal, duration, true, 7);
}
Tween LocalMoveX(Transform* t, float goal, float duration) {
  return MoveTween(t, "LocalMoveX", Vec3(goal, 0, 0), duration, true, 1);
}
Tween LocalMoveY(Transform* t, float goal, float duration) {
  return MoveTween(t, "LocalMoveY", Vec3(0, goal, 0), duration, true, 2);
}
Tween LocalMoveZ(Transform* t, float goal, float duration) {
  return MoveTween(t, "LocalMoveZ", Vec3(0, 0, goal), duration, true, 4);
}

Tween Rotate(Transform* t, const Vec3& goal, float duration, RotateMode mode) {
  return RotateTween(t, "Rotate", goal, duration, mode, false);
}
Tween LocalRotate(Transform* t, const Vec3& goal, float duration, RotateMode mode) {
  return RotateTween(t, "LocalRotate", goal, duration, mode, true);
}

Tween Scale(Transform* t, const Vec3& goal, float duration) {
  uint32_t slot = 0;
  return OnTransform(Kind::Scale, t, "Scale", goal, duration, slot);
}
// One number serves the three axes: 2 becomes (2, 2, 2).
Tween Scale(Transform* t, float uniformGoal, float duration) { return Scale(t, Vec3(uniformGoal), duration); }

Tween ShakePosition(Transform* t, float duration, const Vec3& strength, int vibrato, float randomness, bool snapping,
                    bool fadeOut) {
  return ShakeTween(Kind::ShakePosition, t, "ShakePosition", duration, strength, vibrato, randomness, snapping,
                    fadeOut);
}
Tween ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool snapping,
                    bool fadeOut) {
  return ShakePosition(t, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut);
}
Tween ShakeRotation(Transform* t, float duration, const Vec3& strength, int vibrato, float randomness, bool fadeOut) {
  return ShakeTween(Kind::ShakeRotation, t, "ShakeRotation", duration, strength, vibrato, randomness, false, fadeOut);
}

Tween Fade(const Object* target, std::function<Vec4()> getColor, std::function<void(const Vec4&)> setColor, float alpha,
           float duration) {
  // The getter and setter are both needed because the whole colour is read and written back even
  // though just its alpha changes.
  if (!target || !getColor || !setColor) {
    Log::Error("Tweens::Fade: needs a target, a colour getter and a colour setter");
    return {};
  }
  TweenSystem& s = Sys();
  const uint32_t slot = s.Create(Kind::Alpha, duration);
  Record& r = s.At(slot);
  r.target = target;
  r.hasTarget = true;
  r.getVec4 = std::move(getColor);
  r.setVec4 = std::move(setColor);
  // The goal alpha is kept in goal.x, although alpha is the w part of the colour itself.
  r.goal.x = alpha;
  return s.Handle(slot);
}

Tween FillAmount(const Object* target, std::function<float()> getFill, std::function<void(float)> setFill, float goal,
                 float duration) {
  if (!target || !getFill || !setFill) {
    Log::Error("Tweens::FillAmount: needs a target, a getter and a setter");
    return {};
  }
  TweenSystem& s = Sys();
  const uint32_t slot = s.Create(Kind::Fill, duration);
  Record& r = s.At(slot);
  r.target = target;
  r.hasTarget = true;
  r.getFloat = std::move(getFill);
  r.setFloat = std::move(setFill);
  // The goal is limited before it is stored: 1.3 becomes 1 and -0.2 becomes 0.
  r.goal.x = Clamp01(goal);
  return s.Handle(slot);
}

Tween Path(Transform* t, const std::vector<Vec3>& waypoints, float duration, const PathOptions& options) {
  uint32_t slot = 0;
  Tween h = OnTransform(Kind::Path, t, "Path", Vec3(0.0f), duration, slot);
  if (h) {
    TweenSystem& s = Sys();
    Record& r = s.At(slot);
    // At least one sample per segment: an option of 0 or less counts as 1.
    r.resolution = std::max(1, options.resolution);
    r.closed = options.closed;
    r.orient = options.orientToPath;
    r.local = options.local;
    auto& pts = s.ExtraOf(r).points;
    // The waypoints are copied, so the caller's vector may change or go away while the tween runs.
    pts.assign(waypoints.begin(), waypoints.end());
  }
  return h;
}

Tween DelayedCall(float seconds, Action action, bool ignoreTimeScale) {
  TweenSystem& s = Sys();
  // The wait is the tween's duration and the action is its completion callback; no value is
  // animated in between.
  const uint32_t slot = s.Create(Kind::Callback, seconds);
  Record& r = s.At(slot);
  r.onComplete = std::move(action);
  r.ignoreTimeScale = ignoreTimeScale;
  return s.Handle(slot);
}

Sequence CreateSequence() {
  TweenSystem& s = Sys();
  const uint32_t slot = s.Create(Kind::Sequence, 0.0);
  s.ExtraOf(s.At(slot));
  return s.SequenceHandle(slot);
}

// Returns 0 when there is no tween system, so this can be called during shutdown or before the
// first tween.
int KillTweensOf(const Object* target, bool complete) {
  TweenSystem* s = Runtime::TryGetSystem<TweenSystem>();
  return s ? s->KillTweensOf(target, complete) : 0;
}

int Kill(int64_t id, bool complete) {
  TweenSystem* s = Runtime::TryGetSystem<TweenSystem>();
  return s ? s->Kill(id, complete) : 0;
}

int KillAll(bool complete) {
  TweenSystem* s = Runtime::TryGetSystem<TweenSystem>();
  return s ? s->KillAll(complete) : 0;
}

bool IsTweening(const Object* target) {
  TweenSystem* s = Runtime::TryGetSystem<TweenSystem>();
  return s && s->IsTweening(target);
}

}  // namespace engine::Tweens
