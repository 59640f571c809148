// Trigger enter/exit: who reports, exactly once per overlap, removal while
// overlapping, and callbacks that change the scene.
#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

// Builds small scenes of boxes, moves or edits them between physics steps, and compares the
// trigger callbacks with an expected list. Each log entry names the receiver first, then + for
// enter or - for exit, then the other object. A table-driven suite covers body kinds and ignored
// layers, a fixture that starts inside an overlap covers removal and layer edits, and standalone
// tests cover routing, callbacks that edit the scene, template copies and changing rigidbodies.
// Recorders go on before the step that should report, and Take hands over the log so the next
// comparison starts empty.
enum class Ignore { None, Collision, Triggers };

// One row of the pair table. Object a is the one that moves, on layer 8; b stays at the origin on
// layer 9. Reporting is all or nothing: either both sides get their callbacks or neither does.
struct PairCase {
  const char* why;
  Body a;
  bool aTrigger;
  Body b;
  bool bTrigger;
  Ignore ignore;
  bool reports;
};

constexpr Ignore kNone = Ignore::None;

// The reporting rows have a trigger on at least one side, a non-static body on at least one side
// and no ignored layers. Each silent row breaks exactly one of these, so a failure points at one
// rule.
const PairCase kPairCases[] = {
    {"dynamic body meets a static trigger", Body::Dynamic, false, Body::Static, true, kNone, true},
    {"kinematic trigger meets kinematic trigger (racer against moving trap)", Body::Kinematic, true, Body::Kinematic,
     true, kNone, true},
    {"kinematic solid meets kinematic trigger", Body::Kinematic, false, Body::Kinematic, true, kNone, true},
    {"kinematic trigger meets a static solid", Body::Kinematic, true, Body::Static, false, kNone, true},
    {"dynamic trigger meets a static trigger", Body::Dynamic, true, Body::Static, true, kNone, true},
    {"static trigger against static solid: no rigidbody", Body::Static, true, Body::Static, false, kNone, false},
    {"static trigger against static trigger", Body::Static, true, Body::Static, true, kNone, false},
    {"kinematic solid against static solid: no trigger", Body::Kinematic, false, Body::Static, false, kNone, false},
    {"dynamic against static trigger on ignored layers", Body::Dynamic, false, Body::Static, true, Ignore::Collision,
     false},
    {"kinematic triggers on ignored layers", Body::Kinematic, true, Body::Kinematic, true, Ignore::Collision, false},
    {"kinematic trigger against a static solid, triggers ignored", Body::Kinematic, true, Body::Static, false,
     Ignore::Triggers, false},
    {"dynamic body against a static trigger, triggers ignored", Body::Dynamic, false, Body::Static, true,
     Ignore::Triggers, false},
    {"kinematic triggers, triggers ignored", Body::Kinematic, true, Body::Kinematic, true, Ignore::Triggers, false},
};

class TriggerPairs : public ::testing::TestWithParam<PairCase> {};

}  // namespace

TEST_P(TriggerPairs, ReportEnterAndExitOnceOrNever) {
  const PairCase& pc = GetParam();
  TestWorld world;
  std::vector<std::string> log;
  if (pc.ignore == Ignore::Collision) Physics::IgnoreLayerCollision(8, 9);
  // The layers are given in the reverse order of the call above, so these rows also need the
  // setting to hold whichever layer comes first.
  if (pc.ignore == Ignore::Triggers) Physics::IgnoreLayerTriggers(9, 8);
  GameObject* a = MakeBox("a", Vec3(-5, 0, 0), pc.a, pc.aTrigger, 8);
  GameObject* b = MakeBox("b", Vec3(0, 0, 0), pc.b, pc.bTrigger, 9);
  Record(a, log);
  Record(b, log);
  // The boxes are still 5 units apart, so anything logged here would be a report without an
  // overlap.
  Steps(world, 3);
  EXPECT_TRUE(log.empty()) << pc.why;

  a->transform()->position(Vec3(0.3f, 0, 0));
  // Five steps inside one overlap: a repeated enter would add entries and break the exact
  // comparison.
  Steps(world, 5);
  const std::vector<std::string> expectEnter =
      pc.reports ? std::vector<std::string>{"a+b", "b+a"} : std::vector<std::string>{};
  EXPECT_EQ(Take(log), expectEnter) << pc.why;

  a->transform()->position(Vec3(5, 0, 0));
  Steps(world, 5);
  const std::vector<std::string> expectExit =
      pc.reports ? std::vector<std::string>{"a-b", "b-a"} : std::vector<std::string>{};
  EXPECT_EQ(Take(log), expectExit) << pc.why;
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerPairs, ::testing::ValuesIn(kPairCases));

