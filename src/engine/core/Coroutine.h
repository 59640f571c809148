// C++20 coroutines owned by components (Component::StartCoroutine).
//
//   engine::Coroutine Blink() {
//     co_await engine::WaitForSeconds(2);        // game time; stands still at time scale 0
//     co_await engine::WaitForSecondsRealtime(1); // real time
//     co_await engine::NextFrame();
//     co_await engine::WaitUntil([&] { return done; });
//     co_await engine::WaitForEndOfFrame();
//     co_await op;                                // an AsyncOperation
//   }
//
// Time, next-frame, until and async waits resume after Update; end-of-frame
// waits resume at the end of the frame.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

using CoroutineId = uint64_t;

/// Something that finishes later (a scene load, a web request).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }
  void MarkDone() { done_ = true; }
  void SetProgress(float p) { progress_ = p; }

 private:
  bool done_ = false;
  float progress_ = 0.0f;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, EndOfFrame, Async };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;    // clock value to reach
  uint64_t frame = 0;  // frame in which the wait began
  std::function<bool()> predicate;
  std::shared_ptr<AsyncOperation> op;
};

class Coroutine {
 public:
  struct promise_type {
    WaitState wait;
    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a per-thread free list by size class: a trap that
    // starts a routine every cycle reuses the frame of the last one.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Coroutine& operator=(Coroutine&& o) noexcept;
  Coroutine(const Coroutine&) = delete;
  ~Coroutine();

  /// Hands the frame over to the scheduler.
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

namespace detail {
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
WaitState MakeWait(WaitKind k, double seconds);
}  // namespace detail

struct NextFrame : detail::WaitBase {
  void await_suspend(Coroutine::Handle h) const { h.promise().wait = detail::MakeWait(WaitKind::NextFrame, 0); }
};
struct WaitForSeconds : detail::WaitBase {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  void await_suspend(Coroutine::Handle h) const { h.promise().wait = detail::MakeWait(WaitKind::GameSeconds, seconds); }
};
struct WaitForSecondsRealtime : detail::WaitBase {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
  void await_suspend(Coroutine::Handle h) const { h.promise().wait = detail::MakeWait(WaitKind::RealSeconds, seconds); }
};
struct WaitForEndOfFrame : detail::WaitBase {
  void await_suspend(Coroutine::Handle h) const { h.promise().wait = detail::MakeWait(WaitKind::EndOfFrame, 0); }
};
struct WaitUntil : detail::WaitBase {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  void await_suspend(Coroutine::Handle h) {
    h.promise().wait = detail::MakeWait(WaitKind::Until, 0);
    h.promise().wait.predicate = std::move(predicate);
  }
};
struct WaitAsync : detail::WaitBase {
  explicit WaitAsync(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept { return !op || op->isDone(); }
  void await_suspend(Coroutine::Handle h) {
    h.promise().wait = detail::MakeWait(WaitKind::Async, 0);
    h.promise().wait.op = op;
  }
};
inline WaitAsync operator co_await(std::shared_ptr<AsyncOperation> op) { return WaitAsync(std::move(op)); }

}  // namespace engine
