// UiEvent: the event of a widget (a button's click, a slider's value).
//
// It has two kinds of listeners. Persistent ones are part of the widget as
// built (a screen template binding its buttons): they are copied with the
// widget by Instantiate, and a persistent listener bound to a target object
// is re-pointed at the copy's own object. Listeners added by code at run
// time get a handle for RemoveListener; RemoveAllListeners drops them all and
// leaves the persistent ones. Copies do not take the run-time listeners,
// since those capture whatever the code that added them had at hand.
//
// Persistent listeners run first, then run-time ones, in the order added.
// Listeners may add or remove listeners while the event runs.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

template <class... Args>
class UiEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Handle = typename Event<Args...>::Handle;

  UiEvent() = default;
  UiEvent(const UiEvent& o) : persistent_(o.persistent_) {}
  UiEvent& operator=(const UiEvent& o) {
    persistent_ = o.persistent_;
    runtime_.Clear();
    return *this;
  }

  /// A run-time listener; the handle removes it.
  Handle AddListener(Handler h) { return runtime_.Add(std::move(h)); }
  void RemoveListener(Handle h) { runtime_.Remove(h); }
  /// Removes every run-time listener; persistent ones stay.
  void RemoveAllListeners() { runtime_.Clear(); }

  /// A persistent listener with no target.
  void AddPersistentListener(Handler h) {
    persistent_.push_back({Ref<Object>(), [h = std::move(h)](Object*, Args... a) { h(a...); }});
  }
  /// A persistent listener calling a method of a target object; it is
  /// skipped once the target is destroyed and follows the target into copies.
  template <class T>
  void AddPersistentListener(T* target, void (T::*method)(Args...)) {
    persistent_.push_back(
        {Ref<Object>(target), [method](Object* o, Args... a) { (static_cast<T*>(o)->*method)(a...); }});
  }
  template <class T, class F>
  void AddPersistentListener(T* target, F&& fn) {
    persistent_.push_back(
        {Ref<Object>(target), [fn = std::forward<F>(fn)](Object* o, Args... a) { fn(*static_cast<T*>(o), a...); }});
  }
  /// Build-time reset of the persistent listeners.
  void RemoveAllPersistentListeners() { persistent_.clear(); }

  int persistentListenerCount() const { return int(persistent_.size()); }
  bool HasRuntimeListeners() const { return !runtime_.Empty(); }

  void Invoke(Args... args) {
    const auto snapshot = persistent_;
    for (const auto& p : snapshot) {
      if (p.target.IsNone())
        p.fn(nullptr, args...);
      else if (Object* o = p.target.object())
        p.fn(o, args...);
    }
    runtime_(args...);
  }

  /// For the owning component's VisitRefs.
  void VisitRefs(RefVisitor& v) {
    for (auto& p : persistent_) v(p.target);
  }

 private:
  struct Persistent {
    Ref<Object> target;
    std::function<void(Object*, Args...)> fn;
  };
  std::vector<Persistent> persistent_;
  Event<Args...> runtime_;
};

}  // namespace engine
