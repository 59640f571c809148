// The object pool. Objects that come and go during play are spawned from
// and recycled to one pool manager. A template with a pool reuses stored
// copies first in, first out; a template without one gets a fresh copy on
// Spawn and has it destroyed on Recycle. Stored copies sit inactive under
// the pool manager, which survives scene loads.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "common/Singleton.h"

namespace GameCommon {

enum class StartupPoolMode : int32_t { AtCreation = 0, AtFirstFrame = 1, CallManually = 2 };

struct StartupPool {
  int size = 0;
  engine::Ref<engine::GameObject> prefab;  // the template
};

class PoolManager : public SingletonFreeAlive<PoolManager> {
 public:
  using GameObject = engine::GameObject;
  using GORef = engine::Ref<GameObject>;

  StartupPoolMode startupPoolMode = StartupPoolMode::AtCreation;
  std::vector<StartupPool> startupPools;
  bool startupPoolsCreated = false;

  /// Creation handler: merges a second manager's startup list into the
  /// instance's and removes itself quietly.
  void Awake() override;
  void Start() override;
  void VisitRefs(engine::RefVisitor& v) override;

  static void CreatePool(GameObject* prefab, int initialPoolSize);
  static GameObject* Spawn(GameObject* prefab, GameObject* parent, const engine::Vec3& position,
                           const engine::Quat& rotation);
  static GameObject* Spawn(GameObject* prefab, GameObject* parent, const engine::Vec3& position) {
    return Spawn(prefab, parent, position, engine::Identity());
  }
  static GameObject* Spawn(GameObject* prefab, const engine::Vec3& position, const engine::Quat& rotation) {
    return Spawn(prefab, nullptr, position, rotation);
  }
  static GameObject* Spawn(GameObject* prefab, GameObject* parent) {
    return Spawn(prefab, parent, engine::Vec3(0.0f), engine::Identity());
  }
  static GameObject* Spawn(GameObject* prefab, const engine::Vec3& position) {
    return Spawn(prefab, nullptr, position, engine::Identity());
  }
  static GameObject* Spawn(GameObject* prefab) {
    return Spawn(prefab, nullptr, engine::Vec3(0.0f), engine::Identity());
  }

  /// Gives an object back; a destroyed or missing one is logged and ignored.
  static void Recycle(const GORef& obj);
  static void Recycle(GameObject* obj) { Recycle(GORef(obj)); }
  static void RecycleAll(GameObject* prefab);
  static void RecycleAll();
  static bool IsSpawned(const GORef& obj);
  static int CountPooled(GameObject* prefab);
  static int CountSpawned(GameObject* prefab);
  static int CountAllPooled();
  /// Copies handed out that still exist, over every template.
  static int CountAllSpawned();
  /// Entries the pool keeps for handed-out copies, dead ones included: a
  /// copy destroyed with its scene keeps its entry until the next sweep (see
  /// Track), so this stays within about twice the live copies.
  static int RecordSize();
  static std::vector<GameObject*>& GetPooled(GameObject* prefab, std::vector<GameObject*>& list, bool appendList);
  static std::vector<GameObject*>& GetSpawned(GameObject* prefab, std::vector<GameObject*>& list, bool appendList);
  static void DestroyPooled(GameObject* prefab);
  static void DestroyAll(GameObject* prefab);
  static void CreateStartupPools(PoolManager* manager);

