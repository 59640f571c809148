// Path shape, arc-length measure, frames and queries of SplinePath.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/TestWorld.h"
#include "engine/spline/SplinePath.h"

using namespace engine;

namespace {

// Each axis is checked on its own, so eps bounds a box around b, not a distance. A failure does
// not stop the test; `what` is added to the message of whichever axis is off.
void ExpectNear(const Vec3& a, const Vec3& b, float eps, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// The list is taken by value and moved into the component, so a caller's own list stays intact;
// DegeneratePointListsStayFinite reads c.pts again after passing it here. With a parent the points
// are local to it, and without one local and world shape agree.
SplinePath* MakePath(std::vector<Vec3> pts, bool closed = false, GameObject* parent = nullptr) {
  auto* go = GameObject::Create("path", parent);
  auto* p = go->AddComponent<SplinePath>();
  p->points(std::move(pts));
  p->closed(closed);
  return p;
}

// The points lie in the XZ plane, starting at +x and turning towards +z. The start is not repeated
// at the end: n = 4 gives 0, 90, 180 and 270 degrees. A caller has to close the path or append the
// first point to get the whole circle.
std::vector<Vec3> Circle(int n, float r, Vec3 centre = Vec3(0.0f)) {
  std::vector<Vec3> pts;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * kPi * float(i) / float(n);
    pts.push_back(centre + Vec3(r * std::cos(a), 0.0f, r * std::sin(a)));
  }
  return pts;
}

// A road that winds, climbs and drops, with uneven point spacing.
std::vector<Vec3> WindingRoad() {
  // The fourth and fifth points are about 1.4 units apart and the next span is over 14, so an
  // error in turning percent into distance shows up as uneven speed.
  return {{0, 0, 0}, {0, 0, 3}, {2, 0.5f, 12}, {8, 3, 15}, {9, 3, 16}, {12, 1, 30}, {4, 0, 42}, {0, 0, 44}};
}

}  // namespace

TEST(SplinePathTest, StraightPathLengthIsExactAndPercentIsDistance) {
  TestWorld world;
  const Vec3 dir = glm::normalize(Vec3(1, 2, 3));
  struct Case {
    std::vector<float> along;  // distances of the points along `dir`
    const char* why;
  } cases[] = {
      {{0, 20}, "two points"},
      {{0, 5, 10, 15, 20}, "even spacing"},
      {{0, 0.5f, 7, 7.2f, 20}, "uneven spacing: a uniform Catmull-Rom overshoots here"},
      {{0, 19, 19.01f, 20}, "a very short span next to a long one"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<Vec3> pts;
    // The last distance is 20 in every case, so all four paths share one expected length and
    // differ only in where the points between the ends lie.
    for (float s : c.along) pts.push_back(Vec3(3, -1, 2) + dir * s);
    SplinePath* path = MakePath(pts);
    EXPECT_NEAR(path->Length(), 20.0, 1e-4);
    // Percent must go by distance, not by point index. In the uneven case 0.37 has to land 7.4
    // units along; sharing the percent equally among the four spans would put it at 0.5 + 0.48 *
    // 6.5, about 3.6 units.
    for (double pc : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0})
      ExpectNear(path->EvaluatePosition(pc), Vec3(3, -1, 2) + dir * float(20.0 * pc), 2e-4f);
    ExpectNear(path->Evaluate(0.42).forward, dir, 1e-5f, "forward along the line");
  }
}

TEST(SplinePathTest, CircleLengthWithinATenthOfAPercent) {
  TestWorld world;
  for (int n : {12, 16, 32, 64}) {
    for (float r : {1.0f, 25.0f}) {
      SplinePath* path = MakePath(Circle(n, r, Vec3(5, 2, -7)), true);
      const double want = 2.0 * M_PI * r;
      // The error is relative, so both radii are held to the same standard: for radius 25 the
      // length of about 157 may be off by about 0.16.
      EXPECT_LT(std::fabs(path->Length() - want) / want, 1e-3) << n << " points, radius " << r;
      // These steps mostly fall between the points, so the bulge of each span is checked too,
      // including the one that closes the loop.
      for (double pc = 0; pc < 1.0; pc += 0.03)
        EXPECT_NEAR(glm::length(path->EvaluatePosition(pc) - Vec3(5, 2, -7)), r, 2e-3f * r);
    }
  }
  // The same circle given open, with its first point repeated at the end, is
  // nearly as long (only the seam's tangent differs).
  auto pts = Circle(32, 10);
  // Without this the open path would stop at the last point and miss one of its 32 spans, about 3
  // percent of the length, far outside the bound below.
  pts.push_back(pts.front());
  EXPECT_LT(std::fabs(MakePath(pts)->Length() - 20 * M_PI) / (20 * M_PI), 2e-3);
}

