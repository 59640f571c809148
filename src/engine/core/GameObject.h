// GameObject: a named node of the scene graph that owns its children and its
// components. Its Transform is always its first component.
//
// Ownership: a scene owns its root objects, an object owns its children and
// components. Objects whose root is not in a scene (templates, copies being
// built) are never active in the hierarchy, so nothing in them runs.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  /// Creates an object under `parent`, or as a root of the active scene.
  static GameObject* Create(std::string name, GameObject* parent = nullptr);
  /// Creates an object that belongs to no scene (a template's root, say);
  /// the caller owns it.
  static std::unique_ptr<GameObject> CreateDetached(std::string name);

  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  Transform* transform() const { return transform_; }

  const std::string& tag() const { return tag_; }
  void tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void layer(int l);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  /// Room for `count` children in all, so parenting that many later allocates
  /// nothing; copies made from this object keep the room.
  void ReserveChildren(size_t count) { children_.reserve(count); }
  GameObject* root();
  /// The scene the object belongs to; null for templates and detached trees.
  Scene* scene() const { return scene_; }

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    c->hooks_ = Component::HooksOf<T>();
    Attach(std::move(c), ClonerFor<T>());
    return raw;
  }
  /// Adds a component and runs `init` on it before its Awake.
  template <class T, class F>
  T* AddComponentWith(F&& init) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>();
    T* raw = c.get();
    c->hooks_ = Component::HooksOf<T>();
    init(*raw);
    Attach(std::move(c), ClonerFor<T>());
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
  }
  /// First match on this object or below it, depth first; inactive objects
  /// are searched only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  /// First match on this object or above it.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  explicit GameObject(std::string name);
  friend class Transform;
  friend class Runtime;
  friend class RuntimeAccess;
  friend class RuntimeDestroy;
  friend class Scene;
  friend class SceneManager;
  friend class CopyBuilder;

  template <class T>
  static Component::Cloner ClonerFor() {
    if constexpr (std::is_copy_constructible_v<T>) {
      return [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    } else {
      return nullptr;
    }
  }
  void Attach(std::unique_ptr<Component> c, Component::Cloner cloner);
  void RefreshActive();
  void SetSceneRecursive(Scene* s);
  /// The list that owns this object (its parent's children or its scene's roots).
  std::vector<std::unique_ptr<GameObject>>* Container();

  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Destroys at the end of the frame (OnDisable, OnDestroy, then Refs go null).
void Destroy(Object* obj);
/// Destroys now. Memory is released at the end of the frame, so a caller
/// still on the stack of the destroyed object is safe.
void DestroyImmediate(Object* obj);

/// Copies a tree: components are copy-constructed, then their Refs that
/// point inside the original are remapped to the copy. The copy keeps the
/// original's local placement and goes under `parent` (null: active scene).
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
/// As above, then sets the copy's world position and rotation.
GameObject* Instantiate(const GameObject* original, GameObject* parent, const Vec3& position, const Quat& rotation);
/// As above, but the position and rotation are local to `parent` and are set
/// before the copy wakes.
GameObject* InstantiateLocal(const GameObject* original, GameObject* parent, const Vec3& localPosition,
                             const Quat& localRotation);
/// Copies into a detached tree (for building templates from templates).
std::unique_ptr<GameObject> InstantiateDetached(const GameObject* original);

template <class T>
T* Instantiate(const T* component, GameObject* parent = nullptr) {
  GameObject* go = Instantiate(component->gameObject(), parent);
  return go ? go->GetComponent<T>() : nullptr;
}

/// Holds Awake (and OnEnable) of everything created while it exists until it
/// ends, so that a whole tree is built before any of it wakes.
class AwakeBatch {
 public:
  AwakeBatch();
  ~AwakeBatch();
  AwakeBatch(const AwakeBatch&) = delete;
  AwakeBatch& operator=(const AwakeBatch&) = delete;
};

}  // namespace engine
