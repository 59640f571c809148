// Rigid bodies: freeze flags, force modes, explosion force, kinematic moves,
// write-back under a moving parent, teleports, resting and waking.
#include "PhysicsTestUtil.h"

#include <cmath>

using namespace engine;
using namespace physics_test;

namespace {

// Builds a box-shaped dynamic body and returns its GameObject, so callers fetch the Rigidbody with
// GetComponent. The position is set before any component is added, and mass and gravity are set in
// the Rigidbody's setup callback.
GameObject* MakeDynamic(const std::string& name, const Vec3& pos, float mass = 1.0f, bool gravity = true) {
  GameObject* go = GameObject::Create(name);
  go->transform()->position(pos);
  go->AddComponentWith<Rigidbody>([&](Rigidbody& rb) {
    rb.mass(mass);
    rb.useGravity(gravity);
  });
  go->AddComponent<BoxCollider>();
  return go;
}

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// factor 2: a 90 degree turn gives 0.707, acos 45, result 90. fabs is needed because q and -q are
// the same rotation. min keeps rounding from handing acos a value above 1, which would return NaN.
// Results lie between 0 and 180.
float AngleBetween(const Quat& a, const Quat& b) {
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return 2.0f * std::acos(std::min(1.0f, d)) * kRad2Deg;
}

struct FreezeCase {
  const char* why;
  int flags;
  bool yFalls;
  bool xMoves;
  bool turns;
};

// Two rows use raw numbers to pin the bit values themselves: 116 is 112 plus 4, so bit 4 is the
// one that holds the height.
const FreezeCase kFreezeCases[] = {
    {"free", RigidbodyConstraints::None, true, true, true},
    {"112: rotations frozen, physics drives the position", 112, true, true, false},
    {"116: rotations and height frozen, the road drives y", 116, false, true, false},
    {"x frozen only", RigidbodyConstraints::FreezePositionX, true, false, true},
};

class FreezeFlags : public ::testing::TestWithParam<FreezeCase> {};

}  // namespace

TEST_P(FreezeFlags, HoldTheirAxesUnderForceAndTorque) {
  const FreezeCase& fc = GetParam();
  TestWorld world;
  GameObject* go = MakeDynamic("body", Vec3(0, 10, 0));
  auto* rb = go->GetComponent<Rigidbody>();
  rb->constraints(fc.flags);
  EXPECT_EQ(rb->constraints(), fc.flags);
  const Quat q0 = go->transform()->rotation();
  // Pushes are renewed before each step because a force acts for one step only. Over 25 steps of
  // 0.02 s, gravity drops a free body by 9.81 * 0.0004 * 325 = 1.28 to about y 8.72, and the push
  // of 20 on mass 1 carries it about 2.6 along x. Both clear the thresholds below.
  for (int i = 0; i < 25; ++i) {
    rb->AddForce(Vec3(20, 0, 0));
    rb->AddTorque(Vec3(0, 5, 5));
    Steps(world, 1);
  }
  const Vec3 p = go->transform()->position();
  // Comparing two bools checks both directions: a free axis must pass the threshold and a frozen
  // one must not.
  EXPECT_EQ(p.y < 9.0f, fc.yFalls) << fc.why << " y=" << p.y;
  if (!fc.yFalls) {
    // Staying above 9 is not enough for a frozen height, which must still be 10 to within float
    // rounding.
    EXPECT_FLOAT_EQ(p.y, 10.0f) << fc.why;
  }
  EXPECT_EQ(p.x > 1.0f, fc.xMoves) << fc.why << " x=" << p.x;
  EXPECT_EQ(AngleBetween(q0, go->transform()->rotation()) > 5.0f, fc.turns) << fc.why;
}

INSTANTIATE_TEST_SUITE_P(Physics, FreezeFlags, ::testing::ValuesIn(kFreezeCases));

