// Move, rotate, scale, shake, fade and fill tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/TestWorld.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

struct TransformTweens : ::testing::Test {
  TestWorld world;
  // The position is set after parenting and in world space, so pos is where the object ends up
  // whatever the parent's transform.
  Transform* Make(const Vec3& pos = Vec3(0.0f), GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create("obj", parent);
    go->transform()->position(pos);
    return go->transform();
  }
};

// Moves x by one unit per frame: somebody else driving another axis.
struct Drifter : Component {
  void Update() override { transform()->Translate(Vec3(1, 0, 0)); }
};

void ExpectNear(const Vec3& a, const Vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Angle between two rotations in degrees.
float AngleBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped. Rounding can push it just above 1, where acos gives NaN, hence the min. A dot of
  // 0.7071 gives 2 * 45 = 90 degrees.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

}  // namespace

TEST_F(TransformTweens, MoveReachesItsWorldGoalUnderAMovedParent) {
  Transform* parent = Make(Vec3(100, 0, 0));
  parent->localScale(Vec3(2.0f));
  parent->eulerAngles(Vec3(0, 90, 0));
  Transform* child = Make(Vec3(100, 0, 0), parent->gameObject());
  Transform* local = Make(Vec3(0, 0, 0), parent->gameObject());
  Tweens::Move(child, Vec3(10, 20, 30), 1.0f).SetEase(Ease::Linear);
  Tweens::LocalMove(local, Vec3(1, 2, 3), 1.0f);
  world.Seconds(0.5);
  // Halfway in a straight line in world space: x from 100 to 10 is 55, y from 0 to 20 is 10 and z
  // from 0 to 30 is 15. Using the goal as a local position would miss this under the turned and
  // scaled parent.
  ExpectNear(child->position(), Vec3(55, 10, 15), 1e-3f);
  world.Seconds(0.5);
  ExpectNear(child->position(), Vec3(10, 20, 30), 1e-3f);
  EXPECT_EQ(local->localPosition(), Vec3(1, 2, 3));
}

TEST_F(TransformTweens, OneAxisMoveLeavesTheOtherAxesAlone) {
  Transform* t = Make(Vec3(0, 0, 5));
  t->gameObject()->AddComponent<Drifter>();
  Tweens::MoveY(t, 4.0f, 1.0f);
  world.Frames(60);
  // Drifter adds 60 to x during the tween. A MoveY that wrote back a whole position stored at the
  // start would undo that.
  EXPECT_EQ(t->position(), Vec3(60, 4, 5));
}

TEST_F(TransformTweens, RelativeMoveAndScaleAddToTheStart) {
  Transform* t = Make(Vec3(1, 1, 1));
  t->localScale(Vec3(2.0f));
  // The vector is a change and not a goal: y ends at 1 + 3 = 4, and below the x scale at 2 + 1 = 3
  // while its zeros leave the rest.
  Tweens::Move(t, Vec3(0, 3, 0), 0.5f).SetRelative();
  Tweens::Scale(t, Vec3(1, 0, 0), 0.5f).SetRelative();
  world.Seconds(0.5);
  EXPECT_EQ(t->position(), Vec3(1, 4, 1));
  EXPECT_EQ(t->localScale(), Vec3(3, 2, 2));
}