  // Component-typed forms: work on the component's object.
  template <class T>
  static void CreatePool(T* prefab, int size) {
    CreatePool(prefab ? prefab->gameObject() : nullptr, size);
  }
  template <class T>
  static T* Spawn(T* prefab, GameObject* parent, const engine::Vec3& position, const engine::Quat& rotation) {
    GameObject* g = Spawn(prefab ? prefab->gameObject() : nullptr, parent, position, rotation);
    return g ? g->GetComponent<T>() : nullptr;
  }
  template <class T>
  static T* Spawn(T* prefab, GameObject* parent, const engine::Vec3& position) {
    return Spawn(prefab, parent, position, engine::Identity());
  }
  template <class T>
  static T* Spawn(T* prefab, const engine::Vec3& position, const engine::Quat& rotation) {
    return Spawn(prefab, nullptr, position, rotation);
  }
  template <class T>
  static T* Spawn(T* prefab, GameObject* parent) {
    return Spawn(prefab, parent, engine::Vec3(0.0f), engine::Identity());
  }
  template <class T>
  static T* Spawn(T* prefab, const engine::Vec3& position) {
    return Spawn(prefab, nullptr, position, engine::Identity());
  }
  template <class T>
  static T* Spawn(T* prefab) {
    return Spawn(prefab, nullptr, engine::Vec3(0.0f), engine::Identity());
  }
  template <class T>
  static void Recycle(T* obj) {
    Recycle(GORef(obj ? obj->gameObject() : nullptr));
  }
  template <class T>
  static void RecycleAll(T* prefab) {
    RecycleAll(prefab ? prefab->gameObject() : nullptr);
  }
  template <class T>
  static int CountPooled(T* prefab) {
    return CountPooled(prefab ? prefab->gameObject() : nullptr);
  }
  template <class T>
  static int CountSpawned(T* prefab) {
    return CountSpawned(prefab ? prefab->gameObject() : nullptr);
  }
  template <class T>
  static std::vector<T*>& GetPooled(T* prefab, std::vector<T*>& list, bool appendList) {
    return Typed(GetPooled(prefab ? prefab->gameObject() : nullptr, Scratch(), false), list, appendList);
  }
  template <class T>
  static std::vector<T*>& GetSpawned(T* prefab, std::vector<T*>& list, bool appendList) {
    return Typed(GetSpawned(prefab ? prefab->gameObject() : nullptr, Scratch(), false), list, appendList);
  }
  template <class T>
  static void DestroyPooled(T* prefab) {
    DestroyPooled(prefab ? prefab->gameObject() : nullptr);
  }
  template <class T>
  static void DestroyAll(T* prefab) {
    DestroyAll(prefab ? prefab->gameObject() : nullptr);
  }

 private:
  /// Stored objects, oldest first, in a ring that only grows: a deque would
  /// take a new block every few dozen recycles as the queue walks along.
  class StoredRing {
   public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    GORef& front() { return buf_[head_]; }
    void pop_front() {
      buf_[head_] = GORef();
      head_ = (head_ + 1) % buf_.size();
      --count_;
    }
    void push_back(const GORef& o) {
      if (count_ == buf_.size()) Grow();
      buf_[(head_ + count_) % buf_.size()] = o;
      ++count_;
    }
    template <class F>
    void ForEach(F&& f) {
      for (size_t i = 0; i < count_; ++i) f(buf_[(head_ + i) % buf_.size()]);
    }
    void clear() {
      for (auto& o : buf_) o = GORef();
      head_ = count_ = 0;
    }

