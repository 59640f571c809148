// Making tweens: one function per kind. Durations are seconds of game time
// unless SetUpdate(true) says real time; positions are world positions unless
// the name says local; rotations are Euler degrees; scales are local scales.
// Every tween starts with the default ease (OutQuad), one loop and no delay.
// A null transform or target logs an error and gives an empty handle.
//
//   Tweens::Move(tr, goal, 1.0f).SetEase(Ease::InOutSine).OnComplete(next);
//   Tweens::DelayedCall(0.5f, [this] { Restart(); }).SetTarget(this);
//   Tweens::ShakePosition(tr, 0.5f, Vec3(0, 1, 0));   // vibrato 10, randomness 90, fades out
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Object;
class Transform;

/// Options of a path tween.
struct PathOptions {
  /// Arc-length samples per segment between two waypoints; more gives a more even speed.
  int resolution = 10;
  /// Also run from the last waypoint back to the first.
  bool closed = false;
  /// Turn the object to face along the path (forward = direction of travel, world up kept).
  bool orientToPath = false;
  /// Waypoints are local positions (relative to the parent) instead of world positions.
  bool local = false;
};

namespace Tweens {

// Values through a getter and a setter. The getter gives the start value
// when the tween starts.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float goal, float duration);
Tween To(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& goal, float duration);
Tween To(std::function<Vec4()> getter, std::function<void(const Vec4&)> setter, const Vec4& goal, float duration);
/// A float running from `from` to `to`, handed to onValue at every update.
Tween Value(float from, float to, float duration, std::function<void(float)> onValue);

// Position: world (Move) or local (LocalMove), all axes or one; a one-axis
// tween leaves the other axes to whoever else moves them.
Tween Move(Transform* t, const Vec3& goal, float duration);
Tween MoveX(Transform* t, float goal, float duration);
Tween MoveY(Transform* t, float goal, float duration);
Tween MoveZ(Transform* t, float goal, float duration);
Tween LocalMove(Transform* t, const Vec3& goal, float duration);
Tween LocalMoveX(Transform* t, float goal, float duration);
Tween LocalMoveY(Transform* t, float goal, float duration);
Tween LocalMoveZ(Transform* t, float goal, float duration);

/// Turns to the world Euler angles `goal` (degrees); see RotateMode.
Tween Rotate(Transform* t, const Vec3& goal, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform* t, const Vec3& goal, float duration, RotateMode mode = RotateMode::Fast);

/// Local scale.
Tween Scale(Transform* t, const Vec3& goal, float duration);
Tween Scale(Transform* t, float uniformGoal, float duration);

/// Shakes the local position around where it is when the shake starts.
/// strength: largest offset per axis, in units (axes at 0 stay still);
/// vibrato: turning points per second; randomness: how far (degrees) each
/// new direction may stray from straight back; snapping: offsets in whole
/// units; fadeOut: the swing dies away linearly. Either way the shake ends
/// exactly at its origin. Random draws come from engine::Random.
Tween ShakePosition(Transform* t, float duration, const Vec3& strength, int vibrato = 10, float randomness = 90.0f,
                    bool snapping = false, bool fadeOut = true);
Tween ShakePosition(Transform* t, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                    bool snapping = false, bool fadeOut = true);
/// Shakes the local rotation: strength in Euler degrees per axis, added to
/// the Euler angles at the start. Ends exactly at the starting rotation.
Tween ShakeRotation(Transform* t, float duration, const Vec3& strength, int vibrato = 10, float randomness = 90.0f,
                    bool fadeOut = true);

/// Fades the alpha of a colour (rgba, alpha in w) on `target`; red, green and
/// blue are read anew at every update, so only the alpha is the tween's.
Tween Fade(const Object* target, std::function<Vec4()> getColor, std::function<void(const Vec4&)> setColor, float alpha,
           float duration);
/// Runs a fill amount to `goal`; values stay in [0, 1] even with overshooting eases.
Tween FillAmount(const Object* target, std::function<float()> getFill, std::function<void(float)> setFill, float goal,
                 float duration);

/// Moves along a Catmull-Rom curve from where the object is when the tween
/// starts through every waypoint in order, at constant speed over the arc
/// length (the ease shapes the progress along it). A first waypoint equal to
/// the start position is not visited twice.
Tween Path(Transform* t, const std::vector<Vec3>& waypoints, float duration, const PathOptions& options = {});

/// Runs `action` once after `seconds`, on real time unless ignoreTimeScale is
/// false. It has no target: give it one with SetTarget(owner) when the
/// action reaches into an object that may be destroyed first.
Tween DelayedCall(float seconds, Action action, bool ignoreTimeScale = true);

/// An empty sequence on game time.
Sequence CreateSequence();

/// Kills the tweens of exactly this object. Returns how many.
int KillTweensOf(const Object* target, bool complete = false);
/// Kills the tweens with this id (see Tween::SetId). Returns how many.
int Kill(int64_t id, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object* target);

}  // namespace Tweens
}  // namespace engine
