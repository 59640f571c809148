// The engine's frame loop and the bookkeeping behind the lifecycle.
//
// Frame order: input (systems' BeginFrame) -> fixed steps (each: FixedUpdate
// of all components, then systems' FixedStep: physics step and trigger
// events) -> Update -> coroutines waiting for the next frame, time, a
// condition or an operation -> systems' AfterUpdate (tweens, delayed calls)
// -> LateUpdate -> systems' LateUpdate and Render -> end of frame
// (end-of-frame waits, Destroy, pending scene loads, memory release).
#pragma once

#include <cstdint>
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

  /// The system of type T, made on first use. Each type keeps its system in
  /// a slot of its own, valid until the next Reset, so a look-up costs a
  /// compare rather than a search.
  template <class T>
  static T& GetSystem() {
    SystemSlot& slot = SlotOf<T>();
    if (slot.generation == generation_) return *static_cast<T*>(slot.system);
    if (System* s = FindSystem(typeid(T))) return *static_cast<T*>(Remember(slot, s));
    auto p = std::make_unique<T>();
    T& ref = *p;
    AddSystem(typeid(T), std::move(p));
    Remember(slot, &ref);
    return ref;
  }
  template <class T>
  static T* TryGetSystem() {
    SystemSlot& slot = SlotOf<T>();
    if (slot.generation == generation_) return static_cast<T*>(slot.system);
    System* s = FindSystem(typeid(T));
    return s ? static_cast<T*>(Remember(slot, s)) : nullptr;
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
  struct SystemSlot {
    System* system = nullptr;
    uint64_t generation = 0;  // generation_ when filled; 0 never matches
  };
  template <class T>
  static SystemSlot& SlotOf() {
    static SystemSlot slot;
    return slot;
  }
  static System* Remember(SystemSlot& slot, System* s) {
    slot.system = s;
    slot.generation = generation_;
    return s;
  }
  // Moves on at every Reset, which drops every system.
  static inline uint64_t generation_ = 1;
  static System* FindSystem(std::type_index t);
  static void AddSystem(std::type_index t, std::unique_ptr<System> s);
};

}  // namespace engine
