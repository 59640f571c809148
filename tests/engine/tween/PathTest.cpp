// The Catmull-Rom path and path tweens: through every waypoint, at constant speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/TestWorld.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// The markers are unevenly spaced, not on one line and without repeats, so each one counts as a
// waypoint and constant speed is not a given.
const std::vector<Vec3> kCourse = {{0, 0, 0}, {4, 1, 2}, {6, 3, 7}, {2, -1, 9}, {-3, 0, 5}};

float Dist(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

}  // namespace

TEST(TweenPathTest, PassesThroughEveryWaypointAndSpacesDistanceEvenly) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    TweenPath path;
    path.Build(nullptr, kCourse, closed, 10);
    ASSERT_EQ(path.waypointCount(), int(kCourse.size()));
    // Waypoints are compared exactly: the distance reported for a waypoint must lead back to that
    // very point, not to a nearby spot on the curve.
    for (int i = 0; i < path.waypointCount(); ++i)
      EXPECT_EQ(path.PointAtDistance(path.WaypointDistance(i)), kCourse[size_t(i)]) << "waypoint " << i;
    EXPECT_EQ(path.PointAtDistance(path.Length()), closed ? kCourse.front() : kCourse.back());
    // Equal steps in distance are equal steps along the curve.
    const int steps = 400;
    // The shortest and longest step are compared as a ratio, which needs no expected step length.
    // The one percent allows for chords cutting bends slightly.
    float lo = 1e9f, hi = 0.0f;
    Vec3 prev = path.PointAtDistance(0.0f);
    for (int k = 1; k <= steps; ++k) {
      const Vec3 p = path.PointAtDistance(path.Length() * float(k) / float(steps));
      lo = std::min(lo, Dist(p, prev));
      hi = std::max(hi, Dist(p, prev));
      prev = p;
    }
    EXPECT_LT(hi / lo, 1.01f);
  }
  TweenPath open, closed;
  open.Build(nullptr, kCourse, false, 10);
  closed.Build(nullptr, kCourse, true, 10);
  // Closing adds a span at least as long as the straight line from the last marker to the first.
  // The factor 0.9 leaves room for the other spans, whose shape near the ends changes when the
  // path closes.
  EXPECT_GT(closed.Length(), open.Length() + Dist(kCourse.back(), kCourse.front()) * 0.9f);
}

TEST(TweenPathTest, LeadPointAndRepeatsAreVisitedOnce) {
  TweenPath path;
  const Vec3 start(0, 0, 0);
  // The lead point equals the first marker and (1, 0, 0) comes twice, so five entries shrink to
  // three waypoints at x = 0, 1 and 3.
  path.Build(&start, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}}, false, 10);
  EXPECT_EQ(path.waypointCount(), 3);
  EXPECT_NEAR(path.Length(), 3.0f, 1e-5f);
  TweenPath single;
  // Lead point and marker coincide, leaving a path of length zero that must still answer any
  // percent with that point.
  single.Build(&start, {start}, false, 10);
  EXPECT_EQ(single.Length(), 0.0f);
  EXPECT_EQ(single.PointAtPercent(0.7f), start);
}

