// The racer's poses and the controller that picks them.
//
// Angle conventions for this rig (limbs hang down their parent's -y):
// a positive x turn swings a limb's end backwards and bends the spine and
// head forward; knees bend with +x, elbows with -x. A left arm is raised
// sideways with -z, a right arm with +z. Every pose is periodic over its
// state's cycle: the sines below use whole numbers of turns per cycle.
#include "content/RacerAnimations.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace engine;

namespace content {

namespace {

// Radians in one full turn, which lets the helpers below take phases and shifts as fractions of a
// turn.
constexpr float kTau = 2.0f * kPi;

/// sin of `turns` whole turns per cycle, shifted by `shift` of a turn.
float Wave(float phase, float turns = 1.0f, float shift = 0.0f) { return std::sin(kTau * (phase * turns + shift)); }
/// 0 at the start of the cycle, 1 halfway, `turns` times per cycle.
float Pulse(float phase, float turns = 1.0f) { return 0.5f - 0.5f * std::cos(kTau * phase * turns); }
// Keeps the positive half of a wave and flattens the rest to 0, for joints that bend during half a
// cycle only.
float Pos(float v) { return std::max(0.0f, v); }
// Zero counts as positive, so the result is 1 or -1 and a snapped joint has no middle position.
float Step(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

using B = Bone;

// Shared shapes.

void ArmsUp(Pose& o, float spread, float elbow) {
  // Sets the four arm bones only; the caller poses the rest. -172 brings the arms forward and up
  // to 8 degrees short of vertical. `elbow` is given as a positive bend and negated here to suit
  // the rig.
  o.Set(B::UpperArmL, -172.0f, 0.0f, -spread);
  o.Set(B::UpperArmR, -172.0f, 0.0f, spread);
  o.Set(B::LowerArmL, -elbow, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -elbow, 0.0f, 0.0f);
}

// The limb angles cancel the tilt of the trunk. Thighs: 78 - 78 = 0, so they hang straight down.
// Arms: 78 + 5 - 83 = 0, the same. Changing the hips or spine means changing these too. `swing`
// moves the left leg with the right arm and the right leg with the left arm, as in a crawl.
void AllFours(Pose& o, float swing) {
  o.Set(B::Hips, 78.0f, 0.0f, 0.0f);
  o.Set(B::Spine, 5.0f, 0.0f, 0.0f);
  o.Set(B::Head, -65.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -78.0f + swing, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -78.0f - swing, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 90.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 90.0f, 0.0f, 0.0f);
  o.Set(B::UpperArmL, -83.0f - swing, 0.0f, 0.0f);
  o.Set(B::UpperArmR, -83.0f + swing, 0.0f, 0.0f);
  o.Set(B::LowerArmL, -5.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -5.0f, 0.0f, 0.0f);
  o.rootOffset = {0.0f, -0.42f, 0.0f};
}

// `shuffle` is added with the same sign on both sides, so the body shifts sideways instead of
// opening and closing. At 8 the arms stand at -92 and 108 and the legs at -22 and 6: one side
// gathers while the other reaches.
void Spread(Pose& o, float shuffle) {
  o.Set(B::Spine, -3.0f, 0.0f, 0.0f);
  o.Set(B::Head, 0.0f, 60.0f, 0.0f);
  o.Set(B::UpperArmL, 0.0f, 0.0f, -100.0f + shuffle);
  o.Set(B::UpperArmR, 0.0f, 0.0f, 100.0f + shuffle);
  o.Set(B::LowerArmL, 0.0f, 0.0f, -10.0f);
  o.Set(B::LowerArmR, 0.0f, 0.0f, 10.0f);
  o.Set(B::UpperLegL, 0.0f, 0.0f, -14.0f - shuffle);
  o.Set(B::UpperLegR, 0.0f, 0.0f, 14.0f - shuffle);
  o.Set(B::LowerLegL, 8.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 8.0f, 0.0f, 0.0f);
}

// Locomotion.

void Run(float p, Pose& o) {
  // `c` runs a quarter turn ahead of `s`, so it shows which way the legs are moving while `s`
  // shows where they are. At p = 0 the left thigh passes the middle on its way forward, c is 1,
  // and the left knee is at 75 against 15 for the right.
  const float s = Wave(p), c = Wave(p, 1.0f, 0.25f);
  o.Set(B::Hips, 0.0f, 6.0f * s, 0.0f);
  // Turns against the hips, so the shoulders stay nearly square: 6 - 8 leaves a twist of 2 degrees
  // at most.
  o.Set(B::Spine, 12.0f, -8.0f * s, 0.0f);
  o.Set(B::Head, -8.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -40.0f * s, 0.0f, 0.0f);
  o.Set(B::UpperLegR, 40.0f * s, 0.0f, 0.0f);
  // The knee folds while its leg swings forward.
  o.Set(B::LowerLegL, 15.0f + 60.0f * Pos(c), 0.0f, 0.0f);
  o.Set(B::LowerLegR, 15.0f + 60.0f * Pos(-c), 0.0f, 0.0f);
  // Each arm swings against the leg on its own side.
  o.Set(B::UpperArmL, 35.0f * s, 0.0f, -8.0f);
  o.Set(B::UpperArmR, -35.0f * s, 0.0f, 8.0f);
  o.Set(B::LowerArmL, -70.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -70.0f, 0.0f, 0.0f);
  // Two rises per cycle, one for each step, between -0.03 and 0.02.
  o.rootOffset = {0.0f, 0.05f * Pulse(p, 2.0f) - 0.03f, 0.0f};
}

// A single slow wave acts as breathing. The head turns against the spine, so the gaze stays almost
// level.
void Idle(float p, Pose& o) {
  const float b = Wave(p);
  o.Set(B::Spine, 2.0f + 1.5f * b, 0.0f, 0.0f);
  o.Set(B::Head, -1.0f - 1.0f * b, 0.0f, 0.0f);
  o.Set(B::UpperArmL, 0.0f, 0.0f, -6.0f - 1.5f * b);
  o.Set(B::UpperArmR, 0.0f, 0.0f, 6.0f + 1.5f * b);
  o.Set(B::LowerArmL, -8.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -8.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, 0.0f, 0.0f, -2.0f);
  o.Set(B::UpperLegR, 0.0f, 0.0f, 2.0f);
  o.rootOffset = {0.0f, 0.005f * b, 0.0f};
}

// The hips lean 25 forward and the thighs fold to -95, so the root has to drop by about 0.38 to
// keep the feet near the ground.
void CrouchStop(float p, Pose& o) {
  const float b = Wave(p);
  o.Set(B::Hips, 25.0f, 0.0f, 0.0f);
  o.Set(B::Spine, 10.0f + 1.5f * b, 0.0f, 0.0f);
  o.Set(B::Head, -25.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -95.0f, 0.0f, -4.0f);
  o.Set(B::UpperLegR, -95.0f, 0.0f, 4.0f);
  o.Set(B::LowerLegL, 110.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 110.0f, 0.0f, 0.0f);
  o.Set(B::UpperArmL, -45.0f, 0.0f, -10.0f);
  o.Set(B::UpperArmR, -45.0f, 0.0f, 10.0f);
  o.Set(B::LowerArmL, -40.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -40.0f, 0.0f, 0.0f);
  o.rootOffset = {0.0f, -0.38f + 0.01f * b, 0.0f};
}

// ArmsUp holds the arms still relative to the spine, and the motion comes from the hips pitching
// by 18 either way. The legs add to it, going from -10 to -40.
void Swing(float p, Pose& o) {
  const float s = Wave(p);
  ArmsUp(o, 4.0f, 5.0f);
  o.Set(B::Hips, 18.0f * s, 0.0f, 0.0f);
  o.Set(B::Spine, -4.0f * s, 0.0f, 0.0f);
  o.Set(B::Head, -10.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -25.0f - 15.0f * s, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -25.0f - 15.0f * s, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 25.0f + 10.0f * s, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 25.0f + 10.0f * s, 0.0f, 0.0f);
}

// The hang of Swing at rest: the hips move 5 degrees instead of 18 and the thighs are held.
void SwingStop(float p, Pose& o) {
  const float s = Wave(p);
  ArmsUp(o, 6.0f, 10.0f);
  o.Set(B::Hips, 5.0f * s, 0.0f, 0.0f);
  o.Set(B::Head, -6.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -8.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -8.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 15.0f + 5.0f * s, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 15.0f + 5.0f * s, 0.0f, 0.0f);
}

void Slide(float p, Pose& o) {
  const float s = Wave(p);
  // Tips the body backwards. With the thighs at about -25 this adds up to -90, a quarter turn from
  // hanging. The root offset below lowers the body to match.
  o.Set(B::Hips, -65.0f, 0.0f, 0.0f);
  o.Set(B::Spine, -10.0f + 2.0f * s, 0.0f, 0.0f);
  o.Set(B::Head, 35.0f, 0.0f, 0.0f);
  // With the hips tipped back the legs point forward along the ground.
  o.Set(B::UpperLegL, -25.0f + 3.0f * s, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -25.0f - 3.0f * s, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 5.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 5.0f, 0.0f, 0.0f);
  o.Set(B::UpperArmL, 35.0f, 0.0f, -35.0f);
  o.Set(B::UpperArmR, 35.0f, 0.0f, 35.0f);
  o.Set(B::LowerArmL, -20.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -20.0f, 0.0f, 0.0f);
  o.rootOffset = {0.0f, -0.62f + 0.01f * s, 0.0f};
}

// One wave drives all four limbs. At a = 1 the left arm is at -175 with its elbow at -20, while
// the right is at -125 with its elbow at -50. The left leg is then nearly straight and the right
// thigh is raised to -65. Half a cycle later the sides have changed places.
void Climb(float p, Pose& o) {
  const float a = Wave(p);
  const float up = 0.5f * (1.0f + a);  // 1 when the left hand reaches highest
  o.Set(B::Spine, 8.0f, 0.0f, 0.0f);
  o.Set(B::Head, -20.0f, 0.0f, 0.0f);
  o.Set(B::UpperArmL, -150.0f - 25.0f * a, 0.0f, -5.0f);
  o.Set(B::UpperArmR, -150.0f + 25.0f * a, 0.0f, 5.0f);
  o.Set(B::LowerArmL, -20.0f - 30.0f * (1.0f - up), 0.0f, 0.0f);
  o.Set(B::LowerArmR, -20.0f - 30.0f * up, 0.0f, 0.0f);
  // The leg opposite the reaching hand steps up.
  o.Set(B::UpperLegL, -35.0f + 30.0f * a, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -35.0f - 30.0f * a, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 30.0f + 40.0f * (1.0f - up), 0.0f, 0.0f);
  o.Set(B::LowerLegR, 30.0f + 40.0f * up, 0.0f, 0.0f);
  o.rootOffset = {0.0f, 0.03f * Wave(p, 2.0f), 0.0f};
}

// A frozen, uneven moment of the climb, left hand and left knee high. Only the spine moves.
void ClimbStop(float p, Pose& o) {
  const float b = Wave(p);
  o.Set(B::Spine, 8.0f + 1.0f * b, 0.0f, 0.0f);
  o.Set(B::Head, -18.0f, 0.0f, 0.0f);
  o.Set(B::UpperArmL, -155.0f, 0.0f, -5.0f);
  o.Set(B::UpperArmR, -140.0f, 0.0f, 5.0f);
  o.Set(B::LowerArmL, -30.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -35.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -40.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -10.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 55.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 20.0f, 0.0f, 0.0f);
}

void Cling(float p, Pose& o) { Spread(o, 8.0f * Wave(p)); }

// Spread comes first, because it sets the spine as well. The later Set keeps the same -3 as its
// centre and adds the breathing.
void ClingStop(float p, Pose& o) {
  Spread(o, 0.0f);
  o.Set(B::Spine, -3.0f + 1.0f * Wave(p), 0.0f, 0.0f);
}

void Crawl(float p, Pose& o) {
  AllFours(o, 20.0f * Wave(p));
  // Must follow AllFours, which assigns the whole offset. The height then varies by 0.015 around
  // -0.42.
  o.rootOffset.y += 0.015f * Wave(p, 2.0f);
}

void CrawlStop(float p, Pose& o) {
  AllFours(o, 0.0f);
  o.Set(B::Spine, 5.0f + 1.5f * Wave(p), 0.0f, 0.0f);
}

// The thigh moves between 0 and -70, and the knee bends further only in the raised half: at s = 1
// they are at -70 and 90, at s = -1 at 0 and 15.
void Stair(float p, Pose& o) {
  const float s = Wave(p);
  o.Set(B::Spine, 18.0f, 0.0f, 0.0f);
  o.Set(B::Head, -12.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -35.0f - 35.0f * s, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -35.0f + 35.0f * s, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 15.0f + 75.0f * Pos(s), 0.0f, 0.0f);
  o.Set(B::LowerLegR, 15.0f + 75.0f * Pos(-s), 0.0f, 0.0f);
  o.Set(B::UpperArmL, 30.0f * s, 0.0f, -6.0f);
  o.Set(B::UpperArmR, -30.0f * s, 0.0f, 6.0f);
  o.Set(B::LowerArmL, -60.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -60.0f, 0.0f, 0.0f);
  o.rootOffset = {0.0f, 0.06f * Pulse(p, 2.0f) - 0.04f, 0.0f};
}

// One foot rests a step higher. UpperLegR isn't set here, so it keeps whatever the pose came in
// with.
void StairStop(float p, Pose& o) {
  const float b = Wave(p);
  o.Set(B::Spine, 12.0f + 1.5f * b, 0.0f, 0.0f);
  o.Set(B::Head, -8.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -55.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 70.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 5.0f, 0.0f, 0.0f);
  o.Set(B::UpperArmL, -10.0f, 0.0f, -8.0f);
  o.Set(B::UpperArmR, -10.0f, 0.0f, 8.0f);
  o.Set(B::LowerArmL, -25.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -25.0f, 0.0f, 0.0f);
}

// Thighs at -90 and shins at +90 cancel out, so the shins hang straight. The root drops by 0.45 to
// seat height.
void Sit(float p, Pose& o) {
  const float b = Wave(p);
  o.Set(B::Spine, -4.0f + 1.5f * b, 0.0f, 0.0f);
  o.Set(B::Head, 2.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -90.0f, 0.0f, -3.0f);
  o.Set(B::UpperLegR, -90.0f, 0.0f, 3.0f);
  o.Set(B::LowerLegL, 90.0f, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 90.0f, 0.0f, 0.0f);
  // Hands resting on the knees.
  o.Set(B::UpperArmL, -35.0f, 0.0f, -10.0f);
  o.Set(B::UpperArmR, -35.0f, 0.0f, 10.0f);
  o.Set(B::LowerArmL, -35.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -35.0f, 0.0f, 0.0f);
  o.rootOffset = {0.0f, -0.45f, 0.0f};
}

// Dances.

void ArmsWave(float p, Pose& o) {
  // The arms share the sign of `s`, so they sway to one side together: at s = 1 they are at -130
  // and 170. `bounce` runs twice per cycle and dips the root as the knees bend.
  const float s = Wave(p), bounce = Pulse(p, 2.0f);
  o.Set(B::Hips, 0.0f, 0.0f, 8.0f * s);
  o.Set(B::Spine, 0.0f, 0.0f, -6.0f * s);
  o.Set(B::Head, 0.0f, 0.0f, 6.0f * s);
  o.Set(B::UpperArmL, 0.0f, 0.0f, -150.0f + 20.0f * s);
  o.Set(B::UpperArmR, 0.0f, 0.0f, 150.0f + 20.0f * s);
  o.Set(B::LowerArmL, 0.0f, 0.0f, -20.0f * s);
  o.Set(B::LowerArmR, 0.0f, 0.0f, -20.0f * s);
  o.Set(B::UpperLegL, -10.0f * bounce, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -10.0f * bounce, 0.0f, 0.0f);
  o.Set(B::LowerLegL, 20.0f * bounce, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 20.0f * bounce, 0.0f, 0.0f);
  o.rootOffset = {0.0f, -0.03f * bounce, 0.0f};
}

// The right arm travels between -160, pointing up, and -40, pointing down. Pos lifts the right
// knee only in the upward half.
void PointUpDown(float p, Pose& o) {
  const float s = Wave(p);
  o.Set(B::Hips, 0.0f, 15.0f * s, 0.0f);
  o.Set(B::Head, 0.0f, -10.0f * s, 0.0f);
  o.Set(B::UpperArmR, -100.0f - 60.0f * s, 0.0f, 30.0f);
  o.Set(B::LowerArmR, -5.0f, 0.0f, 0.0f);
  // Left fist on the hip, elbow out.
  o.Set(B::UpperArmL, 10.0f, 0.0f, -45.0f);
  o.Set(B::LowerArmL, -100.0f, 0.0f, 0.0f);
  o.Set(B::UpperLegR, -20.0f * Pos(s), 0.0f, 5.0f);
  o.Set(B::LowerLegR, 25.0f * Pos(s), 0.0f, 0.0f);
}

// Two squats per cycle. Knees, spine and root share `squat`, so the body sinks by 0.12 just as the
// legs fold.
void SquatPump(float p, Pose& o) {
  const float s = Wave(p, 2.0f), squat = Pulse(p, 2.0f);
  o.Set(B::Spine, 10.0f + 10.0f * squat, 0.0f, 0.0f);
  o.Set(B::UpperLegL, -35.0f * squat, 0.0f, -8.0f);
  o.Set(B::UpperLegR, -35.0f * squat, 0.0f, 8.0f);
  o.Set(B::LowerLegL, 70.0f * squat, 0.0f, 0.0f);
  o.Set(B::LowerLegR, 70.0f * squat, 0.0f, 0.0f);
  o.Set(B::UpperArmL, -60.0f - 50.0f * s, 0.0f, -10.0f);
  o.Set(B::UpperArmR, -60.0f - 50.0f * s, 0.0f, 10.0f);
  o.Set(B::LowerArmL, -60.0f, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -60.0f, 0.0f, 0.0f);
  o.rootOffset = {0.0f, -0.12f * squat, 0.0f};
}

void Spin(float p, Pose& o) {
  const float s = Wave(p, 2.0f);
  // A straight ramp rather than a sine. It still loops smoothly because 360 degrees is the same
  // direction as 0; any part of a turn left over would show as a jump.
  o.Set(B::Hips, 0.0f, 360.0f * p, 0.0f);
  o.Set(B::Head, -5.0f, 0.0f, 0.0f);
  o.Set(B::UpperArmL, 0.0f, 0.0f, -85.0f);
  o.Set(B::UpperArmR, 0.0f, 0.0f, 85.0f);
  o.Set(B::LowerArmL, 0.0f, 0.0f, -15.0f * s);
  o.Set(B::LowerArmR, 0.0f, 0.0f, 15.0f * s);
  o.Set(B::UpperLegL, 0.0f, 0.0f, -4.0f);
  o.Set(B::UpperLegR, 0.0f, 0.0f, 4.0f);
  o.rootOffset = {0.0f, 0.02f * Pulse(p, 4.0f), 0.0f};
}

void Robot(float p, Pose& o) {
  // Held angles that snap over, for a mechanical look.
  const float tick = Step(Wave(p)), tock = Step(Wave(p, 1.0f, 0.25f));
  // The hips sway smoothly while the other joints snap. `tick` flips at the start and middle of
  // the cycle and `tock` at the quarters between, so some joint snaps every quarter cycle.
  o.Set(B::Hips, 0.0f, 0.0f, 4.0f * Wave(p));
  o.Set(B::Spine, 0.0f, 15.0f * tock, 0.0f);
  o.Set(B::Head, 0.0f, 30.0f * tick, 0.0f);
  o.Set(B::UpperArmL, 0.0f, 0.0f, -90.0f);
  o.Set(B::UpperArmR, 0.0f, 0.0f, 90.0f);
  o.Set(B::LowerArmL, -90.0f + 40.0f * tick, 0.0f, 0.0f);
  o.Set(B::LowerArmR, -90.0f - 40.0f * tick, 0.0f, 0.0f);
  o.Set(B::UpperLegL, 0.0f, 0.0f, -6.0f);
  o.Set(B::UpperLegR, 0.0f, 0.0f, 6.0f);
}

// Arms go from 20 to 170 degrees and legs from 3 to 21, widest at half cycle. The hop peaks at one
// and three quarters, while the limbs are on their way between closed and open.
void JumpingJacks(float p, Pose& o) {
  const float open = Pulse(p);
  o.Set(B::UpperArmL, 0.0f, 0.0f, -(20.0f + 150.0f * open));
  o.Set(B::UpperArmR, 0.0f, 0.0f, 20.0f + 150.0f * open);
  o.Set(B::UpperLegL, 0.0f, 0.0f, -(3.0f + 18.0f * open));
  o.Set(B::UpperLegR, 0.0f, 0.0f, 3.0f + 18.0f * open);
  o.Set(B::Head, -5.0f * open, 0.0f, 0.0f);
  o.rootOffset = {0.0f, 0.08f * Pulse(p, 2.0f), 0.0f};
}

// One row of the tables below. `cycleSeconds` is the time a pose takes to run through its phase
// once.
struct StateEntry {
  std::string_view name;
  void (*pose)(float, Pose&);
  float cycleSeconds;
};

// Each name here doubles as the parameter that turns the state on, so it must also stand in
// kRacerParameters. The order is that of kRacerStates in the header, and a new state needs an
// entry in both places.
constexpr StateEntry kLocomotion[] = {
    {"Run", Run, 0.66f},
    {"Idle", Idle, 3.2f},
    {"CrouchStop", CrouchStop, 2.4f},
    {"Swing", Swing, 1.4f},
    {"SwingStop", SwingStop, 2.6f},
    {"Slide", Slide, 0.8f},
    {"Climb", Climb, 1.0f},
    {"ClimbStop", ClimbStop, 2.5f},
    {"Cling", Cling, 1.2f},
    {"ClingStop", ClingStop, 2.8f},
    {"Crawl", Crawl, 0.9f},
    {"CrawlStop", CrawlStop, 2.4f},
    {"Stair", Stair, 0.75f},
    {"StairStop", StairStop, 2.4f},
    {"Sit", Sit, 3.0f},
};

// These names are no parameters: a dance is entered by playing its state by name.
constexpr StateEntry kDances[] = {
    {"Dance0", ArmsWave, 1.0f}, {"Dance1", PointUpDown, 1.2f}, {"Dance2", SquatPump, 1.6f},
    {"Dance3", Spin, 1.6f},     {"Dance4", Robot, 1.0f},       {"Dance5", JumpingJacks, 0.9f},
};

}  // namespace

// Gathers the whole description first and moves it into Create at the end, so `d` is not to be
// used after that.
std::shared_ptr<const AnimatorController> MakeRacerAnimatorController() {
  AnimatorControllerDesc d;
  d.name = "Racer";
  d.defaultState = "Idle";
  // All parameters are declared, including "SwingEnd", which no transition tests.
  for (std::string_view p : kRacerParameters) d.parameters.push_back({std::string(p)});
  for (const StateEntry& s : kLocomotion) {
    d.states.push_back({std::string(s.name), s.pose, s.cycleSeconds});
    // The game keeps exactly one of these parameters on: the pose's own.
    d.transitions.push_back({"", std::string(s.name), {{std::string(s.name), true}}, kRacerFadeSeconds});
  }
  for (const StateEntry& s : kDances) {
    AnimatorStateDesc st{std::string(s.name), s.pose, s.cycleSeconds};
    // Without this, a locomotion parameter that is still on, such as "Idle", would pull the racer
    // out of the dance through the transitions above, whose empty source name stands for any
    // state.
    st.exitsOnAnyState = false;
    d.states.push_back(std::move(st));
  }
  return AnimatorController::Create(std::move(d));
}

}  // namespace content