TEST(Forces, ModesScaleByMassAndTimeAsDocumented) {
  // With mass 2 and push 4 the four modes give 0.04, 0.08, 2 and 4, so mixing up any two of them
  // fails the 1e-4 tolerance.
  struct Case {
    ForceMode mode;
    float expectVx;  // after one step, mass 2, push 4
  } cases[] = {
      {ForceMode::Force, 4.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 4.0f * 0.02f},
      {ForceMode::Impulse, 4.0f / 2.0f},
      {ForceMode::VelocityChange, 4.0f},
  };
  for (const Case& c : cases) {
    TestWorld world;
    auto* rb = MakeDynamic("b", Vec3(0), 2.0f, false)->GetComponent<Rigidbody>();
    rb->AddForce(Vec3(4, 0, 0), c.mode);
    Steps(world, 1);
    EXPECT_NEAR(rb->velocity().x, c.expectVx, 1e-4f) << int(c.mode);
    // No new push is given and gravity is off, so the speed must not change. A force left in the
    // accumulator would double it.
    Steps(world, 1);
    EXPECT_NEAR(rb->velocity().x, c.expectVx, 1e-4f) << "a force lasts one step only";
  }
}

TEST(Forces, ExplosionPushesAwayAndFallsOffToTheRadius) {
  TestWorld world;
  const Vec3 centre(0, 0, 0);
  Rigidbody* near = MakeDynamic("near", Vec3(2, 0, 0), 1.0f, false)->GetComponent<Rigidbody>();
  Rigidbody* mid = MakeDynamic("mid", Vec3(0, 0, -4), 1.0f, false)->GetComponent<Rigidbody>();
  Rigidbody* far = MakeDynamic("far", Vec3(6, 0, 0), 1.0f, false)->GetComponent<Rigidbody>();
  // At distance 1 this box would gain a speed of 8 if it were dynamic, so the zero expected below
  // comes from being kinematic, not from range.
  Rigidbody* pinned = MakeBox("pinned", Vec3(1, 0, 0), Body::Kinematic, false)->GetComponent<Rigidbody>();
  for (Rigidbody* rb : {near, mid, far, pinned}) rb->AddExplosionForce(10.0f, centre, 5.0f, 0.0f, ForceMode::Impulse);
  // No step runs between the push and these checks, so the impulse must already show in
  // velocity(). Falloff is linear: 6 at distance 2, 2 at distance 4, nothing at 6.
  EXPECT_NEAR(near->velocity().x, 10.0f * (1.0f - 2.0f / 5.0f), 1e-3f);
  EXPECT_NEAR(mid->velocity().z, -10.0f * (1.0f - 4.0f / 5.0f), 1e-3f);
  // The whole speed equals the z part, so the push has no sideways component.
  EXPECT_NEAR(glm::length(mid->velocity()), 2.0f, 1e-3f);
  EXPECT_EQ(far->velocity(), Vec3(0.0f)) << "beyond the radius";
  EXPECT_EQ(pinned->velocity(), Vec3(0.0f)) << "kinematic bodies ignore forces";

  // The upwards modifier lifts; the default mode spreads the force over one step.
  Rigidbody* lifted = MakeDynamic("lifted", Vec3(3, 0, 50), 1.0f, false)->GetComponent<Rigidbody>();
  // Only the direction uses the lowered centre. The falloff still uses the true distance 3, as the
  // length check shows: 200 * 0.97 * 0.02 = 3.88, or about 2.74 on each of x and y.
  lifted->AddExplosionForce(200.0f, Vec3(0, 0, 50), 100.0f, 3.0f);
  Steps(world, 1);
  const Vec3 v = lifted->velocity();
  EXPECT_GT(v.x, 0.0f);
  EXPECT_NEAR(v.y, v.x, 1e-3f) << "centre lowered by 3 at 3 away: pushed at 45 degrees";
  EXPECT_NEAR(glm::length(v), 200.0f * (1.0f - 3.0f / 100.0f) * 0.02f, 1e-3f);
}

