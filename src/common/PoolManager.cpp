/*
 * Keeps copies of prefabs for reuse instead of destroying and making them again. A pool, found by
 * prefab id, holds the stored copies, and spawnedObjects records by object id what is out and
 * which prefab it came from. Spawn takes from the front of the store and records the copy; Recycle
 * looks the record up and puts the copy at the back. Map nodes travel the opposite way, so a spawn
 * can reuse one. CreatePool has to come before Spawn, or the copies are neither recorded nor kept.
 */
#include "common/PoolManager.h"

#include <algorithm>

namespace GameCommon {

using engine::GameObject;
using engine::Log;

// A second manager hands its startup pools to the recorded one, unless its mode is AtCreation, and
// destroys its own object before the base Awake runs.
void PoolManager::Awake() {
  PoolManager* recorded = instance.get();
  if (recorded && recorded != this) {
    if (!startupPools.empty() && startupPoolMode != StartupPoolMode::AtCreation)
      recorded->startupPools.insert(recorded->startupPools.end(), startupPools.begin(), startupPools.end());
    engine::DestroyImmediate(gameObject());
    return;
  }
  SingletonFreeAlive<PoolManager>::Awake();
  if (startupPoolMode == StartupPoolMode::AtCreation) CreateStartupPools(instance.get());
}

void PoolManager::Start() {
  if (startupPoolMode == StartupPoolMode::AtFirstFrame) CreateStartupPools(instance.get());
}

void PoolManager::VisitRefs(engine::RefVisitor& v) {
  for (auto& p : startupPools) v(p.prefab);
}

void PoolManager::CreateStartupPools(PoolManager* manager) {
  if (!manager || manager->startupPoolsCreated) return;
  manager->startupPoolsCreated = true;
  PoolManager* rec = instance.get();
  if (!rec || rec->startupPools.empty()) return;
  const auto list = rec->startupPools;  // CreatePool must not see the list change under it
  for (auto& e : list) CreatePool(e.prefab.get(), e.size);
}

void PoolManager::CreatePool(GameObject* prefab, int size) {
  PoolManager* m = Instance();
  if (m) CreatePoolOn(m, prefab, size);
}

// A prefab that has a pool already is left as it is, even for a larger size. A size of 0 still
// registers an empty pool, which is enough for Spawn to record copies.
void PoolManager::CreatePoolOn(PoolManager* m, GameObject* prefab, int size) {
  if (!prefab || m->pooledObjects.count(prefab->id())) return;
  Pool& pool = m->pooledObjects[prefab->id()];
  pool.prefab = prefab;
  if (size <= 0) return;
  const bool wasActive = prefab->activeSelf();
  // Stored copies are inactive, so the prefab is switched off while it is cloned and then set
  // back.
  prefab->SetActive(false);
  std::map<uint64_t, Handed> nodeMaker;
  while (int(pool.stored.size()) < size) {
    GameObject* copy = engine::Instantiate(prefab, m->gameObject());
    pool.stored.push_back(GORef(copy));
    // Putting an entry in and extracting it yields a loose map node; Track replaces the key 0
    // later. Size 3 gives three copies and three nodes.
    nodeMaker.emplace(0, Handed{});
    pool.nodes.nodes.push_back(nodeMaker.extract(nodeMaker.begin()));
  }
  prefab->SetActive(wasActive);
}

namespace {
// Parents under `parent` keeping the world placement, or to the root of the
// active scene, then applies the local placement.
void Place(GameObject* obj, GameObject* parent, const engine::Vec3& position, const engine::Quat& rotation) {
  // Reparenting comes first: keeping the world placement recomputes the local one, so values set
  // earlier would be lost.
  obj->transform()->SetParent(parent ? parent->transform() : nullptr, true);
  if (!parent) engine::SceneManager::MoveToActiveScene(obj);
  obj->transform()->localPosition(position);
  obj->transform()->localRotation(rotation);
}
}  // namespace

GameObject* PoolManager::Spawn(GameObject* prefab, GameObject* parent, const engine::Vec3& position,
                               const engine::Quat& rotation) {
  if (!prefab) return nullptr;
  PoolManager* m = Instance();
  if (!m) return nullptr;
  auto it = m->pooledObjects.find(prefab->id());
  if (it == m->pooledObjects.end()) return engine::InstantiateLocal(prefab, parent, position, rotation);

  Pool& pool = it->second;
  while (!pool.stored.empty()) {
    GORef obj = pool.stored.front();
    pool.stored.pop_front();
    if (!obj) continue;  // destroyed while stored
    Place(obj.get(), parent, position, rotation);
    obj->SetActive(true);
    m->Track(obj, prefab->id(), &pool.nodes);
    return obj.get();
  }
  GameObject* copy = engine::InstantiateLocal(prefab, parent, position, rotation);
  if (copy) m->Track(GORef(copy), prefab->id(), &pool.nodes);
  return copy;
}

// Takes a node from the prefab's own spares, else from the shared ones. With none left, or an id
// that is on record already, the entry is assigned in place.
void PoolManager::Track(const GORef& obj, uint64_t prefabId, SpareNodes* own) {
  SpareNodes& from = own && !own->nodes.empty() ? *own : spare;
  if (from.nodes.empty() || spawnedObjects.count(obj.id())) {
    spawnedObjects[obj.id()] = Handed{obj, prefabId};
  } else {
    auto node = std::move(from.nodes.back());
    from.nodes.pop_back();
    node.key() = obj.id();
    node.mapped() = Handed{obj, prefabId};
    spawnedObjects.insert(std::move(node));
  }
  // Objects destroyed without Recycle leave dead entries. With 500 living entries after a sweep
  // the next comes at 1000, or at kFirstSweep if that is larger.
  if (spawnedObjects.size() >= sweepAt_) {
    SweepDestroyed();
    sweepAt_ = std::max(kFirstSweep, spawnedObjects.size() * 2);
  }
}

void PoolManager::SweepDestroyed() {
  std::erase_if(spawnedObjects, [](const auto& entry) { return !entry.second.obj; });
}

void PoolManager::Recycle(const GORef& obj) {
  if (!obj) {
    Log::Error("NullReference key on Recycle");
    return;
  }
  PoolManager* m = Instance();
  if (!m) return;
  auto it = m->spawnedObjects.find(obj.id());
  // Not on record means spawned without a pool or recycled before; either way the object is
  // destroyed.
  if (it == m->spawnedObjects.end()) {
    engine::Destroy(obj.get());
    return;
  }
  Log::Debug("Recyvle");
  auto pit = m->pooledObjects.find(it->second.prefabId);
  if (pit != m->pooledObjects.end()) pit->second.stored.push_back(obj);
  // obj must not refer to this entry's own field, which is cleared below while obj is still
  // needed.
  auto node = m->spawnedObjects.extract(it);
  node.mapped().obj = GORef();  // a spare node keeps nothing alive
  SpareNodes& to = pit != m->pooledObjects.end() ? pit->second.nodes : m->spare;
  to.nodes.push_back(std::move(node));
  obj->transform()->SetParent(m->transform(), true);
  obj->SetActive(false);
}

void PoolManager::RecycleAll(GameObject* prefab) {
  if (!prefab) return;
  PoolManager* m = Instance();
  if (!m) return;
  // Collected first, since Recycle takes entries out of the map being walked. The copied
  // references also outlive the cleared entries.
  for (auto& [id, h] : m->spawnedObjects)
    if (h.prefabId == prefab->id()) tempList.push_back(h.obj);
  for (auto& o : tempList) Recycle(o);
  tempList.clear();
}

void PoolManager::RecycleAll() {
  PoolManager* m = Instance();
  if (!m) return;
  for (auto& [id, h] : m->spawnedObjects) tempList.push_back(h.obj);
  for (auto& o : tempList) Recycle(o);
  tempList.clear();
}

bool PoolManager::IsSpawned(const GORef& obj) {
  PoolManager* m = Instance();
  return m && !obj.IsNone() && m->spawnedObjects.count(obj.id());
}

int PoolManager::CountPooled(GameObject* prefab) {
  PoolManager* m = Instance();
  if (!m || !prefab) return 0;
  auto it = m->pooledObjects.find(prefab->id());
  return it == m->pooledObjects.end() ? 0 : int(it->second.stored.size());
}

int PoolManager::CountSpawned(GameObject* prefab) {
  PoolManager* m = Instance();
  if (!m || !prefab) return 0;
  int n = 0;
  for (auto& [id, h] : m->spawnedObjects) n += h.prefabId == prefab->id();
  return n;
}

int PoolManager::CountAllPooled() {
  PoolManager* m = Instance();
  if (!m) return 0;
  int n = 0;
  for (auto& [id, p] : m->pooledObjects) n += int(p.stored.size());
  return n;
}

int PoolManager::CountAllSpawned() {
  PoolManager* m = Instance();
  if (!m) return 0;
  int n = 0;
  // Counts living objects only; CountSpawned and RecordSize include destroyed ones until a sweep.
  for (auto& [id, h] : m->spawnedObjects) n += bool(h.obj);
  return n;
}

int PoolManager::RecordSize() {
  PoolManager* m = Instance();
  return m ? int(m->spawnedObjects.size()) : 0;
}

std::vector<GameObject*>& PoolManager::GetPooled(GameObject* prefab, std::vector<GameObject*>& list, bool appendList) {
  if (!appendList) list.clear();
  PoolManager* m = Instance();
  if (!m || !prefab) return list;
  auto it = m->pooledObjects.find(prefab->id());
  if (it != m->pooledObjects.end()) it->second.stored.ForEach([&list](GORef& o) { list.push_back(o.get()); });
  return list;
}

std::vector<GameObject*>& PoolManager::GetSpawned(GameObject* prefab, std::vector<GameObject*>& list, bool appendList) {
  if (!appendList) list.clear();
  PoolManager* m = Instance();
  if (!m || !prefab) return list;
  for (auto& [id, h] : m->spawnedObjects)
    if (h.prefabId == prefab->id()) list.push_back(h.obj.get());
  return list;
}

void PoolManager::DestroyPooled(GameObject* prefab) {
  PoolManager* m = Instance();
  if (!m || !prefab) return;
  auto it = m->pooledObjects.find(prefab->id());
  if (it == m->pooledObjects.end()) return;
  it->second.stored.ForEach([](GORef& o) {
    if (o) engine::Destroy(o.get());
  });
  it->second.stored.clear();
}

// Recycling first moves the copies that are out into the store, where DestroyPooled then finds
// them.
void PoolManager::DestroyAll(GameObject* prefab) {
  RecycleAll(prefab);
  DestroyPooled(prefab);
}

// One list shared by all callers and not cleared here, so its contents last only until the next
// use.
std::vector<GameObject*>& PoolManager::Scratch() {
  static std::vector<GameObject*> s;
  return s;
}

}  // namespace GameCommon