// Starts each test with trap and racer already overlapping, their enter reported and the log
// empty, so the first entries a test sees come from its own change.
struct TriggerTest : ::testing::Test {
  TestWorld world;
  std::vector<std::string> log;
  GameObject* trap = nullptr;
  GameObject* racer = nullptr;
  void SetUp() override {
    trap = MakeBox("trap", Vec3(0, 0, 0), Body::Kinematic, true, 9);
    racer = MakeBox("racer", Vec3(0.2f, 0, 0), Body::Kinematic, true, 8);
    Record(trap, log);
    Record(racer, log);
    Steps(world, 1);
    // A fatal failure here keeps the test body from running, so no test works from an overlap that
    // never began.
    ASSERT_EQ(Take(log), (std::vector<std::string>{"trap+racer", "racer+trap"}));
  }
};

TEST_F(TriggerTest, DeactivatingReportsExitToBothSides) {
  // The exit is expected on the racer too, although it is inactive by then.
  racer->SetActive(false);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap-racer", "racer-trap"}));
  // The racer has not moved, so coming back must count as a new overlap with its own enter.
  racer->SetActive(true);
  Steps(world, 2);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap+racer", "racer+trap"}));
}

TEST_F(TriggerTest, DisablingTheColliderReportsExitBeforeTheFrameEnds) {
  // Disabled outside the fixed step (no step in this frame): the end of the frame delivers.
  racer->GetComponent<BoxCollider>()->enabled(false);
  world.Frames(1, 0.0);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap-racer", "racer-trap"}));
  // The steps that follow must not report the same exit a second time.
  Steps(world, 3);
  EXPECT_TRUE(log.empty());
}

TEST_F(TriggerTest, DestroyingReportsExitToTheSurvivorOnly) {
  // The racer's pointer is not used after this; its recorder goes with it, which leaves only the
  // trap's entry.
  Destroy(racer);
  world.Frames(1, 0.0);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap-racer"}));
  Steps(world, 3);
  EXPECT_TRUE(log.empty());

  // This box has no recorder, so the trap's side is the only one that can show up in the log.
  GameObject* other = MakeBox("other", Vec3(0.1f, 0, 0), Body::Kinematic, true, 8);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap+other"}));
  DestroyImmediate(other);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap-other"}));
}

TEST_F(TriggerTest, LayerChangedAtRunTimeEndsAndRestoresTheOverlap) {
  // Set while no object here is on layer 20, so it is the racer's own change of layer that ends
  // the overlap.
  Physics::IgnoreLayerCollision(9, 20);
  racer->layer(20);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap-racer", "racer-trap"}));
  racer->layer(8);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap+racer", "racer+trap"}));
  // Now the layers stay put and the rule between them changes, which must end a running overlap in
  // the same way.
  Physics::IgnoreLayerCollision(9, 8);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap-racer", "racer-trap"}));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
  Physics::IgnoreLayerCollision(9, 8, false);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap+racer", "racer+trap"}));
}

TEST_F(TriggerTest, IgnoredTriggersBetweenLayersEndTheOverlapButNotTheContacts) {
  // Makes the later count of 0 meaningful: the pair was being looked at before the layers were
  // ignored.
  ASSERT_EQ(PhysicsWorld::Get().stats().broadphasePairs, 1);
  Physics::IgnoreLayerTriggers(8, 9);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap-racer", "racer-trap"}));
  EXPECT_EQ(PhysicsWorld::Get().stats().broadphasePairs, 0) << "the pair is not even looked at";
  EXPECT_TRUE(Physics::GetIgnoreLayerTriggers(9, 8));
  // Ignoring triggers is a separate setting and must not switch on the collision one.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 8));
  // A solid body on one layer still lands on a floor of the other.
  MakeBox("floor", Vec3(10, -0.5f, 0), Body::Static, false, 9, Vec3(4, 1, 4));
  GameObject* crate = MakeBox("crate", Vec3(10, 2, 0), Body::Dynamic, false, 8);
  crate->GetComponent<Rigidbody>()->useGravity(true);
  world.Seconds(3.0);
  // The floor's centre is at -0.5 and it is 1 high, so its top is at 0; a crate 1 high rests with
  // its centre at 0.5.
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
  Physics::IgnoreLayerTriggers(9, 8, false);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"trap+racer", "racer+trap"}));
}

