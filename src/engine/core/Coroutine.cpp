/*
 * Backs the coroutine type with pooled frames, error logging and wait records. A frame freed on a
 * thread joins that thread's list, and the next allocation there of the same size class takes it.
 * Each timed or frame wait stores a MakeWait result in the promise, stamped with the current
 * frame.
 */
#include "engine/core/Coroutine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Size classes of 64 bytes up to 4 KiB; bigger frames go to the heap as usual.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;

struct FrameLists {
  struct Free {
    Free* next;
  };
  Free* lists[kFrameClasses] = {};
  ~FrameLists() {
    for (Free*& head : lists)
      while (head) {
        Free* next = head->next;
        ::operator delete(head);
        head = next;
      }
  }
};

FrameLists& Frames() {
  static thread_local FrameLists lists;
  return lists;
}

// Rounds up: 65 bytes gives class 2, a 128-byte block; 4032 bytes gives 63, the last pooled class.
std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }
}  // namespace

void* Coroutine::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) return ::operator new(size);
  FrameLists::Free*& head = Frames().lists[c];
  if (head) {
    FrameLists::Free* frame = head;
    head = frame->next;
    return frame;
  }
  // Allocates the full class size, so the block fits any later frame of its class.
  return ::operator new(c* kFrameStep);
}

void Coroutine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FrameLists::Free*>(frame);
  f->next = Frames().lists[c];
  Frames().lists[c] = f;
}

void Coroutine::promise_type::unhandled_exception() {
  // Rethrows to recover the exception's type; it goes no further, and the routine then counts as
  // finished.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error("Coroutine ended by an exception: {}", e.what());
  } catch (...) {
    Log::Error("Coroutine ended by an unknown exception");
  }
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Coroutine::~Coroutine() {
  if (h_) h_.destroy();
}

namespace detail {
WaitState MakeWait(WaitKind k, double seconds) {
  WaitState w;
  w.kind = k;
  w.frame = Time::frameCount();
  // At clock 10, a 2-second wait ends at 12; kinds without a clock keep 0.
  if (k == WaitKind::GameSeconds) w.until = Time::timeAsDouble() + seconds;
  if (k == WaitKind::RealSeconds) w.until = Time::unscaledTimeAsDouble() + seconds;
  return w;
}
}  // namespace detail

}  // namespace engine
