// What a step costs: static colliders that did not move are not looked at,
// those moved by code are found at their new place by casts and triggers,
// and a racing step allocates nothing, not even for a log line.
#include "../render/AllocationCounter.h"
#include "PhysicsTestUtil.h"

#include <functional>

#include "engine/core/Log.h"

using namespace engine;
using namespace physics_test;

namespace {

constexpr int kTrap = 9;
constexpr int kRoad = 12;
constexpr int kRacer = 3;

struct SyncCostTest : ::testing::Test {
  TestWorld world;
  uint64_t Syncs() const { return PhysicsWorld::Get().stats().colliderSyncs; }
};

/// A level root with `pieces` road slabs along +z, each with a trigger on it.
GameObject* BuildCourse(int pieces) {
  GameObject* level = GameObject::Create("Level");
  for (int i = 0; i < pieces; ++i) {
    GameObject* piece = MakeBox("road" + std::to_string(i), Vec3(0, -0.5f, 10.0f * float(i)), Body::Static, false,
                                kRoad, Vec3(4, 1, 10), level);
    MakeBox("gate" + std::to_string(i), Vec3(0, 1, 10.0f * float(i)), Body::Static, true, kTrap, Vec3(4, 2, 0.5f),
            piece);
  }
  return level;
}

/// Moves its object along z by `speed` each fixed step.
struct Mover : Component {
  float speed = 0.1f;
  void FixedUpdate() override {
    Transform* t = transform();
    t->localPosition(t->localPosition() + Vec3(0, 0, speed));
  }
};

/// Counts trigger events; with `log`, writes a line for each enter as the
/// racers do on a road change.
struct Counter : Component {
  int enters = 0, exits = 0;
  bool log = false;
  void OnTriggerEnter(Collider* other) override {
    ++enters;
    if (log) Log::Info("entered the trigger {}   {}", other->gameObject()->name(), enters);
  }
  void OnTriggerExit(Collider*) override { ++exits; }
};

}  // namespace

TEST_F(SyncCostTest, UnmovedStaticCollidersCostNothingPerStepWhateverTheCourseSize) {
  // A racer (kinematic body with one collider) runs on courses of 4 and 40
  // pieces: after the first step, only what moves is synced.
  for (int pieces : {4, 40}) {
    SCOPED_TRACE(pieces);
    TestWorld w;
    BuildCourse(pieces);
    GameObject* racer = MakeBox("racer", Vec3(0, 1, 0), Body::Kinematic, true, kRacer);
    racer->AddComponent<Mover>();
    Steps(w, 2);
    const uint64_t before = PhysicsWorld::Get().stats().colliderSyncs;
    Steps(w, 10);
    EXPECT_EQ(PhysicsWorld::Get().stats().colliderSyncs - before, 10u) << "the racer's collider, once a step";
    // A cast between steps looks at nothing that stood still either.
    const uint64_t beforeCast = PhysicsWorld::Get().stats().colliderSyncs;
    EXPECT_TRUE(Physics::Raycast(Vec3(0, 5, 5), Vec3(0, -1, 0), 10.0f, 1 << kRoad));
    EXPECT_EQ(PhysicsWorld::Get().stats().colliderSyncs, beforeCast);
  }
}

/// A trap as the course templates make them: a kinematic body whose
/// trigger sits on a child object.
GameObject* MakeTrap(const std::string& name, const Vec3& pos, GameObject* parent = nullptr) {
  GameObject* trap = GameObject::Create(name, parent);
  trap->transform()->position(pos);
  trap->AddComponentWith<Rigidbody>([](Rigidbody& rb) { rb.isKinematic(true); });
  GameObject* blade = GameObject::Create(name + "-blade", trap);
  blade->layer(kTrap);
  blade->AddComponentWith<BoxCollider>([](BoxCollider& c) { c.isTrigger(true); });
  return trap;
}

