// The singleton kinds every manager derives from. Each concrete class T has
// its own record of its instance. The kinds differ in what happens when the
// instance is asked for and none is known, and in whether the object
// survives scene loads:
//
//   SingletonBind          search the loaded scenes; none: error, returns none
//   SingletonFree          search; none: warning, make an empty object with T
//   SingletonResources     copy the template "Prefabs/T/T"
//   ...Alive variants      the same, kept across scene loads
//   Singleton              a plain (non-component) object made on demand
//
// A second copy of a component kind destroys its own object at once in its
// creation step and never runs OnAwake. The component kinds take an optional
// base (a Component subclass, by default Component itself), so a manager can
// also be the interface a lower floor reaches it through.
#pragma once

#include <memory>
#include <string>

#include "common/TypeName.h"
#include "engine/assets/Templates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace GameCommon {

template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (!instance_) {
      instance_ = std::make_unique<T>();
      instance_->Initialize();
    }
    return instance_.get();
  }
  bool initialized() const { return initialized_; }
  virtual ~Singleton() = default;

 protected:
  virtual void Initialize() {
    if (!initialized_) initialized_ = true;
  }

 private:
  static inline std::unique_ptr<T> instance_;
  bool initialized_ = false;
};

template <class T, class Base = engine::Component>
class SingletonMono : public Base {
 public:
  /// The creation handler (runs when the component is created).
  void Awake() override {
    if (!instance) {
      instance = static_cast<T*>(this);
      OnAwake();
    } else if (instance.get() == static_cast<T*>(this)) {
      // Found by a search before its own creation step ran.
      OnAwake();
    } else {
      engine::Log::Warning("[MonoSingleton] Class {} is initialized multiple times", FullTypeName<T>());
      engine::DestroyImmediate(this->gameObject());
    }
  }
  /// Empty by default; overridden by no class of the game.
  virtual void PreLoad() {}
  /// The destruction handler: a destroyed instance clears the record.
  void OnDestroy() override {
    if (instance.get() == static_cast<T*>(this)) instance.Reset();
  }

  /// The recorded instance if it is still alive (no search).
  static T* Recorded() { return instance.get(); }

 protected:
  /// The manager's own start-up; runs once, for the copy that is the instance.
  virtual void OnAwake() {}
  /// The record, after `initialize` has found or made one if none is alive.
  static T* InstanceOr(void (*initialize)()) {
    if (!instance) initialize();
    return instance.get();
  }
  /// Records the first active T of the loaded scenes; false if there is none.
  static bool FindInScenes() {
    instance = engine::FindObjectOfType<T>();
    return bool(instance);
  }
  static inline engine::Ref<T> instance;
};

/// The kept-alive form of a kind: marks the object as kept across scene
/// loads before the kind's creation step (so a second copy is marked too,
/// before it removes itself).
template <class Kind>
class KeptAlive : public Kind {
 public:
  void Awake() override {
    engine::SceneManager::MarkPersistent(this->gameObject());
    Kind::Awake();
  }
};

template <class T, class Base = engine::Component>
class SingletonBind : public SingletonMono<T, Base> {
  using Mono = SingletonMono<T, Base>;

 public:
  static T* Instance() { return Mono::InstanceOr(&Initialize); }
  static void Initialize() {
    if (Mono::instance) return;
    if (!Mono::FindInScenes())
      engine::Log::Error("[Singleton] Class {} must be added to scene before run!", FullTypeName<T>());
  }

 protected:
  void OnAwake() override {}
};

template <class T, class Base = engine::Component>
class SingletonBindAlive : public KeptAlive<SingletonBind<T, Base>> {};

template <class T>
class SingletonFree : public SingletonMono<T> {
 public:
  static T* Instance() { return SingletonMono<T>::InstanceOr(&Initialize); }
  static void Initialize() {
    if (SingletonMono<T>::instance || SingletonMono<T>::FindInScenes()) return;
    engine::Log::Warning("[Singleton] Class {} not found! Create empty instance", FullTypeName<T>());
    engine::GameObject* go = engine::GameObject::Create(ShortTypeName<T>());
    T* added = go->AddComponent<T>();
    if (added && added->alive()) SingletonMono<T>::instance = added;
  }

 protected:
  void OnAwake() override {}
};

template <class T>
class SingletonFreeAlive : public KeptAlive<SingletonFree<T>> {};

template <class T>
class SingletonResources : public SingletonMono<T> {
 public:
  static T* Instance() { return SingletonMono<T>::InstanceOr(&Initialize); }
  static void Initialize() {
    if (SingletonMono<T>::instance) return;
    const std::string path = TemplatePath();
    if (engine::GameObject* tmpl = engine::Templates::Find(path)) {
      engine::GameObject* copy = engine::Instantiate(tmpl);
      if (T* t = copy ? copy->GetComponent<T>() : nullptr; t && t->alive()) SingletonMono<T>::instance = t;
    }
    if (!SingletonMono<T>::instance) engine::Log::Error("[{}] Wrong resources path: {}!", ShortTypeName<T>(), path);
  }

 protected:
  static std::string TemplatePath() {
    const std::string n = ShortTypeName<T>();
    return "Prefabs/" + n + "/" + n;
  }
  void OnAwake() override {}
};

template <class T>
class SingletonResourcesAlive : public KeptAlive<SingletonResources<T>> {};

}  // namespace GameCommon
