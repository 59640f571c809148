#include "engine/core/Runtime.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

// Implemented in Scene.cpp.
namespace scenes {
void ProcessPending();
void DestroyAll();
void ResetState();
}  // namespace scenes

namespace {

struct CoEntry {
  CoroutineId id = 0;
  Ref<Component> owner;
  // Only compared as an address in StopOwned, never followed; the Ref above tells whether the
  // owner still exists.
  Component* ownerRaw = nullptr;
  Coroutine::Handle h;
  // True while the handle is being resumed. A coroutine frame must not be destroyed then, so a
  // stop only sets cancelled.
  bool running = false;
  bool cancelled = false;
};

struct SystemEntry {
  std::type_index type;
  std::unique_ptr<System> system;
};

// The lists one destroy walks; kept from one destroy to the next so that a
// destroy in play (a coin picked up) allocates nothing. One per nesting
// depth: a callback may destroy something else at once.
struct DestroyLists {
  std::vector<Ref<GameObject>> tree;
  std::vector<Ref<Component>> comps;
};

struct State {
  // Components that are active and enabled, in activation order; null slots
  // are removed ones, squeezed out at the end of the frame.
  std::vector<Component*> live;
  // The same, per frame hook, of those whose class overrides it (FixedUpdate,
  // Update, LateUpdate): a pass costs what runs, not what exists.
  std::vector<Component*> hookLists[3];
  bool liveDirty = false;
  std::vector<Ref<Component>> pendingStart;
  int batchDepth = 0;
  std::vector<Ref<Component>> deferredAwake;
  std::vector<Ref<Object>> destroyQueue;
  std::vector<std::unique_ptr<GameObject>> graveObjects;
  std::vector<std::unique_ptr<Component>> graveComponents;
  // Held by pointer so that an entry keeps its address when a resumed coroutine starts another and
  // the vector grows.
  std::vector<std::unique_ptr<CoEntry>> coroutines;
  // Entries of ended coroutines, handed out again: a trap whose routine
  // starts its next cycle from its last line makes no entry per cycle.
  std::vector<std::unique_ptr<CoEntry>> spareCoroutines;
  bool coroutinesDirty = false;
  CoroutineId nextCoroutine = 1;
  std::vector<SystemEntry> systems;
  // Held by pointer for the same reason: a nested destroy may add a level while the outer one
  // still uses its own lists.
  std::vector<std::unique_ptr<DestroyLists>> destroyLists;
  size_t destroyDepth = 0;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

class RuntimeAccess {
 public:
  static void Register(Component* c) {
    auto& s = S();
    c->slot_ = int32_t(s.live.size());
    s.live.push_back(c);
    for (int h = 0; h < 3; ++h) {
      if (!(c->hooks_ & (1 << h))) continue;
      c->hookSlot_[h] = int32_t(s.hookLists[h].size());
      s.hookLists[h].push_back(c);
    }
  }

  static void Unregister(Component* c) {
    auto& s = S();
    if (c->slot_ >= 0 && size_t(c->slot_) < s.live.size() && s.live[size_t(c->slot_)] == c) {
      s.live[size_t(c->slot_)] = nullptr;
      s.liveDirty = true;
    }
    c->slot_ = -1;
    for (int h = 0; h < 3; ++h) {
      std::vector<Component*>& list = s.hookLists[h];
      const int32_t i = c->hookSlot_[h];
      if (i >= 0 && size_t(i) < list.size() && list[size_t(i)] == c) list[size_t(i)] = nullptr;
      c->hookSlot_[h] = -1;
    }
  }

  static void CompactLive() {
    auto& s = S();
    if (!s.liveDirty) return;
    size_t j = 0;
    for (size_t i = 0; i < s.live.size(); ++i) {
      if (Component* c = s.live[i]) {
        c->slot_ = int32_t(j);
        s.live[j++] = c;
      }
    }
    s.live.resize(j);
    for (int h = 0; h < 3; ++h) {
      std::vector<Component*>& list = s.hookLists[h];
      size_t k = 0;
      for (size_t i = 0; i < list.size(); ++i) {
        if (Component* c = list[i]) {
          c->hookSlot_[h] = int32_t(k);
          list[k++] = c;
        }
      }
      list.resize(k);
    }
    s.liveDirty = false;
  }

