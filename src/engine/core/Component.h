// Component: behaviour attached to a GameObject, with the engine's lifecycle.
//
// Lifecycle (tested in tests/engine/core):
//   Awake      once, when the component is created on an object active in the
//              hierarchy, otherwise at the object's first activation. Inside a
//              scene build, Instantiate or an AwakeBatch it waits until the
//              whole batch exists, so every Awake of a build runs before any Start.
//   OnEnable   after Awake, and at every later activation (object active and
//              component enabled).
//   Start      once, before the component's first FixedUpdate or Update.
//   OnDisable  at deactivation, and before OnDestroy if it was enabled.
//   OnDestroy  last, only for components whose Awake ran.
// Deactivating the object (not merely disabling the component) ends the
// component's coroutines; so does destruction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Component;

/// Remaps Ref fields when a tree of objects is copied (see Instantiate).
class RefVisitor {
 public:
  virtual ~RefVisitor() = default;
  virtual void Visit(RefBase& r) = 0;

  template <class T>
  void operator()(Ref<T>& r) {
    Visit(r);
  }
  template <class T>
  void operator()(std::vector<Ref<T>>& v) {
    for (auto& r : v) Visit(r);
  }

 protected:
  static void Retarget(RefBase& r, const Object* o) { r.Assign(o); }
};

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void enabled(bool on);
  /// Enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool CompareTag(const std::string& tag) const;

  // Lifecycle and event hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  /// Trigger overlap began or ended with `other` (physics).
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

  /// Lists every Ref field so that Instantiate can point the copy's references
  /// at the copy's own objects. Derived classes call the base form first.
  virtual void VisitRefs(RefVisitor& /*v*/) {}

  /// Starts a coroutine owned by this component; it runs at once up to its
  /// first wait. Returns 0 (and does not run it) if the object is inactive.
  CoroutineId StartCoroutine(Coroutine c);
  void StopCoroutine(CoroutineId id);
  void StopAllCoroutines();

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

 protected:
  /// Copies the designer-set state (enabled flag and, in derived classes, the
  /// fields); the copy is unattached and has run no lifecycle step.
  Component(const Component& other);

 private:
  friend class GameObject;
  friend class Runtime;
  friend class RuntimeAccess;
  friend class RuntimeDestroy;
  friend class CopyBuilder;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  // The per-frame hooks the component's class overrides (see HooksOf); the
  // runtime walks only the components that override each one.
  enum Hook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllHooks = 7 };
  template <class T>
  static constexpr uint8_t HooksOf();

  GameObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  uint8_t hooks_ = kAllHooks;
  bool enabled_ = true;
  bool awoken_ = false;
  bool awakeQueued_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool onEnabled_ = false;  // OnEnable ran and OnDisable has not
  bool destroying_ = false;
  int32_t slot_ = -1;                   // index in the runtime's list of active components
  int32_t hookSlot_[3] = {-1, -1, -1};  // index in each hook's list
};

// A class that does not override a hook names Component's own: `&T::Update`
// is then a member of Component. One that hides the hook from outside (a
// private override) counts as overriding it.
template <class T>
constexpr uint8_t Component::HooksOf() {
  uint8_t hooks = 0;
  if constexpr (requires { &T::FixedUpdate; }) {
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) hooks |= kFixedUpdate;
  } else {
    hooks |= kFixedUpdate;
  }
  if constexpr (requires { &T::Update; }) {
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) hooks |= kUpdate;
  } else {
    hooks |= kUpdate;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) hooks |= kLateUpdate;
  } else {
    hooks |= kLateUpdate;
  }
  return hooks;
}

}  // namespace engine