TEST(SplinePathTest, EqualPercentStepsAreEqualDistances) {
  TestWorld world;
  SplinePath* path = MakePath(WindingRoad());
  const double len = path->Length();
  const int steps = 2000;
  double sum = 0;
  Vec3 prev = path->EvaluatePosition(0);
  for (int i = 1; i <= steps; ++i) {
    const Vec3 p = path->EvaluatePosition(double(i) / steps);
    const double d = glm::length(p - prev);
    // A chord is a little shorter than the arc it cuts off, so on bends the steps cannot match
    // exactly; one percent leaves room for that while still catching uneven speed.
    EXPECT_NEAR(d, len / steps, 0.01 * len / steps) << "step " << i;
    sum += d;
    prev = p;
  }
  // Chords cannot add up to more than the curve, and with 2000 of them the loss is tiny, so this
  // checks Length() against an independent measurement.
  EXPECT_NEAR(sum, len, 1e-4 * len);
  // Lengths between percents add up and match the measured chords.
  const double a = 0.1, b = 0.45, c = 0.8;
  EXPECT_NEAR(path->CalculateLength(a, b) + path->CalculateLength(b, c), path->CalculateLength(a, c), 1e-9);
  EXPECT_NEAR(path->CalculateLength(c, a), path->CalculateLength(a, c), 1e-12) << "order does not matter";
  EXPECT_NEAR(path->CalculateLength(), len, 1e-12);
  EXPECT_NEAR(path->CalculateLength(-1, 2), len, 1e-12) << "clamped to the path";
}

TEST(SplinePathTest, FrameFollowsTheTangentAndWorldUp) {
  TestWorld world;
  SplinePath* path = MakePath(WindingRoad());
  // The tangent is estimated from two positions h to either side. The loop stays between 0.01 and
  // 0.99 so that both lie inside the open path and neither is clamped to an end.
  const double h = 1e-5;
  for (double pc = 0.01; pc < 0.99; pc += 0.0137) {
    const SplineSample s = path->Evaluate(pc);
    const Vec3 tangent = glm::normalize(path->EvaluatePosition(pc + h) - path->EvaluatePosition(pc - h));
    ExpectNear(s.forward, tangent, 2e-3f, "forward is the tangent");
    // A level right vector means the frame never rolls; slopes only tip forward and up.
    EXPECT_NEAR(s.right.y, 0.0f, 1e-5f) << "right stays level";
    EXPECT_GT(s.up.y, 0.0f) << "up points skywards";
    EXPECT_NEAR(glm::dot(s.up, s.forward), 0.0f, 1e-5f);
    ExpectNear(glm::cross(s.up, s.forward), s.right, 1e-5f, "right = up x forward");
    ExpectNear(s.rotation() * Forward(), s.forward, 1e-4f, "rotation carries the frame");
    ExpectNear(s.rotation() * Up(), s.up, 1e-4f);
    EXPECT_DOUBLE_EQ(s.percent, pc);
  }
  // Left-handed: a road running along +z has its right at +x.
  const SplineSample s = MakePath({{0, 0, 0}, {0, 0, 10}})->Evaluate(0.5);
  ExpectNear(s.right, Right(), 1e-6f);
  ExpectNear(s.up, Up(), 1e-6f);
}

