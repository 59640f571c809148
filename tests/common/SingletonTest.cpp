// The singleton kinds: search, creation, duplicates and records per class.
#include <gtest/gtest.h>

#include "common/Singleton.h"
#include "engine/core/TestWorld.h"

using namespace engine;
using namespace GameCommon;

namespace GameCommon {
// Checks five ways a class can get its one shared instance, each through a small class made for
// the purpose. A test calls Instance() directly, or lets a scene's objects call it while they
// wake, then compares pointers, awakes counters and captured log lines. Scenes are registered
// under an index before LoadScene, and a frame is run afterwards so the new objects exist when
// they are checked.
struct BoundManager : SingletonBind<BoundManager> {
  int awakes = 0;
  void OnAwake() override { awakes++; }
};
struct AliveManager : SingletonBindAlive<AliveManager> {
  int awakes = 0;
  int state = 0;
  void OnAwake() override { awakes++; }
};
struct FreeManager : SingletonFreeAlive<FreeManager> {};
struct LoadedManager : SingletonResources<LoadedManager> {};
struct MissingManager : SingletonResources<MissingManager> {};
// Searches from its own Awake, so the manager may be asked for before its own Awake has run.
struct Searcher : Component {
  BoundManager* found = nullptr;
  void Awake() override { found = BoundManager::Instance(); }
};
}  // namespace GameCommon

struct PlainThing : Singleton<PlainThing> {
  int value = 5;
};

TEST(SingletonTest, BoundKindLogsOnEveryRequestUntilOneExists) {
  TestWorld world;
  LogCapture log;
  EXPECT_EQ(BoundManager::Instance(), nullptr);
  EXPECT_EQ(BoundManager::Instance(), nullptr);
  EXPECT_EQ(log.Count("[Singleton] Class GameCommon.BoundManager must be added to scene before run!"), 2);
  auto* m = GameObject::Create("m")->AddComponent<BoundManager>();
  EXPECT_EQ(BoundManager::Instance(), m);
  EXPECT_EQ(m->awakes, 1);
  // Still two lines: a successful search logs nothing.
  EXPECT_EQ(log.lines().size(), 2u);
}

// The searcher is added first, yet must find the manager added after it. OnAwake may then be
// reached by the search and by the manager's own Awake, and must run once.
TEST(SingletonTest, FoundBeforeItsCreationStepRunsOnAwakeOnce) {
  TestWorld world;
  SceneManager::Register(2, "game", [](Scene&) {
    GameObject::Create("searcher")->AddComponent<Searcher>();
    GameObject::Create("manager")->AddComponent<BoundManager>();
  });
  SceneManager::LoadScene(2);
  world.Frames(1);
  auto* s = FindObjectOfType<Searcher>();
  auto* m = FindObjectOfType<BoundManager>();
  ASSERT_TRUE(s && m);
  EXPECT_EQ(s->found, m);
  EXPECT_EQ(m->awakes, 1);
  EXPECT_EQ(BoundManager::Instance(), m);
}

TEST(SingletonTest, SceneBoundRecordClearsWithItsScene) {
  TestWorld world;
  SceneManager::Register(2, "game", [](Scene&) { GameObject::Create("manager")->AddComponent<BoundManager>(); });
  SceneManager::LoadScene(2);
  world.Frames(1);
  BoundManager* first = BoundManager::Instance();
  // The Ref turns false when its object is destroyed; the raw pointer must not be followed after
  // the reload.
  Ref<BoundManager> r(first);
  SceneManager::LoadScene(2);
  world.Frames(1);
  EXPECT_FALSE(r);
  BoundManager* second = BoundManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->awakes, 1);
}

TEST(SingletonTest, KeptAliveSecondCopyRemovesItself) {
  TestWorld world;
  SceneManager::Register(1, "start", [](Scene&) { GameObject::Create("ui")->AddComponent<AliveManager>(); });
  SceneManager::LoadScene(1);
  world.Frames(1);
  AliveManager* first = AliveManager::Instance();
  first->state = 42;
  // Capture starts after the first load, so only the second copy's message is counted.
  LogCapture log;
  SceneManager::LoadScene(1);
  world.Frames(1);
  EXPECT_EQ(log.Count("[MonoSingleton] Class GameCommon.AliveManager is initialized multiple times"), 1);
  EXPECT_EQ(AliveManager::Instance(), first);
  // A fresh copy would hold 0, so 42 shows the first object survived.
  EXPECT_EQ(first->state, 42);
  EXPECT_EQ(first->awakes, 1);
  EXPECT_EQ(FindObjectsOfType<AliveManager>().size(), 1u);
}

TEST(SingletonTest, FreeKindMakesAnEmptyKeptObjectOnce) {
  TestWorld world;
  LogCapture log;
  FreeManager* m = FreeManager::Instance();
  ASSERT_NE(m, nullptr);
  // The object takes the bare class name, while the log line carries the GameCommon prefix.
  EXPECT_EQ(m->gameObject()->name(), "FreeManager");
  EXPECT_EQ(FreeManager::Instance(), m);
  EXPECT_EQ(log.Count("[Singleton] Class GameCommon.FreeManager not found! Create empty instance"), 1);
  SceneManager::Register(2, "game", [](Scene&) {});
  SceneManager::LoadScene(2);
  world.Frames(1);
  EXPECT_EQ(FreeManager::Instance(), m) << "kept across loads";
}

TEST(SingletonTest, ResourcesKindCopiesItsTemplate) {
  TestWorld world;
  // The path repeats the class name as folder and file; MissingManager has nothing registered
  // under its own.
  Templates::Register("Prefabs/LoadedManager/LoadedManager", [] {
    auto root = GameObject::CreateDetached("LoadedManager");
    root->AddComponent<LoadedManager>();
    return root;
  });
  LoadedManager* m = LoadedManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->gameObject()->activeInHierarchy());
  EXPECT_EQ(LoadedManager::Instance(), m);
  LogCapture log;
  EXPECT_EQ(MissingManager::Instance(), nullptr);
  EXPECT_EQ(log.Count("[MissingManager] Wrong resources path: Prefabs/MissingManager/MissingManager!"), 1);
}

// No TestWorld is needed, because PlainThing is not a component.
TEST(SingletonTest, PlainKindIsMadeOnce) {
  PlainThing* a = PlainThing::Instance();
  EXPECT_TRUE(a->initialized());
  EXPECT_EQ(PlainThing::Instance(), a);
}
