// SplineFollower: fixed-step advance, pose with offsets and axis switches,
// the end of the path, path switching and copying.
#include <gtest/gtest.h>

#include "engine/core/TestWorld.h"
#include "engine/spline/SplineFollower.h"

using namespace engine;

namespace {

// Compares axis by axis, so eps bounds each component and not the distance between the points. An
// eps of 0 demands exact equality.
void ExpectNear(const Vec3& a, const Vec3& b, float eps, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// A quaternion and its negation describe the same rotation, hence the absolute value of the dot
// product. For unit quaternions the threshold admits a difference of about half a degree, since
// the dot product is the cosine of half the angle between them.
bool SameRotation(const Quat& a, const Quat& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-5f; }

SplinePath* MakePath(std::vector<Vec3> pts, const char* name = "road") {
  auto* p = GameObject::Create(name)->AddComponent<SplinePath>();
  p->points(std::move(pts));
  return p;
}

// Members initialise in declaration order and depend on it: the world comes before the objects
// made in it, and the road before the follower that is given it. The road is straight and 100
// units long, so percent times 100 is the expected z. The listener captures this, so an instance
// must stay where it was built.
struct FollowerWorld {
  TestWorld world;
  SplinePath* road = MakePath({{0, 0, 0}, {0, 0, 40}, {0, 0, 100}});
  GameObject* racer = GameObject::Create("racer");
  SplineFollower* follower = racer->AddComponentWith<SplineFollower>([&](SplineFollower& f) { f.spline(road); });
  int ended = 0;
  FollowerWorld() {
    follower->onEndReached.Add([this] { ++ended; });
  }
};

}  // namespace

TEST(SplineFollowerTest, AdvancesBySpeedTimesStepOverLengthOnFixedSteps) {
  FollowerWorld w;
  w.follower->SetPercent(0.1);
  w.follower->followSpeed(8);
  // The steps that really ran are counted, so the expected distance doesn't rest on how the world
  // splits a second into frames.
  const uint64_t steps0 = Time::fixedStepCount();
  w.world.Seconds(1.0);
  const uint64_t steps = Time::fixedStepCount() - steps0;
  ASSERT_GT(steps, 40u);
  // The 100 is the road's length. If 50 steps of 0.02 s ran, the result would be 0.1 + 50 * 8 *
  // 0.02 / 100 = 0.18.
  EXPECT_NEAR(w.follower->percent(), 0.1 + double(steps) * 8 * Time::fixedDeltaTime() / 100.0, 1e-9);
  ExpectNear(w.racer->transform()->position(), {0, 0, float(w.follower->percent() * 100)}, 1e-4f);

  // Speed 0 stands; time scale 0 runs no fixed step at all.
  w.follower->followSpeed(0);
  const double held = w.follower->percent();
  w.world.Seconds(0.5);
  EXPECT_DOUBLE_EQ(w.follower->percent(), held);
  w.follower->followSpeed(8);
  Time::timeScale(0);
  w.world.Seconds(0.5);
  EXPECT_DOUBLE_EQ(w.follower->percent(), held);
  Time::timeScale(1);

  // Negative speed goes back and stops at the start without an end event.
  w.follower->followSpeed(-200);
  // At -200 units a second the follower would cover two road lengths, so landing on exactly 0
  // shows the clamp.
  w.world.Seconds(1.0);
  EXPECT_DOUBLE_EQ(w.follower->percent(), 0.0);
  EXPECT_EQ(w.ended, 0);
}

TEST(SplineFollowerTest, FollowOffLeavesTheObjectFree) {
  FollowerWorld w;
  w.follower->followSpeed(10);
  w.world.Frames(3);
  const double at = w.follower->percent();
  w.follower->follow(false);
  // A point well off the road, so that any write by the follower would show.
  w.racer->transform()->position({7, 8, 9});
  w.world.Seconds(0.5);
  EXPECT_DOUBLE_EQ(w.follower->percent(), at);
  ExpectNear(w.racer->transform()->position(), {7, 8, 9}, 0, "not written while off");
  // Placing still works while off, and following on resumes from there.
  w.follower->SetPercent(0.5);
  ExpectNear(w.racer->transform()->position(), {0, 0, 50}, 1e-4f);
  w.follower->follow(true);
  w.world.Frames(1);
  EXPECT_GT(w.follower->percent(), 0.5);
}

TEST(SplineFollowerTest, PoseHonoursOffsetsAndAxisSwitches) {
  TestWorld world;
  // A road heading 45 degrees to the right of +z and climbing 1 in 10.
  const Vec3 dir = glm::normalize(Vec3(1, 0.1f * std::sqrt(2.0f), 1));
  SplinePath* road = MakePath({Vec3(0), dir * 50.0f});
  const SplineSample s = road->Evaluate(0.5);
  // With y up and left-handed axes, right is up cross forward: (0,1,0) x (1,0,1) = (1,0,-1). It
  // stays level although the road climbs.
  const Vec3 right = glm::normalize(Vec3(1, 0, -1));
  ExpectNear(s.right, right, 1e-5f, "right of a road heading +x+z");

  // Far from the road on every axis, so a coordinate that is left alone can't be mistaken for one
  // that was written.
  const Vec3 start(100, 200, 300);
  struct Case {
    Vec2 offset;
    Vec3 rotation;
    bool applyX, applyY;
    Vec3 position;  // expected world position
    Vec3 forward;   // expected world forward of the object
    const char* why;
  } cases[] = {
      {{0, 0}, {0, 0, 0}, true, true, s.position, dir, "on the centre line, facing along the road"},
      {{-0.95f, 0}, {0, 0, 0}, true, true, s.position - right * 0.95f, dir, "a negative lane is on the left"},
      {{0.5f, 2}, {0, 0, 0}, true, true, s.position + right * 0.5f + s.up * 2.0f, dir, "sideways and up"},
      {{0, 0}, {0, 90, 0}, true, true, s.position, right, "yaw offset turns within the road's frame"},
      {{0, 0}, {0, 180, 0}, true, true, s.position, -dir, "facing back down the road"},
      {{1, 0},
       {0, 0, 0},
       false,
       true,
       {start.x, (s.position + right).y, (s.position + right).z},
       dir,
       "x left to physics"},
      {{0, 1},
       {0, 0, 0},
       true,
       false,
       {(s.position + s.up).x, start.y, (s.position + s.up).z},
       dir,
       "y left to physics"},
      {{1, 1}, {0, 0, 0}, false, false, {start.x, start.y, (s.position + right + s.up).z}, dir, "only z is driven"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto* go = GameObject::Create("racer");
    go->transform()->position(start);
    auto* f = go->AddComponent<SplineFollower>();
    f->spline(road);
    f->motionOffset(c.offset);
    f->rotationOffset(c.rotation);
    f->applyPositionX(c.applyX);
    f->applyPositionY(c.applyY);
    // Comes after the setters because this call places the object, using the path, offsets and
    // switches set above.
    f->SetPercent(0.5);
    ExpectNear(go->transform()->position(), c.position, 1e-4f);
    ExpectNear(go->transform()->forward(), c.forward, 1e-4f);
    // The offset multiplies on the right, so it turns within the road's frame. This also catches a
    // wrong roll, which the forward check can't see.
    EXPECT_TRUE(SameRotation(go->transform()->rotation(), s.rotation() * Euler(c.rotation)));
    // A fixed step writes the same pose again while standing.
    world.Frames(2);
    ExpectNear(go->transform()->position(), c.position, 1e-4f, "after a step");
    DestroyImmediate(go);
  }
}

TEST(SplineFollowerTest, StopsAtTheEndAndRaisesTheEventOnce) {
  FollowerWorld w;
  w.follower->SetPercent(0.9);
  w.follower->followSpeed(8);
  // The remaining 10 units take 1.25 s at speed 8, so the follower then stands at the end for the
  // rest of the time.
  w.world.Seconds(3.0);
  EXPECT_DOUBLE_EQ(w.follower->percent(), 1.0);
  ExpectNear(w.racer->transform()->position(), {0, 0, 100}, 1e-4f);
  EXPECT_EQ(w.ended, 1);
  w.world.Seconds(1.0);
  EXPECT_EQ(w.ended, 1) << "standing at the end raises nothing more";

  // Brought back, it can reach the end again.
  w.follower->SetPercent(0.99);
  w.world.Seconds(1.0);
  EXPECT_EQ(w.ended, 2);

  // A listener may move the follower on at once (the next road).
  SplinePath* next = MakePath({{0, 0, 100}, {20, 0, 150}}, "next");
  // Added beside the counting listener, so both run at each end event from here on.
  w.follower->onEndReached.Add([&] {
    w.follower->spline(next);
    w.follower->SetPercent(0);
  });
  w.follower->SetPercent(0.99);
  // The end is 1 unit away, about 0.125 s. The rest of the time is spent on the new path, which is
  // why percent must be above 0 below.
  w.world.Seconds(0.5);
  EXPECT_EQ(w.ended, 3);
  EXPECT_EQ(w.follower->spline(), next);
  EXPECT_GT(w.follower->percent(), 0.0);

  // A closed path has no end: the follower goes round.
  auto* ring = MakePath({{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}}, "ring");
  ring->closed(true);
  w.follower->spline(ring);
  w.follower->SetPercent(0.95);
  // Half a lap per second for half a second is a quarter lap: 0.95 + 0.25 wraps to about 0.2, and
  // the bounds leave room for the step count.
  w.follower->followSpeed(float(ring->Length()) * 0.5f);
  w.world.Seconds(0.5);
  EXPECT_GT(w.follower->percent(), 0.1);
  EXPECT_LT(w.follower->percent(), 0.3);
  EXPECT_EQ(w.ended, 3);
}

TEST(SplineFollowerTest, SwitchingPathsKeepsPercentUntilSet) {
  FollowerWorld w;
  SplinePath* other = MakePath({{50, 5, 0}, {50, 5, 10}}, "other");
  w.follower->SetPercent(0.3);
  w.follower->spline(other);
  EXPECT_DOUBLE_EQ(w.follower->percent(), 0.3);
  // Still 0.3 of the old 100-unit road. Only the next SetPercent reads the new path.
  ExpectNear(w.racer->transform()->position(), {0, 0, 30}, 1e-4f, "not moved by the switch");
  w.follower->SetPercent(0);
  ExpectNear(w.racer->transform()->position(), {50, 5, 0}, 1e-4f, "placed at once");
  w.follower->SetPercent(1.7);
  EXPECT_DOUBLE_EQ(w.follower->percent(), 1.0) << "clamped";
  // A destroyed path leaves the follower idle.
  DestroyImmediate(other->gameObject());
  w.follower->followSpeed(5);
  w.world.Frames(3);
  EXPECT_EQ(w.follower->spline(), nullptr);
}

TEST(SplineFollowerTest, InstantiatedCopyFollowsItsOwnPath) {
  FollowerWorld w;
  auto* tmpl = GameObject::Create("piece");
  // The path is a child of the template, so instantiating the template copies the path along with
  // the follower.
  auto* path = GameObject::Create("path", tmpl)->AddComponent<SplinePath>();
  path->points({{0, 0, 0}, {0, 0, 10}});
  auto* f = tmpl->AddComponent<SplineFollower>();
  f->spline(path);
  f->motionOffset({0.5f, 0});
  f->followSpeed(3);
  // An empty listener is enough: without one on the original, the last check would pass trivially.
  f->onEndReached.Add([] {});

  GameObject* copy = Instantiate(tmpl);
  copy->transform()->position({0, 0, 500});
  auto* cf = copy->GetComponent<SplineFollower>();
  auto* cp = copy->transform()->GetChild(0)->gameObject()->GetComponent<SplinePath>();
  // The reference must point at the copy's own child, not at the template's path.
  EXPECT_EQ(cf->spline(), cp);
  EXPECT_FLOAT_EQ(cf->followSpeed(), 3);
  EXPECT_FLOAT_EQ(cf->motionOffset().x, 0.5f);
  EXPECT_TRUE(cf->onEndReached.Empty()) << "listeners stay with the original";
}