TEST(TriggerRouting, ColliderOnAChildAlsoTellsTheRigidbodyObject) {
  TestWorld world;
  std::vector<std::string> log;
  GameObject* root = GameObject::Create("root");
  root->AddComponentWith<Rigidbody>([](Rigidbody& rb) { rb.isKinematic(true); });
  GameObject* model = GameObject::Create("model", root);
  model->AddComponentWith<CapsuleCollider>([](CapsuleCollider& c) { c.isTrigger(true); });
  Record(root, log, "root");
  Record(model, log, "model");
  GameObject* zone = MakeBox("zone", Vec3(0, 0, 5), Body::Static, true);
  Steps(world, 1);
  EXPECT_TRUE(log.empty());
  // The collider sits on the child and finds its rigidbody on the parent.
  EXPECT_EQ(model->GetComponent<Collider>()->attachedRigidbody(), root->GetComponent<Rigidbody>());
  // Only the root is moved; the child's collider reaches the zone by following it.
  root->transform()->position(Vec3(0, 0, 5));
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"model+zone", "root+zone"}));
  (void)zone;
}

TEST(TriggerRouting, AKinematicBodyCrossingTrapsMeetsThemInOrder) {
  TestWorld world;
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i)
    MakeBox("trap" + std::to_string(i), Vec3(0, 0, 4.0f * float(i + 1)), Body::Static, true, 9);
  GameObject* racer = MakeBox("racer", Vec3(0, 0, 0), Body::Kinematic, false, 8, Vec3(0.5f));
  Record(racer, log);
  // 80 moves of 0.2 carry the racer 16 units, past the last trap at 12. Each move is shorter than
  // the racer's own 0.5, so it cannot jump over a trap.
  for (int step = 0; step < 80; ++step) {
    racer->transform()->Translate(Vec3(0, 0, 0.2f));
    Steps(world, 1);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"racer+trap0", "racer-trap0", "racer+trap1", "racer-trap1", "racer+trap2",
                                           "racer-trap2"}));
}

namespace {

/// On entering anything: destroys one object at once, deactivates another,
/// and spawns a new trigger on top of itself.
struct Havoc : Component {
  Ref<GameObject> destroyNow, deactivate;
  // Must be set before the first callback, which uses it unchecked.
  std::vector<std::string>* log = nullptr;
  int spawned = 0;
  void OnTriggerEnter(Collider* other) override {
    // Logged before anything is destroyed, because the other object may be the very one destroyed
    // on the next line.
    log->push_back("havoc+" + other->gameObject()->name());
    // This runs on every enter, so it relies on the reference giving null once the object is gone.
    if (GameObject* g = destroyNow.get()) DestroyImmediate(g);
    if (GameObject* g = deactivate.get()) g->SetActive(false);
    // Only the first enter spawns. The new box overlaps this object and causes an enter of its
    // own, which would otherwise spawn another, and so on.
    if (spawned++ == 0) MakeBox("spawned", transform()->position(), Body::Static, true);
  }
  void OnTriggerExit(Collider* other) override { log->push_back("havoc-" + other->gameObject()->name()); }
  void VisitRefs(RefVisitor& v) override {
    v(destroyNow);
    v(deactivate);
  }
};

}  // namespace

TEST(TriggerCallbacks, DestroyingAndDeactivatingFromACallbackIsSafe) {
  TestWorld world;
  std::vector<std::string> log;
  // Three traps overlap the spot the racer jumps to; the racer's callback
  // destroys the second and hides the third while the step's events are out.
  GameObject* t1 = MakeBox("t1", Vec3(0, 0, 0), Body::Static, true, 9);
  GameObject* t2 = MakeBox("t2", Vec3(0.1f, 0, 0), Body::Static, true, 9);
  GameObject* t3 = MakeBox("t3", Vec3(-0.1f, 0, 0), Body::Static, true, 9);
  Record(t1, log);
  Record(t2, log);
  Record(t3, log);
  GameObject* racer = MakeBox("racer", Vec3(9, 0, 0), Body::Kinematic, true, 8);
  racer->AddComponentWith<Havoc>([&](Havoc& h) {
    h.destroyNow = t2;
    h.deactivate = t3;
    h.log = &log;
  });
  Steps(world, 1);
  racer->transform()->position(Vec3(0, 0, 0));
  Steps(world, 1);
  std::vector<std::string> got = Take(log);
  // Every enter that began is matched by an exit for the survivors; the
  // destroyed trap gets nothing after its death.
  auto count = [&](const std::string& s) { return std::count(got.begin(), got.end(), s); };
  EXPECT_EQ(count("havoc+t1"), 1);
  // Expected even if the callback for another trap has already destroyed this one.
  EXPECT_EQ(count("havoc+t2"), 1);
  EXPECT_EQ(count("havoc+t3"), 1);
  EXPECT_EQ(count("havoc-t2"), 1);
  EXPECT_EQ(count("havoc-t3"), 1);
  EXPECT_EQ(count("t1+racer"), 1);
  // The trap may be hidden before its own enter is delivered, so none or one is fine as long as
  // the two match.
  EXPECT_EQ(count("t3-racer"), count("t3+racer"));
  EXPECT_EQ(count("t2-racer"), 0);
  Steps(world, 3);
  got = Take(log);
  // The spawned trigger overlaps too: entered once, on a later step.
  EXPECT_EQ(std::count(got.begin(), got.end(), "havoc+spawned"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "havoc+t1"), 0);
  racer->transform()->position(Vec3(20, 0, 0));
  Steps(world, 1);
  got = Take(log);
  EXPECT_EQ(std::count(got.begin(), got.end(), "havoc-t1"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "havoc-spawned"), 1);
  // No pair may linger for the destroyed or the hidden trap.
  EXPECT_EQ(PhysicsWorld::Get().stats().overlappingPairs, 0);
}

