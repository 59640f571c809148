// The engine's frame loop and the bookkeeping behind the lifecycle.
//
// Frame order: input (systems' BeginFrame) -> fixed steps (each: FixedUpdate
// of all components, then systems' FixedStep: physics step and trigger
// events) -> Update -> coroutines waiting for the next frame, time, a
// condition or an operation -> systems' AfterUpdate (tweens, delayed calls)
// -> LateUpdate -> systems' LateUpdate and Render -> end of frame
// (end-of-frame waits, Destroy, pending scene loads, memory release).
#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

/// An engine service hooked into the frame (physics, tweens, rendering).
class System {
 public:
  virtual ~System() = default;
  /// Lower runs first within each hook.
  virtual int Order() const { return 0; }
  virtual void BeginFrame() {}
  virtual void FixedStep() {}
  virtual void AfterUpdate() {}
  virtual void LateUpdate() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  /// The runtime is being reset; drop every reference to engine objects.
  virtual void OnReset() {}
};

class Runtime {
 public:
  /// Runs one frame that lasts `realSeconds` of real time.
  static void Frame(double realSeconds);
  /// Destroys every scene, template-free object, coroutine and system, and
  /// resets the clocks: a fresh engine for the next test or run.
  static void Reset();

  /// The system of type T, made on first use.
  template <class T>
  static T& GetSystem() {
    if (System* s = FindSystem(typeid(T))) return *static_cast<T*>(s);
    auto p = std::make_unique<T>();
    T& ref = *p;
    AddSystem(typeid(T), std::move(p));
    return ref;
  }
  template <class T>
  static T* TryGetSystem() {
    return static_cast<T*>(FindSystem(typeid(T)));
  }

  /// Sends app pause/resume to every active component.
  static void SendApplicationPause(bool paused);
  /// Sends app quit to every active component.
  static void SendApplicationQuit();

  /// Components currently receiving updates (for tools and tests).
  static int activeComponentCount();
  /// Coroutines started and not yet ended (for soak runs and tools).
  static int coroutineCount();

  // Used by the core's own classes.
  static void ActivateComponent(Component* c);
  static void DeactivateComponent(Component* c, bool objectDeactivated);
  static void QueueDestroy(Object* o);
  static void DestroyNow(Object* o);
  static void Bury(std::unique_ptr<GameObject> go);
  static void Bury(std::unique_ptr<Component> c);
  static void BeginAwakeBatch();
  static void EndAwakeBatch();
  static CoroutineId StartCoroutine(Component* owner, Coroutine c);
  static void StopCoroutine(Component* owner, CoroutineId id);
  static void StopCoroutines(Component* owner);

 private:
  static System* FindSystem(std::type_index t);
  static void AddSystem(std::type_index t, std::unique_ptr<System> s);
};

}  // namespace engine
