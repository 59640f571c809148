// The object pool: reuse order, recycling, destroyed entries, bulk calls.
#include <gtest/gtest.h>

#include "../engine/render/AllocationCounter.h"
#include "common/PoolManager.h"
#include "engine/core/TestWorld.h"

using namespace engine;
using namespace GameCommon;

namespace {
// Checks how PoolManager keeps track of copies: for a template with a pool, a copy is stored
// asleep or recorded as spawned, and Spawn and Recycle move it between the two. Piece counts its
// Awake calls, which tells a copy that has been active from one that has only been stored. The
// fixture supplies a detached template and a container, and tests run frames themselves where a
// destruction or scene load has to take effect. Runtime::Reset after each test matters to the
// first one, which expects no manager to exist yet.
struct Piece : Component {
  int awakes = 0;
  void Awake() override { awakes++; }
};

struct PoolTest : ::testing::Test {
  // Declared first so that it is built before the template and destroyed after it.
  TestWorld world;
  std::unique_ptr<GameObject> prefab = GameObject::CreateDetached("piece");
  GameObject* parent = nullptr;
  void SetUp() override {
    prefab->AddComponent<Piece>();
    parent = GameObject::Create("container");
  }
  void TearDown() override { Runtime::Reset(); }
};
}  // namespace

TEST_F(PoolTest, WithoutAPoolSpawnCopiesAndRecycleDestroys) {
  // The capture must be in place before the first Spawn, because that call is what creates the
  // missing manager and logs it.
  LogCapture log;
  GameObject* a = PoolManager::Spawn(prefab.get(), parent, Vec3(1, 2, 3));
  GameObject* b = PoolManager::Spawn(prefab.get(), parent);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  EXPECT_EQ(a->transform()->localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(a->GetComponent<Piece>()->awakes, 1);
  EXPECT_FALSE(ObjectPoolExtensions::IsSpawned(a));
  EXPECT_EQ(PoolManager::CountSpawned(prefab.get()), 0);
  // A Ref turns false when its object is destroyed, while the raw pointer would dangle.
  Ref<GameObject> ra(a);
  ObjectPoolExtensions::Recycle(a);
  world.Frames(1);
  EXPECT_FALSE(ra);
  // Several calls went through the manager but one line was logged, so the instance made by the
  // first call is reused.
  EXPECT_EQ(log.Count("[Singleton] Class GameCommon.PoolManager not found! Create empty instance"), 1);
}

TEST_F(PoolTest, FirstInFirstOutReuse) {
  PoolManager::CreatePool(prefab.get(), 3);
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 3);
  std::vector<GameObject*> stored;
  // With false the list is replaced by the stored copies, in the order in which Spawn will hand
  // them out.
  PoolManager::GetPooled(prefab.get(), stored, false);
  for (GameObject* g : stored) {
    EXPECT_FALSE(g->activeSelf());
    EXPECT_EQ(g->GetComponent<Piece>()->awakes, 0) << "stored copies sleep";
  }
  EXPECT_TRUE(prefab->activeSelf()) << "the template's flag is restored";
  std::vector<GameObject*> got;
  // Four spawns from a pool of three: the first three take the stored copies in order and the
  // fourth has to be a fresh copy.
  for (int i = 0; i < 4; ++i) got.push_back(PoolManager::Spawn(prefab.get(), parent));
  EXPECT_EQ(got[0], stored[0]);
  EXPECT_EQ(got[1], stored[1]);
  EXPECT_EQ(got[2], stored[2]);
  EXPECT_TRUE(got[3]->activeInHierarchy());
  EXPECT_EQ(PoolManager::CountSpawned(prefab.get()), 4);
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 0);
  // The fresh fourth copy is stored as well, so the pool grows from 3 to 4.
  PoolManager::RecycleAll(prefab.get());
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 4);
  EXPECT_EQ(PoolManager::CountSpawned(prefab.get()), 0);
  EXPECT_FALSE(got[0]->activeSelf());
  // Stored copies hang under the manager and no longer under the parent they were spawned for.
  EXPECT_EQ(got[0]->transform()->parent(), PoolManager::Instance()->transform());

  PoolManager::CreatePool(prefab.get(), 10);
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 4) << "an existing pool is not topped up";
}