   private:
    void Grow() {
      std::vector<GORef> bigger(std::max<size_t>(8, buf_.size() * 2));
      for (size_t i = 0; i < count_; ++i) bigger[i] = buf_[(head_ + i) % buf_.size()];
      buf_ = std::move(bigger);
      head_ = 0;
    }
    std::vector<GORef> buf_;
    size_t head_ = 0, count_ = 0;
  };
  struct Handed {
    GORef obj;
    uint64_t prefabId;
  };
  // Map nodes of recycled objects, reused by later spawns: a spawn in steady
  // play (a road mark, a coin effect) allocates nothing.
  // A copy of the manager starts with none (nodes cannot be copied).
  struct SpareNodes {
    std::vector<std::map<uint64_t, Handed>::node_type> nodes;
    SpareNodes() = default;
    SpareNodes(const SpareNodes&) {}
    SpareNodes& operator=(const SpareNodes&) { return *this; }
  };
  struct Pool {
    GORef prefab;
    StoredRing stored;
    // One node per stored copy, made with the copy or kept from its last
    // recycle: other templates spawning at a level's load cannot use them
    // up before this one's first spawn in the race.
    SpareNodes nodes;
  };
  static void CreatePoolOn(PoolManager* m, GameObject* prefab, int size);
  /// Records a handed-out copy. A copy destroyed while handed out stays
  /// recorded (counted, and a recycle of it logs), but copies spawned into
  /// the game scene die with it on every reload and are never given back, so
  /// such entries would pile up race after race: they are swept out
  /// whenever the table has doubled since the last sweep.
  void Track(const GORef& obj, uint64_t prefabId, SpareNodes* own = nullptr);
  void SweepDestroyed();
  static std::vector<GameObject*>& Scratch();
  template <class T>
  static std::vector<T*>& Typed(const std::vector<GameObject*>& objs, std::vector<T*>& list, bool appendList) {
    if (!appendList) list.clear();
    for (GameObject* g : objs) list.push_back(g ? g->GetComponent<T>() : nullptr);
    return list;
  }

  // Keyed by object identity; ids grow with creation, so iteration follows
  // the order in which things were made.
  std::map<uint64_t, Pool> pooledObjects;
  std::map<uint64_t, Handed> spawnedObjects;
  size_t sweepAt_ = kFirstSweep;
  static constexpr size_t kFirstSweep = 64;
  // Nodes of recycled copies of templates without a pool.
  SpareNodes spare;
  static inline std::vector<GORef> tempList;
};

/// The pool's calls made on a template or object, with the usual defaults.
class ObjectPoolExtensions {
 public:
  using GameObject = engine::GameObject;
  static void CreatePool(GameObject* prefab) { PoolManager::CreatePool(prefab, 0); }
  static void CreatePool(GameObject* prefab, int size) { PoolManager::CreatePool(prefab, size); }
  template <class... A>
  static auto Spawn(A&&... a) {
    return PoolManager::Spawn(std::forward<A>(a)...);
  }
  template <class T>
  static void Recycle(T* obj) {
    PoolManager::Recycle(obj);
  }
  static void Recycle(const engine::Ref<GameObject>& obj) { PoolManager::Recycle(obj); }
  template <class T>
  static void RecycleAll(T* prefab) {
    PoolManager::RecycleAll(prefab);
  }
  template <class T>
  static int CountPooled(T* prefab) {
    return PoolManager::CountPooled(prefab);
  }
  template <class T>
  static int CountSpawned(T* prefab) {
    return PoolManager::CountSpawned(prefab);
  }
  static bool IsSpawned(GameObject* obj) { return PoolManager::IsSpawned(engine::Ref<GameObject>(obj)); }
  template <class T>
  static std::vector<T*>& GetPooled(T* prefab, std::vector<T*>& list, bool appendList = false) {
    return PoolManager::GetPooled(prefab, list, appendList);
  }
  template <class T>
  static std::vector<T*> GetPooled(T* prefab) {
    std::vector<T*> list;
    PoolManager::GetPooled(prefab, list, false);
    return list;
  }
  template <class T>
  static std::vector<T*>& GetSpawned(T* prefab, std::vector<T*>& list, bool appendList = false) {
    return PoolManager::GetSpawned(prefab, list, appendList);
  }
  template <class T>
  static std::vector<T*> GetSpawned(T* prefab) {
    std::vector<T*> list;
    PoolManager::GetSpawned(prefab, list, false);
    return list;
  }
  template <class T>
  static void DestroyPooled(T* prefab) {
    PoolManager::DestroyPooled(prefab);
  }
  template <class T>
  static void DestroyAll(T* prefab) {
    PoolManager::DestroyAll(prefab);
  }
};

}  // namespace GameCommon