TEST(TriggerTemplates, InstantiatedCopiesRegisterOnTheirOwn) {
  TestWorld world;
  std::vector<std::string> log;
  auto tmpl = GameObject::CreateDetached("trap");
  tmpl->layer(9);
  tmpl->AddComponentWith<BoxCollider>([](BoxCollider& c) {
    c.isTrigger(true);
    // Size 2 centred at z 0.5 and -0.5 gives spans of -0.5 to 1.5 and -1.5 to 0.5, so the racer at
    // 0 is inside both copies.
    c.size(Vec3(2.0f));
  });
  GameObject* racer = MakeBox("racer", Vec3(0, 0, 0), Body::Kinematic, true, 8, Vec3(0.5f));
  Record(racer, log);
  Instantiate(tmpl.get(), nullptr, Vec3(0, 0, 0.5f), Identity());
  Instantiate(tmpl.get(), nullptr, Vec3(0, 0, -0.5f), Identity());
  Steps(world, 2);
  // Both copies keep the template's name, so two separate enters read the same.
  EXPECT_EQ(Take(log), (std::vector<std::string>{"racer+trap", "racer+trap"}));
  // The racer and the two copies; the detached template is not counted.
  EXPECT_EQ(PhysicsWorld::Get().stats().colliders, 3);
}

TEST(TriggerAttachment, RigidbodiesComingAndGoingChangeWhoReports) {
  TestWorld world;
  std::vector<std::string> log;
  // A static trigger and a static solid: no rigidbody, no report.
  GameObject* zone = MakeBox("zone", Vec3(0), Body::Static, true);
  GameObject* crate = MakeBox("crate", Vec3(0.2f, 0, 0), Body::Static, false);
  Record(zone, log);
  Steps(world, 2);
  EXPECT_TRUE(log.empty());
  // A rigidbody added after the collider takes it over at the next step.
  auto* rb = crate->AddComponentWith<Rigidbody>([](Rigidbody& r) { r.isKinematic(true); });
  // The attachment shows at once, while the enter waits for the step below.
  EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), rb);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"zone+crate"}));
  // Only the rigidbody goes. The crate and its collider stay in place, yet the overlap ends
  // because both sides are static again.
  DestroyImmediate(rb);
  EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"zone-crate"}));

  // Re-parented under a moving kinematic carrier, the collider rides on it.
  GameObject* carrier = MakeBox("carrier", Vec3(10, 0, 0), Body::Kinematic, false);
  // The crate keeps its place in the world when re-parented: it still overlaps the zone, though
  // the carrier is at 10.
  crate->transform()->SetParent(carrier->transform());
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"zone+crate"}));
  EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), carrier->GetComponent<Rigidbody>());
  // The carrier moves by 10, which takes the crate from 0.2 to 10.2 and out of the zone.
  carrier->transform()->position(Vec3(20, 0, 0));
  Steps(world, 1);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"zone-crate"}));
  RaycastHit hit;
  // Aimed straight down at x 10.2, where only the crate can be; the carrier itself is at 20. The
  // hit must still name the carrier's rigidbody.
  ASSERT_TRUE(Physics::Raycast(Vec3(10.2f, 5, 0), Vec3(0, -1, 0), hit, 10.0f, Physics::kAllLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.rigidbody(), carrier->GetComponent<Rigidbody>());
}