TEST_F(PoolTest, RecycleTwiceAndDestroyedWhileHandedOut) {
  PoolManager::CreatePool(prefab.get(), 1);
  GameObject* a = PoolManager::Spawn(prefab.get(), parent);
  Ref<GameObject> ra(a);
  PoolManager::Recycle(a);
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 1);
  PoolManager::Recycle(a);  // no longer recorded: destroyed
  world.Frames(1);
  EXPECT_FALSE(ra);
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 1) << "the dead entry stays until a Spawn drops it";
  // The dead entry is skipped and dropped, and with nothing else stored a fresh copy is made, so
  // the stored count falls from 1 to 0.
  GameObject* b = PoolManager::Spawn(prefab.get(), parent);
  EXPECT_NE(b, nullptr);
  EXPECT_TRUE(PoolManager::IsSpawned(Ref<GameObject>(b)));
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 0);

  // Destroyed by someone else while handed out: still counted, recycling logs.
  Ref<GameObject> rb(b);
  // Takes effect at once, so no frame is run before the counts are checked.
  DestroyImmediate(b);
  EXPECT_EQ(PoolManager::CountSpawned(prefab.get()), 1);
  LogCapture log;
  PoolManager::Recycle(rb);
  PoolManager::RecycleAll(prefab.get());
  // One line comes from Recycle with the dead reference and one from RecycleAll meeting the same
  // record; neither removes it, so the count stays 1.
  EXPECT_EQ(log.Count("NullReference key on Recycle"), 2);
  EXPECT_EQ(PoolManager::CountSpawned(prefab.get()), 1);
}

TEST_F(PoolTest, GetListsAndDestroyAll) {
  std::vector<GameObject*> list = {parent};
  PoolManager::GetPooled(prefab.get(), list, true);
  EXPECT_EQ(list.size(), 1u) << "no pool: the list is unchanged when appending";
  PoolManager::GetPooled(prefab.get(), list, false);
  EXPECT_TRUE(list.empty());
  PoolManager::CreatePool(prefab.get(), 2);
  list = {parent};
  PoolManager::GetPooled(prefab.get(), list, true);
  // The parent already in the list plus the two stored copies.
  EXPECT_EQ(list.size(), 3u);
  PoolManager::Spawn(prefab.get(), parent);
  std::vector<Piece*> spawned;
  // Passing a component of the template gives back the matching component of each spawned copy.
  ObjectPoolExtensions::GetSpawned(prefab->GetComponent<Piece>(), spawned);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_NE(spawned[0], nullptr);
  EXPECT_EQ(PoolManager::CountAllPooled(), 1);

  // Clears both sides: at this point one copy is stored and one is handed out.
  PoolManager::DestroyAll(prefab.get());
  world.Frames(1);
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 0);
  EXPECT_EQ(PoolManager::CountSpawned(prefab.get()), 0);
  // Had the pool itself been removed, this Spawn would give an unrecorded copy, as for a template
  // without a pool.
  GameObject* fresh = PoolManager::Spawn(prefab.get(), parent);
  EXPECT_TRUE(PoolManager::IsSpawned(Ref<GameObject>(fresh))) << "the emptied pool still records";
}

TEST_F(PoolTest, SpawnedObjectsWithoutParentDieWithTheScene) {
  PoolManager::CreatePool(prefab.get(), 1);
  // This overload takes a position and no parent, so the copy belongs to the active scene and goes
  // when that scene is replaced.
  GameObject* a = PoolManager::Spawn(prefab.get(), Vec3(0, 1, 0));
  Ref<GameObject> ra(a);
  EXPECT_EQ(a->scene(), &SceneManager::GetActiveScene());
  SceneManager::Register(2, "game", [](Scene&) {});
  SceneManager::LoadScene(2);
  world.Frames(1);
  EXPECT_FALSE(ra);
  EXPECT_TRUE(PoolManager::Instance()) << "the pool itself survives";
  EXPECT_EQ(PoolManager::CountSpawned(prefab.get()), 1) << "still recorded after its scene went";
}

