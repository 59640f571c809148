// Scene loads, persistence, Instantiate and the random source.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {
// Counts its own Awake calls, which lets the tests tell a component that never woke from one that
// woke once or was woken again by a scene load.
struct Marker : Component {
  int awakes = 0;
  void Awake() override { awakes++; }
};

// Holds one reference of each kind (object, transform, component), one that points outside the
// copied tree, and a list mixing both. The plain value is not handed to the visitor, as it is no
// reference, yet it must still arrive in a copy.
struct Linked : Component {
  Ref<GameObject> inside;
  Ref<Transform> insideTransform;
  Ref<Marker> insideComponent;
  Ref<GameObject> outside;
  std::vector<Ref<GameObject>> list;
  int value = 0;
  bool sawSiblingInAwake = false;
  // True only if, at the time of Awake, the sibling reference already resolves and its object is
  // already in a scene. A copy that woke its parts one by one while still being built would leave
  // this false.
  void Awake() override { sawSiblingInAwake = insideComponent && insideComponent->gameObject()->scene() != nullptr; }
  void VisitRefs(RefVisitor& v) override {
    v(inside);
    v(insideTransform);
    v(insideComponent);
    v(outside);
    v(list);
  }
};
}  // namespace

TEST(SceneTest, LoadKeepsPersistentObjectsAndDestroysTheRest) {
  TestWorld world;
  Ref<GameObject> keep, gone;
  SceneManager::Register(0, "first", [&](Scene&) {
    keep = GameObject::Create("keep");
    keep->AddComponent<Marker>();
    SceneManager::MarkPersistent(keep.get());
    gone = GameObject::Create("gone");
  });
  SceneManager::Register(1, "second", [&](Scene&) { GameObject::Create("new"); });
  SceneManager::LoadScene(0);
  world.Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "first");
  ASSERT_TRUE(keep && gone);
  SceneManager::LoadScene(1);
  world.Frames(1);
  // A Ref tests false once its object is destroyed. Nothing here resets gone, so the change from
  // true to false comes from the load alone.
  EXPECT_TRUE(keep);
  EXPECT_FALSE(gone);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
  // Only "new" counts as a root; the persistent object lives on without being listed in the active
  // scene.
  EXPECT_EQ(SceneManager::GetActiveScene().roots().size(), 1u);
  // Surviving a load must not wake the component a second time.
  EXPECT_EQ(keep->GetComponent<Marker>()->awakes, 1);
  EXPECT_EQ(FindObjectOfType<Marker>(), keep->GetComponent<Marker>()) << "persistent objects are searched too";
  // Loading the same scene again rebuilds it from scratch.
  SceneManager::LoadScene(1);
  world.Frames(1);
  // Loads of 0, 1 and 1 again make 3, so reloading the active scene counts as a full load. The
  // root count stays at 1 because the earlier "new" went away before or while its successor was
  // built.
  EXPECT_EQ(SceneManager::loadCount(), 3);
  EXPECT_EQ(SceneManager::GetActiveScene().roots().size(), 1u);
}

TEST(SceneTest, AsyncLoadIsDoneOneFrameLaterOrMore) {
  TestWorld world;
  int builds = 0;
  SceneManager::Register(2, "game", [&](Scene&) { builds++; });
  // Asks for the scene from inside its own Update, that is, in the middle of a frame. The check on
  // op makes this a single request; without it each further frame would ask again.
  struct Requester : Component {
    std::shared_ptr<SceneLoadOperation> op;
    void Update() override {
      if (!op) op = SceneManager::LoadSceneAsync(2);
    }
  };
  auto* req = GameObject::Create("req")->AddComponent<Requester>();
  // The load of scene 2 would otherwise destroy the object that made the request.
  SceneManager::MarkPersistent(req->gameObject());
  world.Frames(1);
  // A shared copy of the operation, so the checks below do not depend on the component.
  auto op = req->op;
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone()) << "not in the frame of the request";
  EXPECT_EQ(builds, 0);
  // Asking a second time shows that polling isDone does not itself push the load forward; only the
  // next frame does.
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(builds, 0);
  world.Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(builds, 1);
}

TEST(SceneTest, UnknownSceneIsLoggedAndIgnored) {
  TestWorld world;
  LogCapture log;
  SceneManager::LoadScene(42);
  world.Frames(1);
  // Exactly one message is expected: the request is neither dropped silently nor reported again.
  EXPECT_EQ(log.Count("Scene with build index 42 is not registered"), 1);
}