TEST_F(SyncCostTest, StillBodiesCostNothingPerStepNorPerCast) {
  for (int i = 0; i < 10; ++i) MakeTrap("trap" + std::to_string(i), Vec3(0, 1, 10.0f * float(i)));
  MakeTrap("piston", Vec3(5, 1, 0))->AddComponent<Mover>();
  GameObject* racer = MakeBox("racer", Vec3(-5, 1, 0), Body::Kinematic, true, kRacer);
  racer->AddComponent<Mover>();
  Steps(world, 2);
  const uint64_t before = Syncs();
  Steps(world, 10);
  EXPECT_EQ(Syncs() - before, 20u) << "the racer's collider and the piston's, once a step";
  const uint64_t beforeCasts = Syncs();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Physics::Raycast(Vec3(0, 5, 30), Vec3(0, -1, 0), 10.0f, 1 << kTrap));
  EXPECT_EQ(Syncs(), beforeCasts) << "nothing moved between the casts";
}

TEST_F(SyncCostTest, BodiesAndTheirCollidersChangedByCodeAreFoundAtTheirNewPlace) {
  // Each way code can move a kinematic trap whose trigger is on a child
  // object: the cast before the next step and the trigger at that step both
  // see it where it now is.
  struct Parts {
    GameObject *trap, *blade, *holder, *dest;
  };
  struct Case {
    const char* name;
    std::function<void(TestWorld& w, const Parts& p)> move;
  };
  const Case cases[] = {
      {"body's position", [](TestWorld&, const Parts& p) { p.trap->transform()->position(Vec3(20, 0, 0)); }},
      {"parent's position", [](TestWorld&, const Parts& p) { p.holder->transform()->localPosition(Vec3(20, 0, 0)); }},
      {"parent's rotation",
       [](TestWorld&, const Parts& p) {
         // Half a turn about y carries the trap from 10 left of the holder to 10 right of it.
         p.trap->transform()->localPosition(Vec3(-10, 0, 0));
         p.holder->transform()->position(Vec3(10, 0, 0));
         p.holder->transform()->localRotation(Euler(Vec3(0, 180, 0)));
       }},
      {"the trigger's own object", [](TestWorld&, const Parts& p) { p.blade->transform()->position(Vec3(20, 0, 0)); }},
      {"scaled", [](TestWorld&, const Parts& p) { p.trap->transform()->localScale(Vec3(50, 1, 1)); }},
      {"re-parented", [](TestWorld&, const Parts& p) { p.trap->transform()->SetParent(p.dest->transform(), false); }},
      {"re-parented, then its new parent moved",
       [](TestWorld& w, const Parts& p) {
         p.dest->transform()->position(Vec3(0, 0, -30));
         p.trap->transform()->SetParent(p.dest->transform(), false);
         Steps(w, 3);
         p.dest->transform()->position(Vec3(20, 0, 0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    GameObject* holder = GameObject::Create("holder");
    GameObject* trap = MakeTrap("trap", Vec3(0), holder);
    GameObject* dest = GameObject::Create("dest");
    dest->transform()->position(Vec3(20, 0, 0));
    GameObject* racer = MakeBox("racer", Vec3(20, 0, 0), Body::Static, false, kRacer, Vec3(0.5f));
    auto* seen = racer->AddComponent<Counter>();
    Steps(w, 3);
    ASSERT_EQ(seen->enters, 0);
    EXPECT_FALSE(Physics::Raycast(Vec3(20, 5, 0), Vec3(0, -1, 0), 10.0f, 1 << kTrap));

    c.move(w, Parts{trap, trap->transform()->GetChild(0)->gameObject(), holder, dest});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(20, 5, 0), Vec3(0, -1, 0), hit, 10.0f, 1 << kTrap));
    EXPECT_EQ(hit.collider->gameObject()->name(), "trap-blade");
    Steps(w, 1);
    EXPECT_EQ(seen->enters, 1);
  }
}

TEST_F(SyncCostTest, StaticCollidersChangedByCodeAreFoundAtTheirNewPlace) {
  // Each way code can move a static trap: the cast before the next step and
  // the trigger at that step both see it where it now is.
  struct Case {
    const char* name;
    std::function<void(GameObject* trap, GameObject* holder, GameObject* dest)> move;
  };
  const Case cases[] = {
      {"own position", [](GameObject* t, GameObject*, GameObject*) { t->transform()->position(Vec3(20, 0, 0)); }},
      {"parent position",
       [](GameObject*, GameObject* h, GameObject*) { h->transform()->localPosition(Vec3(20, 0, 0)); }},
      {"parent rotation",
       [](GameObject*, GameObject* h, GameObject*) {
         // Half a turn about y carries the trap from 10 left of the holder to 10 right of it.
         h->transform()->position(Vec3(10, 0, 0));
         h->transform()->localRotation(Euler(Vec3(0, 180, 0)));
       }},
      {"re-parented",
       [](GameObject* t, GameObject*, GameObject* d) { t->transform()->SetParent(d->transform(), false); }},
      {"scaled", [](GameObject* t, GameObject*, GameObject*) { t->transform()->localScale(Vec3(50, 1, 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    BuildCourse(10);
    GameObject* holder = GameObject::Create("holder");
    holder->transform()->position(Vec3(0, 0, 0));
    GameObject* trap = MakeBox("trap", Vec3(0, 0, 0), Body::Static, true, kTrap, Vec3(1), holder);
    if (std::string(c.name) == "parent rotation") trap->transform()->localPosition(Vec3(-10, 0, 0));
    GameObject* dest = GameObject::Create("dest");
    dest->transform()->position(Vec3(20, 0, 0));
    GameObject* racer = MakeBox("racer", Vec3(20, 0, 0), Body::Kinematic, false, kRacer, Vec3(0.5f));
    auto* seen = racer->AddComponent<Counter>();
    Steps(w, 3);
    ASSERT_EQ(seen->enters, 0);
    EXPECT_FALSE(Physics::Raycast(Vec3(20, 5, 0), Vec3(0, -1, 0), 10.0f, 1 << kTrap));

    c.move(trap, holder, dest);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(20, 5, 0), Vec3(0, -1, 0), hit, 10.0f, 1 << kTrap));
    EXPECT_EQ(hit.collider->gameObject(), trap);
    Steps(w, 1);
    EXPECT_EQ(seen->enters, 1);
  }
}

TEST_F(SyncCostTest, LayerAndShapeChangesOfAStillColliderAreApplied) {
  GameObject* gate = MakeBox("gate", Vec3(0, 0, 5), Body::Static, false, kRoad);
  Steps(world, 2);
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10.0f, 1 << kRoad));
  gate->layer(kTrap);
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10.0f, 1 << kRoad));
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10.0f, 1 << kTrap));
  gate->GetComponent<BoxCollider>()->size(Vec3(1, 1, 8));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 10.0f, 1 << kTrap));
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
}