TEST(Kinematic, MovePositionTravelsDuringTheStepAndPushes) {
  TestWorld world;
  GameObject* pusher = MakeBox("pusher", Vec3(0, 0, 0), Body::Kinematic, false);
  // The boxes are 1 wide, so a gap of 0.5 separates them and the pusher makes contact after about
  // five moves of 0.1.
  GameObject* crate = MakeDynamic("crate", Vec3(1.5f, 0, 0), 1.0f, false);
  auto* rb = pusher->GetComponent<Rigidbody>();
  Steps(world, 1);
  for (int i = 0; i < 20; ++i) {
    // The target builds on the body's own position, which advances by 0.1 in each step, so the
    // moves add up to 2.0 after 20 rounds.
    rb->MovePosition(rb->position() + Vec3(0.1f, 0, 0));
    EXPECT_NEAR(pusher->transform()->position().x, 0.1f * float(i), 1e-4f) << "the transform follows after the step";
    Steps(world, 1);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 2.0f, 1e-4f);
  // A kinematic body's velocity comes from its last move: 0.1 in 0.02 s is 5.
  EXPECT_NEAR(rb->velocity().x, 0.1f / 0.02f, 1e-3f);
  EXPECT_GT(crate->transform()->position().x, 2.5f) << "the crate was pushed ahead";
  EXPECT_GT(crate->GetComponent<Rigidbody>()->velocity().x, 1.0f);
}

TEST(Dynamic, UnderAMovingParentFollowsItAndWritesItsWorldPose) {
  TestWorld world;
  GameObject* carrier = GameObject::Create("carrier");
  carrier->transform()->rotation(Euler(0, 90, 0));
  GameObject* rider = GameObject::Create("rider", carrier);
  rider->transform()->localPosition(Vec3(0, 10, 0));
  rider->AddComponent<Rigidbody>();
  rider->AddComponent<SphereCollider>();
  const int n = 25;
  for (int i = 0; i < n; ++i) {
    // The carrier moves by code between steps while physics drives the rider's fall, so each step
    // has to take in the parent's shift without losing the simulated height. The checks expect the
    // shift along world x although the carrier is turned.
    carrier->transform()->Translate(Vec3(0.1f, 0, 0));
    Steps(world, 1);
  }
  const Vec3 p = rider->transform()->position();
  EXPECT_NEAR(p.x, 0.1f * n, 1e-3f) << "the carrier drags its child along";
  // Semi-implicit Euler: each step adds g dt to v, then v dt to y.
  const float drop = 9.81f * 0.02f * 0.02f * float(n * (n + 1) / 2);
  // The sum is 9.81 * 0.0004 * 325 = 1.275. The textbook half g t squared gives 1.226, which would
  // miss by far more than the tolerance.
  EXPECT_NEAR(p.y, 10.0f - drop, 1e-3f);
  EXPECT_NEAR(glm::length(rider->GetComponent<Rigidbody>()->position() - p), 0.0f, 1e-4f);
  // Local values are in the carrier's turned frame.
  EXPECT_NEAR(rider->transform()->localPosition().y, 10.0f - drop, 1e-3f);
  // Under the 90 degree yaw, local x lies along world z, so this catches drift across the
  // direction of travel.
  EXPECT_NEAR(std::fabs(rider->transform()->localPosition().x), 0.0f, 1e-4f);
}

TEST(Dynamic, MovedByCodeTeleportsAndKeepsItsVelocity) {
  TestWorld world;
  GameObject* go = MakeDynamic("b", Vec3(0), 1.0f, false);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->velocity(Vec3(1, 0, 0));
  Steps(world, 1);
  // The jump must not be read as motion: 50 units in one step would be a speed of 2500. The next
  // step adds only 1 * 0.02 to the new place.
  go->transform()->position(Vec3(50, 0, 0));
  Steps(world, 1);
  EXPECT_NEAR(go->transform()->position().x, 50.0f + 0.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST(Dynamic, RestsOnTheGroundSleepsAndWakesWhenTouchedByCode) {
  TestWorld world;
  MakeBox("ground", Vec3(0, -0.5f, 0), Body::Static, false, 0, Vec3(20, 1, 20));
  GameObject* go = MakeDynamic("crate", Vec3(0, 2, 0));
  auto* rb = go->GetComponent<Rigidbody>();
  world.Seconds(4.0);
  EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.03f) << "resting on the ground's top";
  EXPECT_TRUE(rb->IsSleeping());
  rb->velocity(Vec3(0, 5, 0));
  EXPECT_FALSE(rb->IsSleeping());
  // Five steps at 5 rise 0.5 less about 0.06 for gravity, which takes the crate from 0.5 to about
  // 0.94.
  Steps(world, 5);
  EXPECT_GT(go->transform()->position().y, 0.9f);

  // Becoming kinematic keeps the pose; turning dynamic again starts from rest.
  rb->isKinematic(true);
  const Vec3 held = go->transform()->position();
  Steps(world, 10);
  EXPECT_EQ(go->transform()->position(), held);
  rb->isKinematic(false);
  EXPECT_EQ(rb->velocity(), Vec3(0.0f));
  Steps(world, 1);
  // From rest, one step of gravity lowers it by about 0.004. Any upward speed kept from before
  // would lift it instead.
  EXPECT_LT(go->transform()->position().y, held.y);
}

TEST(Dynamic, CompoundOfChildCollidersTurnsAboutItsCentreOfMass) {
  TestWorld world;
  GameObject* root = GameObject::Create("dumbbell");
  // The body sits at the root's origin, while its mass comes from two equal spheres at x 1 and 3,
  // which puts the centre of mass at 2.
  auto* rb = root->AddComponentWith<Rigidbody>([](Rigidbody& r) { r.useGravity(false); });
  for (float x : {1.0f, 3.0f}) {
    GameObject* end = GameObject::Create("end", root);
    end->transform()->localPosition(Vec3(x, 0, 0));
    end->AddComponent<SphereCollider>();
  }
  Steps(world, 1);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 2.0f, 1e-4f);
  rb->angularVelocity(Vec3(0, 2, 0));
  world.Seconds(1.0);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 2.0f, 1e-3f) << "spinning in place about x = 2";
  // The root circles that centre at radius 2. Only the distance is checked, so the angle reached
  // does not matter.
  EXPECT_NEAR(glm::length(root->transform()->position() - Vec3(2, 0, 0)), 2.0f, 1e-3f);
}