TEST_F(TransformTweens, RotateTakesTheWayItsModeSays) {
  struct Case {
    const char* why;
    float fromY, goalY;
    RotateMode mode;
    float halfwayY;  // world Y angle read back halfway (linear ease)
  };
  // Halfway angles tell the routes apart where the end alone cannot. From 0 to 270 the short way
  // is -90, so halfway reads 315, while the written way reads 135. LocalAxisAdd turns by 180 from
  // 30, passing 120 and ending at 210.
  const Case cases[] = {
      {"shorter way across 0", 350.0f, 10.0f, RotateMode::Fast, 0.0f},
      {"shorter way back across 0", 10.0f, 350.0f, RotateMode::Fast, 0.0f},
      {"three quarters forward is one quarter back", 0.0f, 270.0f, RotateMode::Fast, 315.0f},
      {"beyond 360 goes the written way", 0.0f, 270.0f, RotateMode::FastBeyond360, 135.0f},
      {"beyond 360 makes whole turns", 0.0f, 720.0f, RotateMode::FastBeyond360, 0.0f},
      {"local axis add turns by the amount", 30.0f, 180.0f, RotateMode::LocalAxisAdd, 120.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestWorld w;
    Transform* t = Make();
    t->eulerAngles(Vec3(0, c.fromY, 0));
    float quarterY = -1.0f;
    Tweens::Rotate(t, Vec3(0, c.goalY, 0), 1.0f, c.mode).SetEase(Ease::Linear);
    w.Seconds(0.25);
    quarterY = t->eulerAngles().y;
    w.Seconds(0.25);
    // DeltaAngle compares across the wrap, so a reading of 359.99 counts as close to 0.
    EXPECT_NEAR(DeltaAngle(t->eulerAngles().y, c.halfwayY), 0.0f, 0.05f);
    // Halfway through two turns the object is at 360 degrees and looks as if it had never moved.
    // Only the reading at a quarter, 180 degrees, proves that it turns.
    if (c.mode == RotateMode::FastBeyond360 && c.goalY == 720.0f) {
      EXPECT_NEAR(quarterY, 180.0f, 0.05f);
    }
    w.Seconds(0.5);
    const float endY = c.mode == RotateMode::LocalAxisAdd ? c.fromY + c.goalY : c.goalY;
    EXPECT_LT(AngleBetween(t->rotation(), Euler(Vec3(0, endY, 0))), 0.05f);
  }
}

TEST_F(TransformTweens, RotateGoalIsWorldEulerAnglesUnderATurnedParent) {
  Transform* parent = Make();
  parent->eulerAngles(Vec3(0, 45, 0));
  Transform* child = Make(Vec3(0.0f), parent->gameObject());
  Transform* local = Make(Vec3(0.0f), parent->gameObject());
  // The goal is a world angle, so the parent's 45 degrees must not be added to it. LocalRotate
  // below is relative to the parent, and its object ends up facing 145 degrees in the world.
  Tweens::Rotate(child, Vec3(20, 100, 0), 0.5f);
  Tweens::LocalRotate(local, Vec3(0, 100, 0), 0.5f);
  world.Seconds(0.5);
  EXPECT_LT(AngleBetween(child->rotation(), Euler(Vec3(20, 100, 0))), 0.05f);
  EXPECT_LT(AngleBetween(local->localRotation(), Euler(Vec3(0, 100, 0))), 0.05f);
}

TEST_F(TransformTweens, FadeOwnsOnlyTheAlphaAndFillStaysInRange) {
  struct Img : Component {
    Vec4 color{1, 0, 0, 1};
    float fill = 0.0f;
  };
  Img* img = GameObject::Create("img")->AddComponent<Img>();
  Tweens::Fade(
      img, [img] { return img->color; }, [img](const Vec4& c) { img->color = c; }, 0.0f, 1.0f)
      .SetEase(Ease::Linear);
  float highest = 0.0f;
  // OutElastic rises above 1 on its way, so the setter records the highest value it is given.
  // Checking only the final fill would not show an excess in between.
  Tweens::FillAmount(
      img, [img] { return img->fill; },
      [&, img](float f) {
        img->fill = f;
        highest = std::max(highest, f);
      },
      1.0f, 1.0f)
      .SetEase(Ease::OutElastic);
  world.Seconds(0.5);
  EXPECT_NEAR(img->color.w, 0.5f, 1e-3f);
  img->color = Vec4(0, 1, 0, img->color.w);  // someone else recolours it
  world.Seconds(0.5);
  // The new green survives to the end, so the tween must read the current colour on each write and
  // replace the alpha alone; a colour kept from the start would turn it red again.
  EXPECT_EQ(img->color, Vec4(0, 1, 0, 0));
  EXPECT_EQ(img->fill, 1.0f);
  EXPECT_LE(highest, 1.0f) << "an overshooting ease is clamped";
}

namespace {

struct ShakeTrace {
  std::vector<Vec3> offsets;  // per frame, from the origin
  Vec3 end;
};

// Each run gets a world of its own and seeds the random generator before the tween starts, so the
// trace depends only on the arguments. The origin is away from zero to show that the shake goes
// around the object's own place.
ShakeTrace RunPositionShake(uint64_t seed, const Vec3& strength, bool fadeOut, float duration = 1.0f) {
  TestWorld w;
  Random::InitState(seed);
  GameObject* go = GameObject::Create("shaker");
  const Vec3 origin(3.25f, -1.5f, 7.125f);
  go->transform()->position(origin);
  ShakeTrace trace;
  Tweens::ShakePosition(go->transform(), duration, strength, 10, 90.0f, false, fadeOut)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { trace.offsets.push_back(go->transform()->position() - origin); });
  // Running half a second past the end shows that nothing moves the object after the shake is
  // over.
  w.Seconds(duration + 0.5);
  trace.end = go->transform()->position() - origin;
  return trace;
}

// Looks at frames from `from` up to but not including `to`, cut off at the end of the list. An
// empty range gives 0.
float Peak(const std::vector<Vec3>& v, size_t from, size_t to, int axis) {
  float m = 0.0f;
  for (size_t i = from; i < to && i < v.size(); ++i) m = std::max(m, std::fabs(v[i][axis]));
  return m;
}

}  // namespace

