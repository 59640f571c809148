#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->owner_ = this;
  t->cloner_ = ClonerFor<Transform>();
  t->awoken_ = true;  // a transform has no lifecycle of its own
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* go = owned.get();
  if (parent) {
    go->parent_ = parent;
    go->scene_ = parent->scene_;
    parent->children_.push_back(std::move(owned));
  } else {
    Scene& s = SceneManager::GetActiveScene();
    go->scene_ = &s;
    s.roots_.push_back(std::move(owned));
  }
  go->RefreshActive();
  return go;
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name) {
  return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

GameObject* GameObject::root() {
  GameObject* g = this;
  while (g->parent_) g = g->parent_;
  return g;
}

void GameObject::layer(int l) {
  if (l < 0 || l > 31) {
    Log::Error("GameObject {}: layer {} is outside 0..31", name(), l);
    return;
  }
  if (l == layer_) return;
  layer_ = l;
  transform_->MarkChanged();  // physics re-reads layers only of what changed
}

std::vector<std::unique_ptr<GameObject>>* GameObject::Container() {
  if (parent_) return &parent_->children_;
  if (scene_) return &scene_->roots_;
  return nullptr;
}

void GameObject::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

void GameObject::Attach(std::unique_ptr<Component> c, Component::Cloner cloner) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->cloner_ = cloner;
  components_.push_back(std::move(c));
  if (activeInHierarchy_ && !destroying_) Runtime::ActivateComponent(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

namespace {
// Snapshots of the components and children an activation walks. Callbacks
// may activate other objects, so the walks nest: each takes the top of these
// stacks and gives it back, and the capacity stays for the next walk, so
// showing and hiding objects while playing allocates nothing.
std::vector<Ref<Component>> g_componentWalk;
std::vector<Ref<GameObject>> g_childWalk;
}  // namespace

void GameObject::RefreshActive() {
  if (destroying_) return;
  const bool should = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr);
  if (should == activeInHierarchy_) {
    return;
  }
  activeInHierarchy_ = should;
  // Callbacks may add, remove or destroy components and children: walk by
  // index and through Refs, re-checking as we go. A nested walk may grow the
  // stacks, so entries are read by index, never held by reference.
  const size_t compBase = g_componentWalk.size();
  for (auto& c : components_) g_componentWalk.emplace_back(c.get());
  const size_t compEnd = g_componentWalk.size();
  for (size_t i = compBase; i < compEnd; ++i) {
    Component* c = g_componentWalk[i].get();
    if (!c || c->owner_ != this || c->destroying_) continue;
    if (activeInHierarchy_ != should) break;  // a callback flipped us again
    if (should) {
      if (c->enabled_ || !c->awoken_) Runtime::ActivateComponent(c);
    } else {
      Runtime::DeactivateComponent(c, true);
    }
  }
  g_componentWalk.resize(compBase);
  const size_t kidBase = g_childWalk.size();
  for (auto& ch : children_) g_childWalk.emplace_back(ch.get());
  const size_t kidEnd = g_childWalk.size();
  for (size_t i = kidBase; i < kidEnd; ++i) {
    GameObject* g = g_childWalk[i].get();
    if (g && g->parent_ == this) g->RefreshActive();
  }
  g_childWalk.resize(kidBase);
}

// ---- Destruction ----------------------------------------------------------

void Destroy(Object* obj) {
  if (obj && obj->alive()) Runtime::QueueDestroy(obj);
}

void DestroyImmediate(Object* obj) {
  if (obj && obj->alive()) Runtime::DestroyNow(obj);
}

// ---- Copies -----------------------------------------------------------------

namespace {

/// Old id to new object, for every object and component of a copied tree:
/// an open-addressed table (ids are never 0) sized for the whole tree and
/// kept from one copy to the next, with the list of components made, so a
/// copy spends no allocation on its bookkeeping. One pair per nesting depth,
/// should a copy ever be made while another is being made.
struct Remapper final : RefVisitor {
  struct Slot {
    uint64_t id = 0;
    Object* copy = nullptr;
  };
  struct Scratch {
    std::vector<Slot> slots;
    std::vector<Component*> made;
  };
  static inline std::vector<std::unique_ptr<Scratch>> scratch;
  static inline size_t depth = 0;

  Scratch* own;
  size_t mask = 0;

  explicit Remapper(size_t entries) {
    if (depth == scratch.size()) scratch.push_back(std::make_unique<Scratch>());
    own = scratch[depth++].get();
    size_t cap = 16;
    while (cap < entries * 2) cap *= 2;
    own->slots.assign(cap, Slot{});
    own->made.clear();
    own->made.reserve(entries);
    mask = cap - 1;
  }
  ~Remapper() override { --depth; }
  Remapper(const Remapper&) = delete;
  Remapper& operator=(const Remapper&) = delete;

  std::vector<Component*>& made() { return own->made; }
  static size_t Hash(uint64_t id) { return size_t(id * 0x9E3779B97F4A7C15ull >> 29); }
  void Add(uint64_t id, Object* copy) {
    size_t i = Hash(id) & mask;
    while (own->slots[i].id != 0 && own->slots[i].id != id) i = (i + 1) & mask;
    own->slots[i] = {id, copy};
  }
  Object* Find(uint64_t id) const {
    for (size_t i = Hash(id) & mask;; i = (i + 1) & mask) {
      if (own->slots[i].id == id) return own->slots[i].copy;
      if (own->slots[i].id == 0) return nullptr;
    }
  }
  void Visit(RefBase& r) override {
    if (r.IsNone()) return;
    if (Object* o = Find(r.id())) Retarget(r, o);
  }
};

/// Objects and components in a tree (what a copy of it maps).
size_t CountEntries(const GameObject* g) {
  size_t n = 1 + g->components().size();
  for (auto& ch : g->children()) n += CountEntries(ch.get());
  return n;
}

}  // namespace

class CopyBuilder {
 public:
  /// Puts a detached tree under `parent` or at the root of the active scene,
  /// without running any lifecycle step yet.
  static GameObject* Place(std::unique_ptr<GameObject> copy, GameObject* parent) {
    GameObject* go = copy.get();
    if (parent) {
      go->parent_ = parent;
      go->SetSceneRecursive(parent->scene_);
      parent->children_.push_back(std::move(copy));
    } else {
      Scene& s = SceneManager::GetActiveScene();
      go->SetSceneRecursive(&s);
      s.roots_.push_back(std::move(copy));
    }
    return go;
  }
  static void Activate(GameObject* go) { go->RefreshActive(); }
  static std::unique_ptr<GameObject> Copy(const GameObject* src, Remapper& m, std::vector<Component*>& made) {
    auto dst = GameObject::CreateDetached(src->name());
    dst->tag_ = src->tag_;
    dst->layer_ = src->layer_;
    dst->activeSelf_ = src->activeSelf_;
    m.Add(src->id(), dst.get());
    // Transform: copy the placement into the one the new object already has.
    dst->transform_->localPosition(src->transform_->localPosition());
    dst->transform_->localRotation(src->transform_->localRotation());
    dst->transform_->localScale(src->transform_->localScale());
    m.Add(src->transform_->id(), dst->transform_);
    for (size_t i = 1; i < src->components_.size(); ++i) {
      const Component* c = src->components_[i].get();
      if (c->destroying_) continue;
      if (!c->cloner_) {
        Log::Error("Instantiate: component {} on {} cannot be copied", typeid(*c).name(), src->name());
        continue;
      }
      auto copy = c->cloner_(*c);
      copy->owner_ = dst.get();
      copy->cloner_ = c->cloner_;
      m.Add(c->id(), copy.get());
      made.push_back(copy.get());
      dst->components_.push_back(std::move(copy));
    }
    // A copy keeps the room its template made for children (see ReserveChildren).
    dst->children_.reserve(src->children_.capacity());
    for (auto& ch : src->children_) {
      if (ch->destroying_) continue;
      auto cc = Copy(ch.get(), m, made);
      cc->parent_ = dst.get();
      dst->children_.push_back(std::move(cc));
    }
    return dst;
  }
};

std::unique_ptr<GameObject> InstantiateDetached(const GameObject* original) {
  if (!original) return nullptr;
  Remapper m(CountEntries(original));
  auto copy = CopyBuilder::Copy(original, m, m.made());
  for (Component* c : m.made()) c->VisitRefs(m);
  return copy;
}

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
  if (!original) {
    Log::Error("Instantiate: the original is none");
    return nullptr;
  }
  AwakeBatch batch;
  GameObject* go = CopyBuilder::Place(InstantiateDetached(original), parent);
  CopyBuilder::Activate(go);
  return go;
}

GameObject* Instantiate(const GameObject* original, GameObject* parent, const Vec3& position, const Quat& rotation) {
  if (!original) {
    Log::Error("Instantiate: the original is none");
    return nullptr;
  }
  AwakeBatch batch;
  GameObject* go = CopyBuilder::Place(InstantiateDetached(original), parent);
  go->transform()->SetPositionAndRotation(position, rotation);
  CopyBuilder::Activate(go);
  return go;
}

GameObject* InstantiateLocal(const GameObject* original, GameObject* parent, const Vec3& localPosition,
                             const Quat& localRotation) {
  if (!original) {
    Log::Error("Instantiate: the original is none");
    return nullptr;
  }
  AwakeBatch batch;
  auto copy = InstantiateDetached(original);
  copy->transform()->localPosition(localPosition);
  copy->transform()->localRotation(localRotation);
  GameObject* go = CopyBuilder::Place(std::move(copy), parent);
  CopyBuilder::Activate(go);
  return go;
}

AwakeBatch::AwakeBatch() { Runtime::BeginAwakeBatch(); }
AwakeBatch::~AwakeBatch() { Runtime::EndAwakeBatch(); }

}  // namespace engine
