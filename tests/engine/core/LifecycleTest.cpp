// Lifecycle order, activation, destruction and safe changes from callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {

// Null outside a LifecycleTest: SetUp points it at the fixture's list and TearDown clears it.
// Callbacks that run at other times note nothing instead of writing to a list that is gone.
std::vector<std::string>* g_events = nullptr;
void Note(const std::string& s) {
  if (g_events) g_events->push_back(s);
}

// The label is read when a callback runs, not when the probe is made, so it has to be set before
// Awake or the first notes carry "p".
struct Probe : Component {
  std::string label = "p";
  void Awake() override { Note(label + ":Awake"); }
  void OnEnable() override { Note(label + ":OnEnable"); }
  void Start() override { Note(label + ":Start"); }
  void FixedUpdate() override { Note(label + ":Fixed"); }
  void Update() override { Note(label + ":Update"); }
  void LateUpdate() override { Note(label + ":Late"); }
  void OnDisable() override { Note(label + ":OnDisable"); }
  void OnDestroy() override { Note(label + ":OnDestroy"); }
};

// Sets the label inside the setup function, which runs before Awake; setting it on the returned
// pointer would be too late for an active object, whose Awake and OnEnable have already been noted
// by then.
Probe* AddProbe(GameObject* go, const std::string& label) {
  return go->AddComponentWith<Probe>([&](Probe& p) { p.label = label; });
}

// Members are destroyed in reverse order, so `events` goes before `world`. TearDown runs earlier
// than both and clears g_events, which keeps callbacks from the world's own end off the destroyed
// list.
struct LifecycleTest : ::testing::Test {
  TestWorld world;
  std::vector<std::string> events;
  void SetUp() override { g_events = &events; }
  void TearDown() override { g_events = nullptr; }
  // Hands over what was noted since the last call. A moved-from vector has no promised content,
  // hence the explicit clear before it is used again.
  std::vector<std::string> Take() {
    auto e = std::move(events);
    events.clear();
    return e;
  }
};

}  // namespace