TEST_F(TransformTweens, PositionShakeWithFadeOutReturnsExactlyToItsOrigin) {
  const ShakeTrace t = RunPositionShake(11, Vec3(0, 1, 0), true);
  EXPECT_EQ(t.end, Vec3(0.0f)) << "exactly, not nearly";
  ASSERT_GE(t.offsets.size(), 59u);
  const size_t n = t.offsets.size();
  int signChanges = 0;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(t.offsets[i].x, 0.0f) << "axes without strength stay still";
    EXPECT_EQ(t.offsets[i].z, 0.0f);
    EXPECT_LE(std::fabs(t.offsets[i].y), 1.0f + 1e-5f);
    // A change between positive and not positive counts as one swing to the other side.
    if (i > 0 && (t.offsets[i].y > 0) != (t.offsets[i - 1].y > 0)) ++signChanges;
  }
  EXPECT_GT(Peak(t.offsets, 0, n / 4, 1), 0.6f);
  EXPECT_LT(Peak(t.offsets, 3 * n / 4, n, 1), 0.35f) << "dies away";
  // Vibrato 10 for one second: ten legs, each swinging to the other side.
  EXPECT_GE(signChanges, 8);
  EXPECT_LE(signChanges, 10);
}

TEST_F(TransformTweens, ShakeWithoutFadeKeepsItsStrengthAndStillEndsAtTheOrigin) {
  const ShakeTrace t = RunPositionShake(5, Vec3(2, 0, 1), false);
  EXPECT_EQ(t.end, Vec3(0.0f));
  const size_t n = t.offsets.size();
  // The direction is random, so one axis alone may stay small and the two peaks are added. The
  // last six frames, about a tenth of the pass, are left out because the object may already be
  // heading back to the origin.
  EXPECT_GT(Peak(t.offsets, n / 2, n - 6, 0) + Peak(t.offsets, n / 2, n - 6, 2), 0.9f);
  for (const Vec3& o : t.offsets) {
    EXPECT_EQ(o.y, 0.0f);
    // Offsets stay inside the ellipsoid the strength spans.
    EXPECT_LE((o.x / 2) * (o.x / 2) + o.z * o.z, 1.0f + 1e-4f);
  }
}

TEST_F(TransformTweens, ShakesRepeatWithTheSameSeedAndDifferWithAnother) {
  const ShakeTrace a = RunPositionShake(42, Vec3(1, 1, 1), true);
  const ShakeTrace b = RunPositionShake(42, Vec3(1, 1, 1), true);
  const ShakeTrace c = RunPositionShake(43, Vec3(1, 1, 1), true);
  // Exact equality over all frames: the same seed must give the same motion, not merely a similar
  // one.
  EXPECT_EQ(a.offsets, b.offsets);
  EXPECT_NE(a.offsets, c.offsets);
}

TEST_F(TransformTweens, RotationShakeStaysOnItsAxesAndEndsAtTheStartRotation) {
  Transform* t = Make();
  t->rotation(Euler(Vec3(10, 200, 0)));
  // The rotation is read back so that the exact comparison at the end uses what the transform
  // itself reports.
  const Quat start = t->rotation();
  float peak = 0.0f;
  Tweens::ShakeRotation(t, 0.3f, Vec3(0, 50, 0), 10, 90.0f, false).OnUpdate([&] {
    const Vec3 e = t->eulerAngles();
    EXPECT_NEAR(DeltaAngle(e.x, 10.0f), 0.0f, 0.01f);
    EXPECT_NEAR(DeltaAngle(e.z, 0.0f), 0.0f, 0.01f);
    // Measured from the starting 200 degrees, so the peak is the swing itself, which may not
    // exceed the strength of 50.
    peak = std::max(peak, std::fabs(DeltaAngle(200.0f, e.y)));
  });
  world.Seconds(0.5);
  EXPECT_GT(peak, 20.0f);
  EXPECT_LE(peak, 50.0f + 0.01f);
  EXPECT_EQ(t->rotation(), start);
}