// World up and forward cannot define a sideways direction when the path runs vertically, because
// their cross product vanishes. All three profiles lie in the plane x = 0, so the expected right
// is +x along the whole path, even at a vertical start or end.
TEST(SplinePathTest, ClimbingStraightUpKeepsItsSideways) {
  TestWorld world;
  struct Case {
    std::vector<Vec3> pts;
    const char* why;
  } cases[] = {
      {{{0, 0, 0}, {0, 0, 10}, {0, 10, 10}, {0, 10, 20}},
       "up a wall and on along the top; the curve bulges past vertical"},
      {{{0, 0, 0}, {0, 0, 10}, {0, 10, 10}, {0, 20, 10}}, "ends climbing"},
      {{{0, 0, 10}, {0, 10, 10}, {0, 10, 20}}, "starts climbing"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    SplinePath* path = MakePath(c.pts);
    for (double pc = 0; pc <= 1.0; pc += 0.002) {
      const SplineSample s = path->Evaluate(pc);
      ASSERT_FALSE(std::isnan(s.right.x) || std::isnan(s.up.x)) << pc;
      // For a forward of (0, y, z) the x of world up cross forward has the sign of z. Where the
      // curve leans back past vertical z turns negative, and a frame built from that product alone
      // would flip right to -x.
      EXPECT_GT(s.right.x, 0.99f) << "right stays +x at " << pc << " (forward " << s.forward.x << ", " << s.forward.y
                                  << ", " << s.forward.z << ")";
      EXPECT_NEAR(glm::dot(s.up, s.forward), 0.0f, 1e-5f);
    }
    // This point lies halfway up the first ten units of the wall in each case, so projecting it
    // finds the climb without knowing its percent.
    const SplineSample wall = path->Evaluate(path->Project(Vec3(0, 5, 10)));
    EXPECT_GT(wall.forward.y, 0.95f) << "the climb runs (nearly) straight up";
    EXPECT_LT(wall.up.z, -0.95f) << "on the wall up faces away from it";
  }
}

TEST(SplinePathTest, WorldSpaceThroughTheTransform) {
  TestWorld world;
  auto* parent = GameObject::Create("parent");
  parent->transform()->position({10, 0, 0});
  parent->transform()->eulerAngles({0, 90, 0});
  parent->transform()->localScale(Vec3(2.0f));
  SplinePath* path = MakePath({{0, 0, 0}, {0, 0, 5}, {3, 0, 9}}, false, parent);
  // The same points without a parent serve as the reference for the path's local shape.
  SplinePath* bare = MakePath(path->points());
  // Length is measured in world space, so the parent's scale of 2 doubles it. The scale is
  // uniform, so every percent still means the same spot and the samples can be compared one to
  // one.
  EXPECT_NEAR(path->Length(), 2.0 * bare->Length(), 1e-4);
  for (double pc : {0.0, 0.3, 1.0}) {
    const SplineSample s = path->Evaluate(pc), b = bare->Evaluate(pc);
    ExpectNear(s.position, path->transform()->TransformPoint(b.position), 1e-4f);
    ExpectNear(s.forward, glm::normalize(path->transform()->TransformDirection(b.forward)), 1e-5f);
    const SplineSample l = path->EvaluateLocal(pc);
    ExpectNear(l.position, b.position, 1e-4f, "local sample is the path's own shape");
    ExpectNear(l.forward, b.forward, 1e-5f);
  }
  ExpectNear(path->Evaluate(0).forward, Right(), 1e-5f, "turned 90 degrees: +z becomes +x");

  // Moving keeps the length; scaling and editing points are measured again.
  const double len = path->Length();
  parent->transform()->position({-4, 7, 1});
  EXPECT_NEAR(path->Length(), len, 1e-9);
  ExpectNear(path->EvaluatePosition(0), Vec3(-4, 7, 1), 1e-5f);
  // Only the parent changes here, not the path's own object, and the measured length must still
  // follow.
  parent->transform()->localScale(Vec3(1.0f));
  EXPECT_NEAR(path->Length(), bare->Length(), 1e-4);
  path->SetPoint(2, {0, 0, 20});
  // The points now lie on one line at z = 0, 5 and 20, so the length is simply the last z.
  EXPECT_NEAR(path->Length(), 20.0, 1e-4);
  path->AddPoint({0, 0, 30});
  EXPECT_NEAR(path->Length(), 30.0, 1e-4);
}

TEST(SplinePathTest, ProjectFindsTheNearestPoint) {
  TestWorld world;
  SplinePath* path = MakePath(WindingRoad());
  const double len = path->Length();
  const Vec3 probes[] = {{0, 0, 0}, {-3, 1, 1}, {5, 4, 13}, {14, 0, 30}, {3, 0, 43}, {0, 0, 60}, {6, 2, 20}};
  for (const Vec3& q : probes) {
    // Brute force gives the reference: the closest of 20001 evenly spaced samples, which are less
    // than 0.01 units apart.
    double best = 0, bestD = 1e30;
    for (int i = 0; i <= 20000; ++i) {
      const double d = glm::length(path->EvaluatePosition(i / 20000.0) - q);
      if (d < bestD) bestD = d, best = i / 20000.0;
    }
    const double got = path->Project(q);
    EXPECT_NEAR(glm::length(path->EvaluatePosition(got) - q), bestD, 1e-4) << q.x << " " << q.y << " " << q.z;
    // This compares places along the road in units, not percent. Around the minimum the distance
    // to q hardly changes, so the sampled best may sit slightly off the true one, and the
    // tolerance is wider than for the distance itself.
    EXPECT_NEAR(got * len, best * len, 0.05) << q.x << " " << q.y << " " << q.z;
  }
  // A point beside the road projects to the road point it stands next to.
  const SplineSample s = path->Evaluate(0.63);
  // The offset is perpendicular to forward and small next to the bend, so it must not shift the
  // result along the road.
  EXPECT_NEAR(path->Project(s.position + s.right * 0.8f + s.up * 0.3f), 0.63, 1e-5);
}

TEST(SplinePathTest, TravelAndPointPercent) {
  TestWorld world;
  SplinePath* line = MakePath({{0, 0, 0}, {0, 0, 10}, {0, 0, 40}});
  // The line is 40 units long, so 12 units are 0.3 of it: 0.2 becomes 0.5. Likewise 8 units back
  // from 0.5 gives 0.3.
  EXPECT_NEAR(line->Travel(0.2, 12.0f), 0.5, 1e-9);
  EXPECT_NEAR(line->Travel(0.5, -8.0f), 0.3, 1e-9);
  EXPECT_DOUBLE_EQ(line->Travel(0.9, 100.0f), 1.0) << "open paths stop at the end";
  EXPECT_DOUBLE_EQ(line->Travel(0.1, -100.0f), 0.0);
  // Point 1 lies 10 of 40 units along, hence 0.25 although it is the middle one of three points.
  // An index past the last point, such as 7 below, gives 0.
  EXPECT_NEAR(line->PointPercent(1), 0.25, 1e-6);
  EXPECT_DOUBLE_EQ(line->PointPercent(2), 1.0);
  EXPECT_DOUBLE_EQ(line->PointPercent(7), 0.0);

  SplinePath* ring = MakePath(Circle(24, 10), true);
  const double c = ring->Length();
  // 0.9 plus 0.2 is 1.1, which wraps to 0.1; the next line goes below zero, from -0.1 to 0.9.
  EXPECT_NEAR(ring->Travel(0.9, float(0.2 * c)), 0.1, 1e-6) << "closed paths wrap";
  EXPECT_NEAR(ring->Travel(0.1, float(-0.2 * c)), 0.9, 1e-6);
  ExpectNear(ring->EvaluatePosition(1.25), ring->EvaluatePosition(0.25), 1e-4f);
  ExpectNear(ring->EvaluatePosition(0.0), ring->EvaluatePosition(1.0), 1e-4f);
}

TEST(SplinePathTest, DegeneratePointListsStayFinite) {
  TestWorld world;
  struct Case {
    std::vector<Vec3> pts;
    double length;
    const char* why;
  } cases[] = {
      {{}, 0, "no points"},
      {{{1, 2, 3}}, 0, "one point"},
      {{{1, 2, 3}, {1, 2, 3}}, 0, "two equal points"},
      {{{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 10}}, 10, "a repeated point in the middle"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    SplinePath* path = MakePath(c.pts);
    EXPECT_NEAR(path->Length(), c.length, 1e-5);
    for (double pc : {0.0, 0.5, 1.0}) {
      const SplineSample s = path->Evaluate(pc);
      EXPECT_FALSE(std::isnan(s.position.x) || std::isnan(s.forward.x) || std::isnan(s.right.x) || std::isnan(s.up.x));
      // A path without length has a single place, and each percent must return it. The empty list
      // is left out because there is no point to compare with.
      if (!c.pts.empty() && c.length == 0) ExpectNear(s.position, c.pts[0], 1e-6f);
    }
    // A percent is a distance divided by the length, which would be 0 / 0 for the first three
    // cases; these calls must return a number all the same.
    EXPECT_FALSE(std::isnan(path->Project({4, 4, 4})));
    EXPECT_FALSE(std::isnan(path->Travel(0.5, 3.0f)));
  }
}
