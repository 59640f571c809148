/*
 * Replaces the program's global operator new and delete with versions built on malloc and free.
 * While counting is on, an allocation first bumps one shared total and then runs the optional
 * hook. Switching counting on or off leaves the total as it was, so callers subtract two readings.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
size_t g_allocations = 0;
bool g_counting = false;
void (*g_hook)() = nullptr;

void Counted() {
  if (!g_counting) return;
  ++g_allocations;
  if (g_hook) g_hook();
}
}  // namespace

namespace benchalloc {
size_t Count() { return g_allocations; }
void Counting(bool on) { g_counting = on; }
void OnCount(void (*hook)()) { g_hook = hook; }
}  // namespace benchalloc

// Kept out of line so the compiler does not pair an inlined malloc with a
// free it believes mismatched.
__attribute__((noinline)) void* operator new(size_t n) {
  Counted();
  // Zero bytes become one, because malloc(0) may return null and that would be thrown as
  // bad_alloc.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](size_t n) { return operator new(n); }
__attribute__((noinline)) void* operator new(size_t n, std::align_val_t a) {
  Counted();
  // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become (20 + 15) / 16 * 16 =
  // 32.
  if (void* p = std::aligned_alloc(size_t(a), (n + size_t(a) - 1) / size_t(a) * size_t(a))) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