TEST(SceneTest, InstantiateRemapsRefsInsideTheCopyOnly) {
  TestWorld world;
  auto tmpl = GameObject::CreateDetached("racer");
  GameObject* body = GameObject::Create("body", tmpl.get());
  auto* marker = body->AddComponent<Marker>();
  // Stands in the world and not under the template, so references to it must come through copying
  // unchanged.
  GameObject* elsewhere = GameObject::Create("elsewhere");
  auto* linked = tmpl->AddComponent<Linked>();
  linked->inside = body;
  linked->insideTransform = body->transform();
  linked->insideComponent = marker;
  linked->outside = elsewhere;
  linked->list = {Ref<GameObject>(body), Ref<GameObject>(elsewhere)};
  linked->value = 7;
  tmpl->tag("Player");
  tmpl->layer(9);
  EXPECT_EQ(marker->awakes, 0) << "nothing runs inside a template";

  // The yaw of 90 degrees turns forward from +Z to +X, which is why forward().x is checked against
  // 1 further down, along with a height of 2.
  GameObject* copy = Instantiate(tmpl.get(), nullptr, {1, 2, 3}, Euler(0, 90, 0));
  auto* cl = copy->GetComponent<Linked>();
  ASSERT_NE(cl, nullptr);
  GameObject* copyBody = copy->transform()->Find("body")->gameObject();
  // Each inside reference must name the counterpart in the copy. One still naming body would let
  // the copy act on its template.
  EXPECT_EQ(cl->inside.get(), copyBody);
  EXPECT_EQ(cl->insideTransform.get(), copyBody->transform());
  EXPECT_EQ(cl->insideComponent.get(), copyBody->GetComponent<Marker>());
  EXPECT_EQ(cl->outside.get(), elsewhere) << "references outside the original stay";
  EXPECT_EQ(cl->list[0].get(), copyBody);
  EXPECT_EQ(cl->list[1].get(), elsewhere);
  EXPECT_EQ(cl->value, 7);
  EXPECT_TRUE(cl->sawSiblingInAwake) << "Awake runs after the whole copy exists";
  EXPECT_EQ(copy->tag(), "Player");
  EXPECT_EQ(copy->layer(), 9);
  EXPECT_EQ(copyBody->GetComponent<Marker>()->awakes, 1);
  EXPECT_EQ(marker->awakes, 0);
  EXPECT_EQ(linked->inside.get(), body) << "the original is untouched";
  EXPECT_NEAR(copy->transform()->position().y, 2.0f, 1e-5f);
  EXPECT_NEAR(copy->transform()->forward().x, 1.0f, 1e-5f);

  // Copies of an inactive original are inactive and sleep until activated.
  tmpl->SetActive(false);
  GameObject* sleeping = Instantiate(tmpl.get(), copy);
  EXPECT_FALSE(sleeping->activeSelf());
  EXPECT_EQ(sleeping->transform()->parent(), copy->transform());
  // The search is made while the object is inactive, hence the argument true.
  auto* sm = sleeping->GetComponentInChildren<Marker>(true);
  EXPECT_EQ(sm->awakes, 0);
  sleeping->SetActive(true);
  // Activation wakes the component at once; no frame runs between the two checks.
  EXPECT_EQ(sm->awakes, 1);
}

TEST(RandomTest, BoundsAndSeeds) {
  Random::InitState(123);
  bool sawLo = false, sawHiMinus1 = false;
  // The whole numbers 3 to 6 are four values, so 5000 draws miss one of the ends with practically
  // no chance. Decimal ranges differ in that the upper bound itself is allowed.
  for (int i = 0; i < 5000; ++i) {
    const int v = Random::Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7) << "upper bound excluded";
    sawLo |= v == 3;
    sawHiMinus1 |= v == 6;
    const float f = Random::Range(-1.5f, 2.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 2.5f);
  }
  EXPECT_TRUE(sawLo && sawHiMinus1);
  // An empty range gives back its bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(1.0f, 1.0f), 1.0f);
  Random::InitState(99);
  std::vector<int> a, b;
  for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 1000));
  // Going back to the same seed must replay the same 20 numbers in the same order.
  Random::InitState(99);
  for (int i = 0; i < 20; ++i) b.push_back(Random::Range(0, 1000));
  EXPECT_EQ(a, b);
  // Both decimal bounds are reachable.
  Random::InitState(1);
  // Each starts at the opposite end, so the first draws replace them. With even spread, about 20
  // of 200000 draws fall within 1e-4 of either end.
  float mn = 1, mx = 0;
  for (int i = 0; i < 200000; ++i) {
    const float v = Random::Value();
    mn = std::min(mn, v);
    mx = std::max(mx, v);
  }
  EXPECT_LT(mn, 1e-4f);
  EXPECT_GT(mx, 1.0f - 1e-4f);
}
