/*
 * All scene state sits in one function-local object: the builder registry, the active scene, a
 * persistent scene whose objects outlive loads, and the queue of requested loads. Requests only
 * join the queue; ProcessPending later empties it, destroys the old scene's objects and runs the
 * builder on a new scene. A replaced Scene stays in a dead list until the next ProcessPending
 * call. Objects change scene by handing their owning pointer from one root list to another, after
 * which SetSceneRecursive updates the tree.
 */
#include "engine/core/Scene.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

struct Entry {
  std::string name;
  SceneBuilder builder;
};

// The operation is null for a plain LoadScene, and requestFrame matters only when async is set.
struct Pending {
  int index;
  std::shared_ptr<SceneLoadOperation> op;
  uint64_t requestFrame;
  bool async;
};

struct State {
  std::map<int, Entry> registry;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  std::vector<Pending> pending;
  std::vector<std::unique_ptr<Scene>> dead;
  int loads = 0;
};

State& S() {
  static State s;
  return s;
}

void DestroyRoots(Scene& scene) {
  // Destruction callbacks may create objects in the dying scene; keep going
  // until it is empty.
  for (int guard = 0; guard < 100 && !scene.roots().empty(); ++guard) {
    // Destroying a root changes the scene's own list, so each pass walks a copy of references and
    // skips those that have become null.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : scene.roots()) roots.emplace_back(r.get());
    for (auto& r : roots)
      if (GameObject* g = r.get()) DestroyImmediate(g);
  }
}

// An unregistered index keeps the current scene and its count, yet still marks the operation done
// so that nobody waits on it forever.
void Load(int index, const std::shared_ptr<SceneLoadOperation>& op) {
  auto& s = S();
  auto it = s.registry.find(index);
  if (it == s.registry.end()) {
    Log::Error("Scene with build index {} is not registered", index);
    if (op) op->MarkDone();
    return;
  }
  if (s.active) {
    DestroyRoots(*s.active);
    s.dead.push_back(std::move(s.active));
  }
  // The new scene becomes active before its builder runs, so GetActiveScene inside the builder
  // returns the scene being built.
  s.active = std::make_unique<Scene>(it->second.name, index);
  {
    // The inner braces end the batch before the load is counted and the operation reports done.
    AwakeBatch batch;
    it->second.builder(*s.active);
  }
  s.loads++;
  if (op) op->MarkDone();
}

}  // namespace

Scene::~Scene() = default;

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* go) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == go) {
      auto owned = std::move(*it);
      roots_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

// The object is in the root list and its tree knows the scene before RefreshActive runs.
void Scene::AddRoot(std::unique_ptr<GameObject> go) {
  GameObject* g = go.get();
  g->parent_ = nullptr;
  g->transform()->MarkChanged();
  roots_.push_back(std::move(go));
  g->SetSceneRecursive(this);
  g->RefreshActive();
}

void SceneManager::Register(int index, std::string name, SceneBuilder builder) {
  S().registry[index] = Entry{std::move(name), std::move(builder)};
}

bool SceneManager::IsRegistered(int index) { return S().registry.count(index) > 0; }

void SceneManager::LoadScene(int index) { S().pending.push_back({index, nullptr, Time::frameCount(), false}); }

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int index) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->buildIndex = index;
  S().pending.push_back({index, op, Time::frameCount(), true});
  return op;
}

Scene& SceneManager::GetActiveScene() {
  auto& s = S();
  if (!s.active) s.active = std::make_unique<Scene>("Untitled", -1);
  return *s.active;
}

Scene& SceneManager::PersistentScene() {
  auto& s = S();
  if (!s.persistent) s.persistent = std::make_unique<Scene>("Persistent", -2);
  return *s.persistent;
}

void SceneManager::MarkPersistent(GameObject* obj) {
  if (!obj || !obj->alive()) return;
  GameObject* root = obj->root();
  Scene& p = PersistentScene();
  if (root->scene() == &p) return;
  Scene* from = root->scene();
  if (!from) {
    Log::Error("MarkPersistent: {} belongs to no scene", root->name());
    return;
  }
  // Marking a child moves its whole root tree, because only a root is owned by a scene.
  auto owned = from->TakeRoot(root);
  if (!owned) return;
  p.roots_.push_back(std::move(owned));
  root->SetSceneRecursive(&p);
}

void SceneManager::MoveToActiveScene(GameObject* obj) {
  if (!obj || !obj->alive() || obj->parent()) return;
  Scene& a = GetActiveScene();
  Scene* from = obj->scene();
  if (!from || from == &a) return;
  auto owned = from->TakeRoot(obj);
  if (!owned) return;
  a.roots_.push_back(std::move(owned));
  obj->SetSceneRecursive(&a);
}

int SceneManager::loadCount() { return S().loads; }

// Visits parents before children and skips the whole tree under an inactive object. A match that
// returns null keeps the walk going, which is how FindObjectsOfType collects everything.
Component* FindObjectOfTypeImpl(const std::function<Component*(Component*)>& match) {
  auto& s = S();
  std::function<Component*(GameObject*)> walk = [&](GameObject* g) -> Component* {
    if (!g->activeInHierarchy()) return nullptr;
    for (auto& c : g->components())
      if (c->alive())
        if (Component* m = match(c.get())) return m;
    for (auto& ch : g->children())
      if (Component* m = walk(ch.get())) return m;
    return nullptr;
  };
  for (Scene* sc : {s.active.get(), s.persistent.get()}) {
    if (!sc) continue;
    for (auto& r : sc->roots())
      if (Component* m = walk(r.get())) return m;
  }
  return nullptr;
}

namespace scenes {

void ProcessPending() {
  auto& s = S();
  s.dead.clear();
  if (s.pending.empty()) return;
  // Callbacks and builders may request further loads while this loop runs; taking the queue first
  // leaves those for the next call.
  auto list = std::move(s.pending);
  s.pending.clear();
  for (auto& p : list) {
    // An asynchronous load is built one frame after the request.
    if (p.async && Time::frameCount() <= p.requestFrame) {
      // Requested in frame 10, it is queued again while the count is 10 and built once it reaches
      // 11.
      s.pending.push_back(p);
      continue;
    }
    Load(p.index, p.op);
  }
}

void DestroyAll() {
  auto& s = S();
  if (s.active) DestroyRoots(*s.active);
  if (s.persistent) DestroyRoots(*s.persistent);
}

void ResetState() {
  auto& s = S();
  s.registry.clear();
  s.pending.clear();
  s.dead.clear();
  s.active.reset();
  s.persistent.reset();
  s.loads = 0;
}

}  // namespace scenes

}  // namespace engine