  static void FlushStarts() {
    auto& s = S();
    // Start may enable further components, which queue up behind.
    for (size_t i = 0; i < s.pendingStart.size(); ++i) {
      Component* c = s.pendingStart[i].get();
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->Start();
    }
    s.pendingStart.clear();
  }

  /// Walks the components whose class overrides hook `h`.
  template <class F>
  static void Pass(int h, F&& f) {
    std::vector<Component*>& list = S().hookLists[h];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
      // Everything registered before the pass has started (FlushStarts runs
      // first); what registers during the pass lies beyond n.
      if (Component* c = list[i]) f(c);
    }
  }

  static void DestroyCoroutine(CoEntry& e) {
    if (e.h) {
      e.h.destroy();
      e.h = {};
    }
    S().coroutinesDirty = true;
  }

  static void ResumeCoroutine(CoEntry& e) {
    e.running = true;
    e.h.promise().wait = WaitState{};
    e.h.resume();
    e.running = false;
    if (e.cancelled || e.h.done()) DestroyCoroutine(e);
  }

  static void CompactCoroutines() {
    auto& s = S();
    if (!s.coroutinesDirty) return;
    // Keeps the running order of the rest, like erase_if, but shelves the
    // ended entries instead of freeing them.
    size_t kept = 0;
    for (size_t i = 0; i < s.coroutines.size(); ++i) {
      std::unique_ptr<CoEntry>& e = s.coroutines[i];
      if (e->h) {
        if (i != kept) s.coroutines[kept] = std::move(e);
        ++kept;
        continue;
      }
      *e = CoEntry{};
      s.spareCoroutines.push_back(std::move(e));
    }
    s.coroutines.resize(kept);
    s.coroutinesDirty = false;
  }

  static bool WaitOver(const WaitState& w) {
    switch (w.kind) {
      case WaitKind::None: return true;
      case WaitKind::NextFrame: return Time::frameCount() > w.frame;
      case WaitKind::GameSeconds: return Time::timeAsDouble() + 1e-9 >= w.until;
      case WaitKind::RealSeconds: return Time::unscaledTimeAsDouble() + 1e-9 >= w.until;
      case WaitKind::Until: return Time::frameCount() > w.frame && w.predicate && w.predicate();
      case WaitKind::Async: return !w.op || w.op->isDone();
      case WaitKind::EndOfFrame: return false;
    }
    return false;
  }

  static void RunCoroutines(bool endOfFrame) {
    auto& s = S();
    const size_t n = s.coroutines.size();
    for (size_t i = 0; i < n; ++i) {
      CoEntry& e = *s.coroutines[i];
      if (!e.h || e.cancelled || e.running) continue;
      if (!e.owner) {
        DestroyCoroutine(e);
        continue;
      }
      const WaitState& w = e.h.promise().wait;
      const bool due = endOfFrame ? w.kind == WaitKind::EndOfFrame : WaitOver(w);
      if (due) ResumeCoroutine(e);
    }
  }

  static void DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    GameObject* go = c->gameObject();
    if (go && c == go->transform()) {
      Log::Error("Destroy: a Transform cannot be destroyed; destroy its GameObject ({}) instead", go->name());
      return;
    }
    c->destroying_ = true;
    Runtime::StopCoroutines(c);
    if (c->onEnabled_) {
      c->onEnabled_ = false;
      Unregister(c);
      c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->Kill();
    if (go) {
      auto& comps = const_cast<std::vector<std::unique_ptr<Component>>&>(go->components());
      for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == c) {
          Runtime::Bury(std::move(*it));
          comps.erase(it);
          break;
        }
      }
    }
  }
};

void Runtime::Bury(std::unique_ptr<GameObject> go) { S().graveObjects.push_back(std::move(go)); }
void Runtime::Bury(std::unique_ptr<Component> c) { S().graveComponents.push_back(std::move(c)); }

