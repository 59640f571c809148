#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Only the thread that turned counting on is counted: the frames under test
// run there, while the web worker and an ad network's thread allocate on
// their own schedule and would make a count depend on timing.
thread_local bool t_counting = false;
std::atomic<long> g_count{0};
}  // namespace

namespace engine::testing {
#ifdef __SANITIZE_ADDRESS__
bool AllocationCountingAvailable() { return false; }
#else
bool AllocationCountingAvailable() { return true; }
#endif
void CountAllocations(bool on) {
  if (on) g_count = 0;
  t_counting = on;
}
long AllocationCount() { return g_count.load(); }
}  // namespace engine::testing

#ifndef __SANITIZE_ADDRESS__
void* operator new(std::size_t n) {
  if (t_counting) g_count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