TEST_F(SyncCostTest, RacingStepsAllocateNothing) {
  if (!engine::testing::AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns operator new";
  BuildCourse(20);
  // Traps that move every step: static triggers slid by code and kinematic
  // bodies, and a racer running through all of them.
  for (int i = 0; i < 6; ++i) {
    GameObject* t = MakeBox("slider" + std::to_string(i), Vec3(0, 1, 15.0f + 20.0f * float(i)), Body::Static, true,
                            kTrap, Vec3(4, 2, 1));
    t->AddComponentWith<Mover>([](Mover& m) { m.speed = -0.05f; });
    GameObject* k = MakeBox("piston" + std::to_string(i), Vec3(0, 1, 25.0f + 20.0f * float(i)), Body::Kinematic, true,
                            kTrap, Vec3(4, 2, 1));
    k->AddComponentWith<Mover>([](Mover& m) { m.speed = -0.02f; });
  }
  GameObject* racer = MakeBox("racer", Vec3(0, 1, 0), Body::Kinematic, true, kRacer, Vec3(0.6f, 1.8f, 0.6f));
  racer->AddComponentWith<Mover>([](Mover& m) { m.speed = 0.25f; });
  auto* seen = racer->AddComponentWith<Counter>([](Counter& c) { c.log = true; });
  // The simulator captures the log of every race; so does this test, quietly.
  LogCapture capture;
  Log::SetConsole(false);
  Steps(world, 5);  // first steps build shapes and Bullet objects
  engine::testing::CountAllocations(true);
  for (int i = 0; i < 400; ++i) {
    Steps(world, 1);
    Physics::Raycast(racer->transform()->position(), Vec3(0, -1, 0), 3.0f, 1 << kRoad);
  }
  engine::testing::CountAllocations(false);
  Log::SetConsole(true);
  EXPECT_EQ(engine::testing::AllocationCount(), 0);
  EXPECT_EQ(capture.CountContaining("entered the trigger slider"), 6) << "the lines were captured";
  EXPECT_GE(seen->enters, 20) << "the racer met the gates and traps on its way";
  EXPECT_GE(seen->exits, 20);
}