void Runtime::ActivateComponent(Component* c) {
  auto& s = S();
  if (c->destroying_ || !c->alive()) return;
  GameObject* go = c->owner_;
  if (!go || !go->activeInHierarchy_) return;
  if (!c->awoken_) {
    // Inside a batch nothing wakes yet; the component is queued once and EndAwakeBatch finishes
    // the activation.
    if (s.batchDepth > 0) {
      if (!c->awakeQueued_) {
        c->awakeQueued_ = true;
        s.deferredAwake.emplace_back(c);
      }
      return;
    }
    c->awoken_ = true;
    c->awakeQueued_ = false;
    c->Awake();
    // Awake may have destroyed the component or switched its object off, so the conditions are
    // checked again before enabling.
    if (!c->alive() || c->destroying_ || !go->activeInHierarchy_) return;
  }
  if (!c->enabled_ || c->onEnabled_) return;
  // A Transform wakes but is never registered, so it gets no OnEnable, Start or updates.
  if (c == go->transform_) return;
  c->onEnabled_ = true;
  RuntimeAccess::Register(c);
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    s.pendingStart.emplace_back(c);
  }
  c->OnEnable();
}

void Runtime::DeactivateComponent(Component* c, bool objectDeactivated) {
  // Disabling just the component leaves its coroutines running; deactivating the object ends them,
  // even for a component that was already disabled.
  if (objectDeactivated) StopCoroutines(c);
  if (!c->onEnabled_) return;
  c->onEnabled_ = false;
  RuntimeAccess::Unregister(c);
  c->OnDisable();
}

void Runtime::BeginAwakeBatch() { S().batchDepth++; }

void Runtime::EndAwakeBatch() {
  auto& s = S();
  // Batches nest, and only the outermost end releases the queue.
  if (--s.batchDepth > 0) return;
  // Awakes first, in creation order, then OnEnables: every creation step of
  // the batch runs before anything else sees it enabled.
  while (!s.deferredAwake.empty()) {
    // Moved out first, so an Awake that opens a batch of its own fills a fresh list instead of
    // changing the one being walked.
    auto list = std::move(s.deferredAwake);
    s.deferredAwake.clear();
    for (auto& r : list) {
      if (Component* c = r.get()) c->awakeQueued_ = false;
    }
    for (auto& r : list) {
      Component* c = r.get();
      // An earlier Awake in this list may have woken, destroyed or deactivated this one already.
      if (!c || c->awoken_ || c->destroying_ || !c->owner_ || !c->owner_->activeInHierarchy_) continue;
      c->awoken_ = true;
      c->Awake();
    }
    for (auto& r : list) {
      Component* c = r.get();
      if (c && c->awoken_) ActivateComponent(c);
    }
  }
}

void Runtime::QueueDestroy(Object* o) { S().destroyQueue.emplace_back(o); }

namespace {

// Lists the parent before its children, the order in which the callbacks then run.
void CollectSubtree(GameObject* go, std::vector<Ref<GameObject>>& out) {
  out.emplace_back(go);
  for (auto& ch : go->children()) CollectSubtree(ch.get(), out);
}

}  // namespace

class RuntimeDestroy {
 public:
  static void DestroyObject(GameObject* go) {
    if (go->destroying_) return;
    auto& s = S();
    if (s.destroyDepth == s.destroyLists.size()) s.destroyLists.push_back(std::make_unique<DestroyLists>());
    DestroyLists& lists = *s.destroyLists[s.destroyDepth];
    // Raised before the walk, so a destroy made from a callback takes the next pair of lists and
    // leaves this one alone.
    ++s.destroyDepth;
    Walk(go, lists.tree, lists.comps);
    lists.tree.clear();
    lists.comps.clear();
    --s.destroyDepth;
  }