TEST(Determinism, TheSameSceneRunsTheSameTwice) {
  auto run = [] {
    TestWorld world;
    MakeBox("ground", Vec3(0, -0.5f, 0), Body::Static, false, 0, Vec3(20, 1, 20));
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 8; ++i) {
      // Small offsets, yaws and a tilt make the falling boxes collide unevenly, so a difference in
      // contact order would show up in the poses.
      GameObject* b =
          MakeDynamic("b" + std::to_string(i), Vec3(0.3f * float(i % 3), 1.0f + 1.1f * float(i), 0.2f * float(i % 2)));
      b->transform()->rotation(Euler(0, 17.0f * float(i), 5.0f));
      boxes.push_back(b);
    }
    boxes[0]->GetComponent<Rigidbody>()->AddExplosionForce(50.0f, Vec3(0, 0, -1), 10.0f, 0.5f, ForceMode::Impulse);
    world.Seconds(2.0);
    std::vector<float> out;
    for (GameObject* b : boxes) {
      const Vec3 p = b->transform()->position();
      const Quat q = b->transform()->rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
  };
  const auto first = run();
  const auto second = run();
  ASSERT_EQ(first.size(), second.size());
  // Equality is exact on purpose, with no tolerance. Each box adds seven floats, so a failing
  // index of 9 is box 1, z.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST(Dynamic, SleepersWakeWhenTheStaticFloorUnderThemMovesOrGoes) {
  TestWorld world;
  GameObject* slab = MakeBox("slab", Vec3(0, -0.5f, 0), Body::Static, false, 0, Vec3(4, 1, 4));
  GameObject* shelf = MakeBox("shelf", Vec3(10, -0.5f, 0), Body::Static, false, 0, Vec3(4, 1, 4));
  MakeBox("floor", Vec3(0, -10.5f, 0), Body::Static, false, 0, Vec3(40, 1, 40));
  GameObject* a = MakeDynamic("a", Vec3(0, 0.5f, 0));
  GameObject* b = MakeDynamic("b", Vec3(10, 0.5f, 0));
  world.Seconds(3.0);
  // Both must be asleep first, or the falls below would say nothing about waking.
  ASSERT_TRUE(a->GetComponent<Rigidbody>()->IsSleeping());
  ASSERT_TRUE(b->GetComponent<Rigidbody>()->IsSleeping());
  slab->transform()->position(Vec3(0, -0.5f, 20));  // a level piece tweened away
  shelf->SetActive(false);
  // One second of free fall is about 5 units, so both end near y -4.5, well past the -1 limit and
  // still above the floor.
  world.Seconds(1.0);
  EXPECT_LT(a->transform()->position().y, -1.0f);
  EXPECT_LT(b->transform()->position().y, -1.0f);
}