TEST_F(PoolTest, StartupPoolsAndSecondManagers) {
  GameObject* holder = GameObject::Create("pools");
  // The pool is full as soon as the call returns, with no frame run, so the list has to be filled
  // inside this callback.
  auto* m = holder->AddComponentWith<PoolManager>([&](PoolManager& p) {
    p.startupPools.push_back({2, Ref<GameObject>(prefab.get())});
  });
  EXPECT_EQ(PoolManager::Instance(), m);
  EXPECT_EQ(PoolManager::CountPooled(prefab.get()), 2);

  auto other = GameObject::CreateDetached("other");
  auto second = GameObject::Create("second");
  LogCapture log;
  Ref<GameObject> rs(second);
  second->AddComponentWith<PoolManager>([&](PoolManager& p) {
    p.startupPoolMode = StartupPoolMode::AtFirstFrame;
    p.startupPools.push_back({1, Ref<GameObject>(other.get())});
  });
  EXPECT_FALSE(rs) << "a second manager removes itself at once";
  EXPECT_TRUE(log.lines().empty()) << "quietly";
  // The first manager had one entry and takes over the one from the second: 1 + 1 = 2.
  EXPECT_EQ(m->startupPools.size(), 2u);
}

// The game scene's racer models and hats come from pools and die with the
// scene on every reload, never given back: race after race their entries
// must not pile up in the pool's record.
TEST_F(PoolTest, CopiesDyingWithTheirSceneDoNotPileUpAcrossReloads) {
  // A size of 0 stores nothing but still makes the pool, so each spawn below is a fresh copy that
  // gets recorded.
  PoolManager::CreatePool(prefab.get(), 0);
  SceneManager::Register(2, "game", [](Scene&) {});
  for (int reload = 0; reload < 50; ++reload) {
    GameObject* holder = GameObject::Create("holder");
    for (int i = 0; i < 20; ++i) PoolManager::Spawn(prefab.get(), holder);
    SceneManager::LoadScene(2);
    world.Frames(1);
  }
  EXPECT_EQ(PoolManager::CountAllSpawned(), 0) << "every copy died with its scene";
  // The loop spawns 50 * 20 = 1000 copies, yet the record may hold at most 128 + 20 = 148 entries,
  // the 20 being one reload's worth.
  EXPECT_LE(PoolManager::RecordSize(), 2 * 64 + 20) << "the record stays within twice its sweep size";
  // The fixture's parent went with the first reload: a holder of this scene.
  GameObject* live = PoolManager::Spawn(prefab.get(), GameObject::Create("after"));
  EXPECT_TRUE(PoolManager::IsSpawned(Ref<GameObject>(live))) << "live copies stay recorded through a sweep";
}

// A stored copy's spawn in play allocates nothing, even after other
// templates' fresh copies at a level's load have used up the spare records.
TEST_F(PoolTest, StoredCopiesKeepTheirOwnRecordNodes) {
  if (!engine::testing::AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns operator new";
  PoolManager::CreatePool(prefab.get(), 2);
  std::unique_ptr<GameObject> other = GameObject::CreateDetached("other");
  PoolManager::CreatePool(other.get(), 0);
  GameObject* owner = GameObject::Create("owner");
  // Each copy out and back once: the owner's and the runtime's lists have room.
  GameObject* copies[2] = {PoolManager::Spawn(prefab.get(), owner), PoolManager::Spawn(prefab.get(), owner)};
  // Returned in the order they were handed out, so the counted spawns below must give copies[0]
  // first and copies[1] second.
  for (GameObject* g : copies) PoolManager::Recycle(g);
  // The load: fresh copies of the other template.
  for (int i = 0; i < 3; ++i) PoolManager::Spawn(other.get(), parent);
  // Work left over from the load gets a frame to finish before counting starts.
  world.Frames(1);

  engine::testing::CountAllocations(true);
  GameObject* a = PoolManager::Spawn(prefab.get(), owner);
  GameObject* b = PoolManager::Spawn(prefab.get(), owner);
  // Counting stops before the checks, so that allocations made by the test library are not
  // included.
  engine::testing::CountAllocations(false);
  EXPECT_EQ(engine::testing::AllocationCount(), 0);
  EXPECT_EQ(a, copies[0]);
  EXPECT_EQ(b, copies[1]);
  EXPECT_EQ(PoolManager::CountSpawned(prefab.get()), 2);
  EXPECT_EQ(PoolManager::CountSpawned(other.get()), 3);
}