  static void Walk(GameObject* go, std::vector<Ref<GameObject>>& tree, std::vector<Ref<Component>>& comps) {
    CollectSubtree(go, tree);
    // The whole tree is marked before any callback runs, so a callback that destroys a member of
    // it returns at once from DestroyObject.
    for (auto& r : tree) r->destroying_ = true;
    // OnDisable for everything that was enabled, parents first.
    for (auto& r : tree) {
      GameObject* g = r.get();
      if (!g) continue;
      // The components are copied as Refs because callbacks may add or destroy some; those gone by
      // their turn read as null.
      comps.clear();
      for (auto& c : g->components_) comps.emplace_back(c.get());
      for (auto& rc : comps) {
        Component* c = rc.get();
        if (!c) continue;
        Runtime::StopCoroutines(c);
        if (c->onEnabled_) {
          c->onEnabled_ = false;
          RuntimeAccess::Unregister(c);
          c->OnDisable();
        }
      }
      // From here ActivateComponent refuses this object's components, so a later callback cannot
      // enable them again.
      g->activeInHierarchy_ = false;
    }
    // OnDestroy for everything that woke, then every Ref goes null.
    for (auto& r : tree) {
      GameObject* g = r.get();
      if (!g) continue;
      comps.clear();
      for (auto& c : g->components_) comps.emplace_back(c.get());
      for (auto& rc : comps) {
        Component* c = rc.get();
        if (!c) continue;
        c->destroying_ = true;
        if (c->awoken_ && c != g->transform_) c->OnDestroy();
      }
    }
    // Children created by the callbacks above die too.
    tree.clear();
    CollectSubtree(go, tree);
    for (auto& r : tree) {
      GameObject* g = r.get();
      if (!g) continue;
      for (auto& c : g->components_) {
        // Repeated here for components that the callbacks created and enabled; left registered,
        // they would stay in the live list after being freed.
        RuntimeAccess::Unregister(c.get());
        c->Kill();
      }
      g->Kill();
    }
    if (auto* cont = go->Container()) {
      for (auto it = cont->begin(); it != cont->end(); ++it) {
        if (it->get() == go) {
          // Burying the root takes its subtree along, and it must be moved out before the erase,
          // which would delete it.
          Runtime::Bury(std::move(*it));
          cont->erase(it);
          break;
        }
      }
    }
  }
};

void Runtime::DestroyNow(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o))
    RuntimeDestroy::DestroyObject(go);
  else if (auto* c = dynamic_cast<Component*>(o))
    RuntimeAccess::DestroyComponentNow(c);
  else
    o->Kill();
}

// Counts by handle, since ended entries stay in the list until the end of the frame.
int Runtime::coroutineCount() {
  int n = 0;
  for (const auto& e : S().coroutines)
    if (e->h) ++n;
  return n;
}

CoroutineId Runtime::StartCoroutine(Component* owner, Coroutine c) {
  auto h = c.Release();
  if (!h) return 0;
  if (!owner || !owner->alive() || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
    Log::Warning("Coroutine couldn't be started because the game object '{}' is inactive",
                 owner && owner->gameObject() ? owner->gameObject()->name() : std::string("?"));
    // Release gave up ownership, so the frame has to be destroyed by hand.
    h.destroy();
    return 0;
  }
  auto& s = S();
  std::unique_ptr<CoEntry> e;
  if (s.spareCoroutines.empty()) {
    e = std::make_unique<CoEntry>();
  } else {
    e = std::move(s.spareCoroutines.back());
    s.spareCoroutines.pop_back();
  }
  // A reused entry still gets a new id, so an old id kept by a caller cannot stop the new
  // coroutine.
  e->id = s.nextCoroutine++;
  e->owner = owner;
  e->ownerRaw = owner;
  e->h = h;
  CoEntry* raw = e.get();
  s.coroutines.push_back(std::move(e));
  const CoroutineId id = raw->id;
  // Runs the body up to its first wait before returning. The returned id may therefore name a
  // coroutine that has already ended, and stopping that one does nothing.
  RuntimeAccess::ResumeCoroutine(*raw);
  return id;
}

namespace {
// Ends the owner's coroutine `id`, or all of its coroutines for id 0. One
// that is running right now ends at its next wait.
void StopOwned(Component* owner, CoroutineId id) {
  for (auto& e : S().coroutines) {
    if (e->ownerRaw == owner && e->h && (id == 0 || e->id == id)) {
      e->cancelled = true;
      if (!e->running) RuntimeAccess::DestroyCoroutine(*e);
    }
  }
}
}  // namespace

void Runtime::StopCoroutine(Component* owner, CoroutineId id) {
  // 0 is what a failed start returns, and StopOwned would take it as all of the owner's
  // coroutines.
  if (id != 0) StopOwned(owner, id);
}

void Runtime::StopCoroutines(Component* owner) { StopOwned(owner, 0); }

