#include "engine/core/Coroutine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void Coroutine::promise_type::unhandled_exception() {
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
  if (k == WaitKind::GameSeconds) w.until = Time::timeAsDouble() + seconds;
  if (k == WaitKind::RealSeconds) w.until = Time::unscaledTimeAsDouble() + seconds;
  return w;
}
}  // namespace detail

}  // namespace engine