TEST_F(LifecycleTest, FrameOrderOfOneComponent) {
  GameObject* go = GameObject::Create("a");
  AddProbe(go, "a");
  // Awake and OnEnable run inside the call that adds the component, with no frame needed; Start is
  // left to the first frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  world.Frames(1, 0.02);  // exactly one fixed step
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Start", "a:Fixed", "a:Update", "a:Late"}));
  world.Frames(1, 0.0);  // no fixed step
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Update", "a:Late"}));
  // The object stays fully alive until the frame ends, so it still gets one more Update and
  // LateUpdate before OnDisable and OnDestroy.
  Destroy(go);
  EXPECT_TRUE(Take().empty()) << "Destroy waits for the end of the frame";
  world.Frames(1, 0.0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Update", "a:Late", "a:OnDisable", "a:OnDestroy"}));
}

// Outside a scene build a probe gets Awake and OnEnable together as it is added. Inside one both
// are held back until the builder returns, then run as two passes over all the new components, in
// creation order.
TEST_F(LifecycleTest, SceneBuildRunsEveryAwakeBeforeAnyStart) {
  SceneManager::Register(1, "one", [](Scene&) {
    for (const char* n : {"x", "y", "z"}) AddProbe(GameObject::Create(n), n);
  });
  // Only queues the load: the builder runs at the end of the next frame, which is why the first
  // frame shows no Start or Update.
  SceneManager::LoadScene(1);
  world.Frames(1, 0.0);
  const auto e = Take();
  std::vector<std::string> want = {"x:Awake", "y:Awake", "z:Awake", "x:OnEnable", "y:OnEnable", "z:OnEnable"};
  EXPECT_EQ(e, want) << "the build happens at the end of the frame; Starts wait for the next";
  world.Frames(1, 0.0);
  // Each phase finishes for all components before the next one begins, so z's Start comes before
  // x's Update. The frame has zero length and therefore no fixed step.
  EXPECT_EQ(Take(), (std::vector<std::string>{"x:Start", "y:Start", "z:Start", "x:Update", "y:Update", "z:Update",
                                              "x:Late", "y:Late", "z:Late"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndStartsOnce) {
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("child", parent);
  AddProbe(child, "c");
  EXPECT_TRUE(Take().empty()) << "nothing runs under an inactive parent";
  EXPECT_FALSE(child->activeInHierarchy());
  // Long enough for a fixed step, so the empty list covers FixedUpdate as well as Update.
  world.Frames(1, 0.02);
  EXPECT_TRUE(Take().empty());

  // Activating the parent reaches the child at once: Awake and OnEnable are noted before SetActive
  // returns, and Start follows in the next frame.
  parent->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  world.Frames(1, 0.0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:Start", "c:Update", "c:Late"}));

  parent->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnDisable"}));
  parent->SetActive(true);
  world.Frames(1, 0.0);
  // The list spans both the SetActive call and the frame, as nothing was taken in between:
  // OnEnable comes from the first, Update and LateUpdate from the second.
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnEnable", "c:Update", "c:Late"})) << "no second Awake or Start";
}

TEST_F(LifecycleTest, DisabledComponentAwakesButNeitherEnablesNorStarts) {
  GameObject* go = GameObject::Create("a");
  auto* p = go->AddComponentWith<Probe>([](Probe& q) {
    q.label = "a";
    // Switched off before Awake. The object itself is active, so Awake still runs; OnEnable and
    // Start depend on the component's own switch.
    q.enabled(false);
  });
  world.Frames(2, 0.02);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:Awake"}));
  // Two frames have passed without a Start, and it is still owed: enabling gives OnEnable, and the
  // next frame runs Start ahead of Update.
  p->enabled(true);
  world.Frames(1, 0.0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:OnEnable", "a:Start", "a:Update", "a:Late"}));
}

TEST_F(LifecycleTest, RefsTurnNullAtEndOfFrameOrAtOnce) {
  GameObject* a = GameObject::Create("a");
  Probe* pa = AddProbe(a, "a");
  GameObject* b = GameObject::Create("b");
  GameObject* bChild = GameObject::Create("bChild", b);
  Ref<GameObject> ra(a), rb(b), rbc(bChild);
  Ref<Probe> rpa(pa);

  // Marks `a` for the end of the frame, so refs to the object and to its component stay true until
  // Frames has run. After that the raw pointers `a` and `pa` must not be used; the refs can still
  // be asked.
  Destroy(a);
  EXPECT_TRUE(ra);
  EXPECT_TRUE(rpa);
  world.Frames(1, 0.0);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rpa);
  EXPECT_TRUE(ra.IsDestroyed());

  // No frame is run here: the object, its child and the refs to both are finished when the call
  // returns.
  DestroyImmediate(b);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rbc) << "children die with their parent";
  EXPECT_TRUE(SceneManager::GetActiveScene().roots().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  GameObject* go = GameObject::Create("a");
  Probe* p = AddProbe(go, "a");
  // Destroying a component is put off to the end of the frame just like destroying an object, but
  // takes only the component; `go` stays valid and can still be queried.
  Destroy(p);
  world.Frames(1, 0.0);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  EXPECT_TRUE(go->alive());
  const auto e = Take();
  // Looks at the last event alone, so the test does not depend on which other callbacks the probe
  // still got in its final frame.
  EXPECT_EQ(e.back(), "a:OnDestroy");
}

namespace {

// Does something to the world from inside a chosen callback.
struct Meddler : Component {
  enum class When { Awake, Start, Update } when = When::Update;
  enum class What {
    CreateSibling,
    DestroySelf,
    DestroyOther,
    DeactivateOther,
    ActivateOther,
    DeactivateSelf
  } what = What::CreateSibling;
  Ref<GameObject> other;
  int updates = 0;
  // Limits the component to one change, as Update comes round again in later frames.
  bool done = false;

  // `done` is set before the change because the change may destroy this very component. For the
  // same reason nothing after the switch touches a member; code added there would read a dead
  // object in the DestroySelf case.
  void Act() {
    if (done) return;
    done = true;
    switch (what) {
      case What::CreateSibling: AddProbe(GameObject::Create("made"), "made"); break;
      case What::DestroySelf: DestroyImmediate(gameObject()); break;
      case What::DestroyOther:
        if (other) DestroyImmediate(other.get());
        break;
      case What::DeactivateOther:
        if (other) other->SetActive(false);
        break;
      case What::ActivateOther:
        if (other) other->SetActive(true);
        break;
      case What::DeactivateSelf: gameObject()->SetActive(false); break;
    }
  }
  void Awake() override {
    if (when == When::Awake) Act();
  }
  void Start() override {
    if (when == When::Start) Act();
  }
  void Update() override {
    // Counted before Act, which may end this component.
    updates++;
    if (when == When::Update) Act();
  }
  void VisitRefs(RefVisitor& v) override { v(other); }
};

// Keeps its numbers in the component, so a test can read them through a Ref for as long as the
// component lives, without going through the shared event list.
struct Counter : Component {
  int starts = 0, updates = 0, awakes = 0;
  void Awake() override { awakes++; }
  void Start() override { starts++; }
  void Update() override { updates++; }
};

}  // namespace

// Every way of changing the world from inside Awake, Start and Update: the
// frame goes on, nothing runs on a dead object, new objects start once
// before their first update.
TEST_F(LifecycleTest, ChangesFromInsideCallbacksAreSafe) {
  using W = Meddler::When;
  using X = Meddler::What;
  // Three callbacks times six changes give 18 runs, each in a world of its own.
  for (W when : {W::Awake, W::Start, W::Update}) {
    for (X what :
         {X::CreateSibling, X::DestroySelf, X::DestroyOther, X::DeactivateOther, X::ActivateOther, X::DeactivateSelf}) {
      SCOPED_TRACE(testing::Message() << "when " << int(when) << " what " << int(what));
      Runtime::Reset();
      // Cleared after the reset, so anything noted while the old world went down is dropped too
      // and cannot count towards this run.
      events.clear();
      GameObject* target = GameObject::Create("target");
      // The target is made before the host, so its Counter comes first in each phase. It is
      // already awake here, which matters for the counts below.
      auto* counter = target->AddComponent<Counter>();
      // ActivateOther needs something to switch on. Counter had its Awake while the target was
      // still active, so `awakes` must stay 1 after the second activation.
      if (what == X::ActivateOther) target->SetActive(false);
      Ref<Counter> rc(counter);
      GameObject* host = GameObject::Create("host");
      Ref<GameObject> rhost(host);
      // `when` and `other` are set before Awake; otherwise the Awake runs would act with the
      // defaults. In those runs the change happens inside this call, before the first frame.
      host->AddComponentWith<Meddler>([&](Meddler& m) {
        m.when = when;
        m.what = what;
        m.other = target;
      });
      world.Frames(3, 0.02);
      switch (what) {
        case X::CreateSibling: {
          int starts = 0, updates = 0;
          for (auto& e : events) {
            starts += e == "made:Start";
            updates += e == "made:Update";
          }
          EXPECT_EQ(starts, 1);
          // Made from Update in the first frame, the probe is sure of frames two and three only;
          // made from Awake it gets all three. Two is the bound that holds for both.
          EXPECT_GE(updates, 2);
          // Start before the first update.
          auto s = std::find(events.begin(), events.end(), "made:Start");
          auto u = std::find(events.begin(), events.end(), "made:Update");
          EXPECT_LT(s - events.begin(), u - events.begin());
          break;
        }
        case X::DestroySelf: EXPECT_FALSE(rhost); break;
        case X::DestroyOther: EXPECT_FALSE(rc); break;
        case X::DeactivateOther:
          ASSERT_TRUE(rc);
          EXPECT_FALSE(target->activeInHierarchy());
          // The Counter runs ahead of the Meddler, so when the change comes from Update in frame
          // one it has already updated once. From Awake or Start it is off before any update,
          // which gives 0.
          EXPECT_LE(rc->updates, 1);
          break;
        case X::ActivateOther:
          ASSERT_TRUE(rc);
          EXPECT_EQ(rc->awakes, 1);
          EXPECT_EQ(rc->starts, 1);
          // Switched on from Update in the first frame, the target is left with frames two and
          // three; switched on earlier it may have all three.
          EXPECT_GE(rc->updates, 2);
          break;
        case X::DeactivateSelf:
          ASSERT_TRUE(rhost);
          EXPECT_FALSE(rhost->activeInHierarchy());
          // GetComponent still finds a component on an inactive object. The count is 1 when it
          // switched itself off from Update and 0 from Awake or Start.
          EXPECT_LE(rhost->GetComponent<Meddler>()->updates, 1);
          break;
      }
      // In the remaining cases the target was left alone and must not notice the change: one
      // Start, and one Update for each of the three frames. A destroyed target drops out through
      // `rc`.
      if (rc && what != X::DeactivateOther && what != X::ActivateOther) {
        EXPECT_EQ(rc->starts, 1);
        EXPECT_EQ(rc->updates, 3);
      }
    }
  }
}

TEST_F(LifecycleTest, ComponentsQueriesAndHierarchy) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid", root);
  GameObject* leaf = GameObject::Create("leaf", mid);
  auto* c = leaf->AddComponent<Counter>();
  // The search goes through all levels below, here two, not just direct children.
  EXPECT_EQ(root->GetComponentInChildren<Counter>(), c);
  EXPECT_EQ(leaf->GetComponentInParent<Counter>(), c);
  // Looks upwards from `mid`, so the Counter on its child does not count. The line above shows
  // that the starting object itself does.
  EXPECT_EQ(mid->GetComponentInParent<Counter>(), nullptr);
  // Switching off `mid` makes `leaf` inactive too, although its own switch is untouched; the
  // searches go by the state in the hierarchy unless told to include inactive objects.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Counter>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Counter>(true), c);
  EXPECT_EQ(FindObjectOfType<Counter>(), nullptr) << "inactive objects are not found";
  mid->SetActive(true);
  EXPECT_EQ(FindObjectOfType<Counter>(), c);
  // The path is relative to the transform it is called on, so it does not name "root".
  EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
  EXPECT_EQ(root->transform()->GetChild(0), mid->transform());
  EXPECT_EQ(root->transform()->GetChild(1), nullptr);
}

namespace {
// Destroys `other` at once from inside its own end.
struct Chain : Component {
  // The two choices start the nested destroy from different points of the outer one, before and
  // after the component is disabled.
  enum class In { OnDisable, OnDestroy } in = In::OnDestroy;
  Ref<GameObject> other;
  void OnDisable() override {
    if (in == In::OnDisable && other) DestroyImmediate(other.get());
  }
  void OnDestroy() override {
    if (in == In::OnDestroy && other) DestroyImmediate(other.get());
  }
  void VisitRefs(RefVisitor& v) override { v(other); }
};
}  // namespace

// A destroy started from inside another one's callbacks, two deep: every
// object of the three trees ends once, parents first, and the next destroy
// of an unrelated tree is whole too.
TEST_F(LifecycleTest, DestroysNestedInsideDestroyCallbacks) {
  GameObject* c = GameObject::Create("c");
  AddProbe(GameObject::Create("c1", c), "c1");
  GameObject* b = GameObject::Create("b");
  AddProbe(b, "b");
  AddProbe(GameObject::Create("b1", b), "b1");
  // Second link: disabling `b` destroys `c`. The first link is on `a1`, whose OnDestroy destroys
  // `b`, so destroying `a` sets off b's end, and that sets off c's.
  b->AddComponentWith<Chain>([&](Chain& ch) {
    ch.in = Chain::In::OnDisable;
    ch.other = c;
  });
  GameObject* a = GameObject::Create("a");
  AddProbe(a, "a");
  GameObject* a1 = GameObject::Create("a1", a);
  AddProbe(a1, "a1");
  // `in` keeps its default, OnDestroy.
  a1->AddComponentWith<Chain>([&](Chain& ch) { ch.other = b; });
  AddProbe(GameObject::Create("a2", a), "a2");
  world.Frames(1);
  // Drops the notes of the start-up frame, so the counts below see only the ends.
  Take();

  // Taken before the destroy, since the raw pointers cannot be asked anything afterwards.
  Ref<GameObject> refs[] = {a, a1, b, c};
  DestroyImmediate(a);
  for (auto& r : refs) EXPECT_FALSE(r);
  const std::vector<std::string> ends = Take();
  // `c` is missing because it has no probe; its end is checked by its ref above.
  for (const char* label : {"a", "a1", "a2", "b", "b1", "c1"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(std::count(ends.begin(), ends.end(), std::string(label) + ":OnDisable"), 1);
    EXPECT_EQ(std::count(ends.begin(), ends.end(), std::string(label) + ":OnDestroy"), 1);
  }
  // Gives an event's position in the list. An absent event gives the list's size, so the counts
  // above are needed for the comparisons to mean anything.
  auto at = [&](const std::string& e) { return std::find(ends.begin(), ends.end(), e) - ends.begin(); };
  EXPECT_LT(at("a:OnDisable"), at("a1:OnDisable"));
  EXPECT_LT(at("b:OnDisable"), at("b1:OnDisable"));

  // A plain destroy after the nested one shows that no state is left over from it. Only the
  // deepest object has a probe, so its two notes prove the walk got to the bottom of the tree.
  GameObject* d = GameObject::Create("d");
  AddProbe(GameObject::Create("d1", GameObject::Create("d0", d)), "d1");
  world.Frames(1);
  Take();
  Ref<GameObject> rd(d);
  DestroyImmediate(d);
  EXPECT_FALSE(rd);
  EXPECT_EQ(Take(), (std::vector<std::string>{"d1:OnDisable", "d1:OnDestroy"}));
}

namespace {
// Systems that note each hook they run; the first makes the others from
// inside its hooks, as a tap handled in the event system's BeginFrame may
// start the tween engine (which runs before it).
struct NotingSystem : System {
  int order = 0;
  std::string label;
  void BeginFrame() override { Note(label + ":Begin"); }
  void EndFrame() override { Note(label + ":End"); }
};
// Lower Order runs first: early2 (-10), early (10), maker (50), later (90). The maker sits in the
// middle so that systems can be added on both sides of it while its own hook is running.
struct LateMaker : NotingSystem {
  LateMaker() { label = "maker"; }
  int Order() const override { return 50; }
  void BeginFrame() override;
  void EndFrame() override;
};
struct EarlyMade : NotingSystem {
  EarlyMade() { label = "early"; }
  int Order() const override { return 10; }
};
struct EarlyMadeToo : NotingSystem {
  EarlyMadeToo() { label = "early2"; }
  int Order() const override { return -10; }
};
struct LaterMade : NotingSystem {
  LaterMade() { label = "later"; }
  int Order() const override { return 90; }
};
void LateMaker::BeginFrame() {
  NotingSystem::BeginFrame();
  // Slots in ahead of the running maker. If the maker stood at index 0, this would move it to
  // index 1, and a walk by bare index would call it a second time.
  Runtime::GetSystem<EarlyMade>();
  Runtime::GetSystem<LaterMade>();
}
void LateMaker::EndFrame() {
  NotingSystem::EndFrame();
  // Does the same during EndFrame, with a system that goes in front of `early` as well. In later
  // frames these calls find the existing systems and add nothing.
  Runtime::GetSystem<EarlyMadeToo>();
}
}  // namespace

TEST_F(LifecycleTest, ASystemMadeInsideAHookNeverRunsTheMakerTwice) {
  Runtime::GetSystem<LateMaker>();
  world.Frames(1);
  // `early` misses the Begin pass it was made in but is in place for End; `early2`, made during
  // End, has no note at all in this frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"maker:Begin", "later:Begin", "early:End", "maker:End", "later:End"}))
      << "one made before the maker waits for the next pass; one made after it runs in this one";
  world.Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"early2:Begin", "early:Begin", "maker:Begin", "later:Begin", "early2:End",
                                              "early:End", "maker:End", "later:End"}));
}

// The frame walks each hook's list of the components whose class overrides
// it; a class inherits its base's override, hides it privately, or gets it
// through a copy, and each must still be called, in activation order.
namespace hooks {
// Separate from g_events, which is null here as the test below does not use the fixture. It
// outlives a test, so it has to be cleared at the start of one.
std::vector<std::string> g_calls;

struct Mover : engine::Component {
  std::string tag = "mover";
  void Update() override { g_calls.push_back(tag + ".Update"); }
};
struct FastMover : Mover {};  // inherits Update
struct Follower : engine::Component {
 private:
  // Private in the class, yet callable through Component's virtual function, so finding the
  // override must not depend on being able to name it from outside.
  void LateUpdate() override { g_calls.push_back("follower.LateUpdate"); }
};
struct Stepper : engine::Component {
  void FixedUpdate() override { g_calls.push_back("stepper.FixedUpdate"); }
};
}  // namespace hooks

TEST(Lifecycle, EveryOverriddenHookRunsInActivationOrder) {
  using namespace hooks;
  engine::TestWorld world;
  g_calls.clear();
  engine::GameObject::Create("a")->AddComponent<FastMover>()->tag = "fast";
  engine::GameObject::Create("b")->AddComponent<Follower>();
  engine::GameObject::Create("c")->AddComponent<engine::Component>();  // no hook at all
  // A detached object is a template: its own components get no callbacks, and only the copy made
  // by Instantiate shows up in the calls, with the tag carried over.
  auto tmpl = engine::GameObject::CreateDetached("t");
  tmpl->AddComponentWith<Mover>([](Mover& m) { m.tag = "copy"; });
  tmpl->AddComponent<Stepper>();
  engine::Instantiate(tmpl.get());
  world.Frames(1, 0.02);
  // The phase comes first and activation order counts within it: the stepper was activated last
  // but has the only FixedUpdate, while "fast" was activated before "copy".
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"stepper.FixedUpdate", "fast.Update", "copy.Update", "follower.LateUpdate"}));
  // The plain Component has no hook but is still active: fast, follower, plain, and the two copies
  // make 5. The template's pair is not counted.
  EXPECT_EQ(engine::Runtime::activeComponentCount(), 5);
}

// A system looked up again is the one made first, and a reset drops it: the
// next look-up finds none, and the next GetSystem makes a fresh one.
TEST(Systems, LookUpsFindTheLiveSystemAcrossResets) {
  struct Counter : engine::System {
    int n = 0;
  };
  engine::Runtime::Reset();
  EXPECT_EQ(engine::Runtime::TryGetSystem<Counter>(), nullptr);
  Counter& first = engine::Runtime::GetSystem<Counter>();
  // Marks this instance, so that the 0 read after the reset shows a new object and not the old
  // one.
  first.n = 5;
  EXPECT_EQ(&engine::Runtime::GetSystem<Counter>(), &first);
  EXPECT_EQ(engine::Runtime::TryGetSystem<Counter>(), &first);
  // `first` refers to a dropped system from here on and must not be used again.
  engine::Runtime::Reset();
  EXPECT_EQ(engine::Runtime::TryGetSystem<Counter>(), nullptr);
  EXPECT_EQ(engine::Runtime::GetSystem<Counter>().n, 0);
  engine::Runtime::Reset();
}