System* Runtime::FindSystem(std::type_index t) {
  for (auto& e : S().systems)
    if (e.type == t) return e.system.get();
  return nullptr;
}

void Runtime::AddSystem(std::type_index t, std::unique_ptr<System> sys) {
  auto& v = S().systems;
  const int order = sys->Order();
  // Finds the first system with a higher order, so equal ones keep the order they were added in: 5
  // goes between 0 and 10, a second 10 after the first.
  auto it = std::find_if(v.begin(), v.end(), [&](const SystemEntry& e) { return e.system->Order() > order; });
  v.insert(it, SystemEntry{t, std::move(sys)});
}

namespace {
// A hook may make a system (a tap that opens a popup starts the tween
// engine). One made with a lower order is inserted before the running one,
// which then sits one place later: the walk carries on after the running
// one wherever it now is, so no system runs a hook twice in a pass. One made
// before it waits for the next pass.
template <class F>
void EachSystem(F&& f) {
  auto& v = S().systems;
  for (size_t i = 0; i < v.size(); ++i) {
    System* running = v[i].system.get();
    f(*running);
    if (i < v.size() && v[i].system.get() == running) continue;
    for (size_t j = 0; j < v.size(); ++j)
      if (v[j].system.get() == running) {
        i = j;
        break;
      }
  }
}
}  // namespace

void Runtime::Frame(double realSeconds) {
  auto& s = S();
  EachSystem([](System& sys) { sys.BeginFrame(); });
  const int steps = TimeControl::BeginFrame(realSeconds);
  for (int i = 0; i < steps; ++i) {
    TimeControl::BeginFixedStep();
    RuntimeAccess::FlushStarts();
    RuntimeAccess::Pass(0, [](Component* c) { c->FixedUpdate(); });
    EachSystem([](System& sys) { sys.FixedStep(); });
    TimeControl::EndFixedStep();
  }
  RuntimeAccess::FlushStarts();
  RuntimeAccess::Pass(1, [](Component* c) { c->Update(); });
  RuntimeAccess::RunCoroutines(false);
  EachSystem([](System& sys) { sys.AfterUpdate(); });
  RuntimeAccess::FlushStarts();
  RuntimeAccess::Pass(2, [](Component* c) { c->LateUpdate(); });
  EachSystem([](System& sys) { sys.LateUpdate(); });
  EachSystem([](System& sys) { sys.Render(); });

  // End of frame.
  RuntimeAccess::RunCoroutines(true);
  for (size_t i = 0; i < s.destroyQueue.size(); ++i) {
    Object* o = s.destroyQueue[i].get();
    if (o) DestroyNow(o);
  }
  s.destroyQueue.clear();
  scenes::ProcessPending();
  EachSystem([](System& sys) { sys.EndFrame(); });
  s.graveComponents.clear();
  s.graveObjects.clear();
  RuntimeAccess::CompactLive();
  RuntimeAccess::CompactCoroutines();
}

void Runtime::SendApplicationPause(bool paused) {
  auto& s = S();
  const size_t n = s.live.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = s.live[i]) c->OnApplicationPause(paused);
}

void Runtime::SendApplicationQuit() {
  auto& s = S();
  const size_t n = s.live.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = s.live[i]) c->OnApplicationQuit();
}

int Runtime::activeComponentCount() {
  int n = 0;
  for (Component* c : S().live)
    if (c) n++;
  return n;
}

void Runtime::Reset() {
  auto& s = S();
  for (auto& e : s.coroutines) {
    e->cancelled = true;
    if (e->h && !e->running) {
      e->h.destroy();
      e->h = {};
    }
  }
  s.coroutines.clear();
  s.spareCoroutines.clear();
  scenes::DestroyAll();
  EachSystem([](System& sys) { sys.OnReset(); });
  ++generation_;
  s.systems.clear();
  ++generation_;
  s.graveComponents.clear();
  s.graveObjects.clear();
  s.live.clear();
  for (auto& list : s.hookLists) list.clear();
  s.liveDirty = false;
  s.pendingStart.clear();
  s.deferredAwake.clear();
  s.destroyQueue.clear();
  s.batchDepth = 0;
  scenes::ResetState();
  TimeControl::Reset();
}

}  // namespace engine
