// Action (a callable without arguments; empty means none) and Event<Args...>,
// a list of listeners with add and remove.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using Action = std::function<void()>;

/// Runs an action if it is set.
inline void Invoke(const Action& a) {
  if (a) a();
}

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Handle = uint64_t;

  /// Adds a listener; the handle removes it again.
  Handle Add(Handler h) {
    listeners_.push_back({++next_, std::move(h)});
    return next_;
  }
  void Remove(Handle h) {
    for (auto& l : listeners_)
      if (l.handle == h) l.fn = nullptr;
  }
  void Clear() { listeners_.clear(); }
  bool Empty() const {
    for (auto& l : listeners_)
      if (l.fn) return false;
    return true;
  }

  /// Calls every listener present when the call starts; listeners may add or
  /// remove listeners (removed ones are skipped, added ones wait for the next call).
  void operator()(Args... args) {
    const size_t n = listeners_.size();
    ++depth_;
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
      if (listeners_[i].fn) {
        auto fn = listeners_[i].fn;  // the listener may remove itself
        fn(args...);
      }
    }
    if (--depth_ == 0) Compact();
  }

 private:
  void Compact() {
    std::erase_if(listeners_, [](const Listener& l) { return !l.fn; });
  }
  struct Listener {
    Handle handle;
    Handler fn;
  };
  std::vector<Listener> listeners_;
  Handle next_ = 0;
  int depth_ = 0;
};

}  // namespace engine