TEST(PathTweenTest, MovesAtConstantSpeedAndReachesEachMarkerOnTime) {
  // Collinear markers 0, 1, 3 and 6 units along x: the curve is the line, so
  // at constant speed x grows by 2 units per second over a 3-second pass.
  struct Case {
    const char* why;
    std::vector<Vec3> points;
  };
  const Case cases[] = {
      {"starts from where the object is", {{1, 0, 0}, {3, 0, 0}, {6, 0, 0}}},
      {"a first marker at the start is not visited twice", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TestWorld w;
    Transform* t = GameObject::Create("runner")->transform();
    Tween tw = Tweens::Path(t, c.points, 3.0f, PathOptions{50}).SetEase(Ease::Linear);
    // The 180 frames of 1/60 second cover the pass exactly; at frame 90, for example, x must be 3.
    for (int frame = 1; frame <= 180; ++frame) {
      w.Frames(1);
      const float seconds = float(frame) / 60.0f;
      EXPECT_NEAR(t->position().x, 2.0f * seconds, 2e-3f) << "frame " << frame;
      EXPECT_EQ(t->position().y, 0.0f);
    }
    EXPECT_EQ(t->position(), Vec3(6, 0, 0));
    EXPECT_FALSE(tw.IsActive());
  }
}

TEST(PathTweenTest, ThreeDimensionalPassVisitsEveryMarkerAtEvenSpeed) {
  TestWorld w;
  Transform* t = GameObject::Create("runner")->transform();
  t->position(kCourse.front());
  // The trail begins with the starting position, so the first step is measured like the others.
  std::vector<Vec3> trail = {t->position()};
  Tweens::Path(t, kCourse, 4.0f).SetEase(Ease::Linear).OnUpdate([&] { trail.push_back(t->position()); });
  // Half a second more than the pass needs. Updates after the end would add steps of zero length
  // and break the ratio check below.
  w.Seconds(4.5);
  ASSERT_GE(trail.size(), 240u);
  EXPECT_EQ(trail.back(), kCourse.back());
  float lo = 1e9f, hi = 0.0f;
  for (size_t i = 1; i < trail.size(); ++i) {
    lo = std::min(lo, Dist(trail[i], trail[i - 1]));
    hi = std::max(hi, Dist(trail[i], trail[i - 1]));
  }
  EXPECT_LT(hi / lo, 1.01f) << "even steps per frame";
  for (const Vec3& marker : kCourse) {
    float nearest = 1e9f;
    for (const Vec3& p : trail) nearest = std::min(nearest, Dist(p, marker));
    // A marker on the curve falls between two samples at most one step apart, so the closer one is
    // within about half of the longest step.
    EXPECT_LT(nearest, hi * 0.5f + 1e-4f)
        << "passes through (" << marker.x << ", " << marker.y << ", " << marker.z << ")";
  }
}

TEST(PathTweenTest, SinglePointPathHoldsThereForTheWholePass) {
  TestWorld w;
  Transform* t = GameObject::Create("runner")->transform();
  const Vec3 p(2, 5, -1);
  t->position(p);
  Tween tw = Tweens::Path(t, {p}, 1.0f);
  // There is no distance to cover, but the tween must still last its full second and stay active
  // halfway.
  w.Seconds(0.5);
  EXPECT_EQ(t->position(), p);
  EXPECT_TRUE(tw.IsActive());
  w.Seconds(0.5);
  EXPECT_FALSE(tw.IsActive());
}

TEST(PathTweenTest, OrientedClosedLocalPath) {
  TestWorld w;
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->position(Vec3(10, 0, 0));
  parent->transform()->eulerAngles(Vec3(0, 90, 0));
  Transform* t = GameObject::Create("runner", parent)->transform();
  t->localPosition(Vec3(0.0f));
  PathOptions o;
  o.closed = true;
  o.local = true;
  o.orientToPath = true;
  const std::vector<Vec3> square = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
  Vec3 last = t->position();
  int checked = 0;
  Tweens::Path(t, square, 2.0f, o).SetEase(Ease::Linear).OnUpdate([&] {
    const Vec3 now = t->position();
    // Frames without movement are skipped because a zero vector cannot be normalized. A dot
    // product of 0.98 allows about 11 degrees between the facing and the chord of the last frame.
    if (Dist(now, last) > 1e-4f) {
      EXPECT_GT(glm::dot(t->forward(), glm::normalize(now - last)), 0.98f) << "faces where it goes";
      ++checked;
    }
    last = now;
  });
  w.Seconds(1.0);
  // The closed square is symmetric, so half its length leads to the opposite corner. Local
  // coordinates are compared because the parent is moved and turned.
  EXPECT_NEAR(Dist(t->localPosition(), Vec3(4, 0, 4)), 0.0f, 0.3f) << "halfway round a closed square";
  w.Seconds(1.5);
  EXPECT_EQ(t->localPosition(), Vec3(0, 0, 0)) << "a closed pass ends where it began";
  // The checks above run inside a callback; this makes sure that they really ran.
  EXPECT_GT(checked, 100);
}
