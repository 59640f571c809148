#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <new>

namespace engine::physics_memory {

namespace {

// Classes: 16-byte steps up to 1 KiB, then powers of two up to 1 MiB; a
// larger block goes straight to the heap and back.
constexpr size_t kStep = 16;
constexpr size_t kSmallLimit = 1024;
constexpr size_t kSmallClasses = kSmallLimit / kStep;  // 64
constexpr size_t kLargeClasses = 10;                   // 2 KiB .. 1 MiB
constexpr size_t kClasses = kSmallClasses + kLargeClasses;
constexpr uint32_t kUnpooled = 0xffffffffu;

// Each block starts with a header that names its class; the header is 16
// bytes so the caller's memory keeps operator new's alignment.
struct alignas(16) Header {
  uint32_t cls;
  size_t size;  // unpooled blocks only
};
static_assert(sizeof(Header) == 16);

struct FreeBlock {
  FreeBlock* next;
};

size_t ClassOf(size_t size) {
  if (size <= kSmallLimit) return size == 0 ? 0 : (size - 1) / kStep;
  size_t cap = kSmallLimit * 2;
  for (size_t c = kSmallClasses; c < kClasses; ++c, cap *= 2)
    if (size <= cap) return c;
  return kClasses;
}

size_t ClassSize(size_t cls) {
  if (cls < kSmallClasses) return (cls + 1) * kStep;
  return kSmallLimit << (cls - kSmallClasses + 1);
}

struct Pool {
  std::mutex lock;
  std::array<FreeBlock*, kClasses> lists{};
  std::array<size_t, kClasses> counts{};
  std::array<size_t, kClasses> made{};  // blocks of each class taken from the heap
  size_t heapBlocks = 0, live = 0;

  // Caller holds the lock.
  void* Fresh(size_t cls) {
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + ClassSize(cls)));
    h->cls = uint32_t(cls);
    h->size = 0;
    ++heapBlocks;
    ++made[cls];
    return h + 1;
  }
  void Shelve(void* p, size_t cls) {
    auto* b = static_cast<FreeBlock*>(p);
    b->next = lists[cls];
    lists[cls] = b;
    ++counts[cls];
  }
};

Pool& P() {
  // Never destroyed: Bullet objects with static lifetime may free late.
  static Pool* pool = new Pool;
  return *pool;
}

#ifdef __SANITIZE_ADDRESS__
// Under AddressSanitizer every block goes to the heap and back, so a use of
// a freed Bullet object is still caught.
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

void* Allocate(size_t size) {
  const size_t cls = kRecycle ? ClassOf(size) : kClasses;
  Pool& pool = P();
  if (cls == kClasses) {
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
    h->cls = kUnpooled;
    h->size = size;
    std::lock_guard g(pool.lock);
    ++pool.live;
    return h + 1;
  }
  std::lock_guard g(pool.lock);
  ++pool.live;
  if (FreeBlock* b = pool.lists[cls]) {
    pool.lists[cls] = b->next;
    --pool.counts[cls];
    return b;
  }
  return pool.Fresh(cls);
}

void Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  Pool& pool = P();
  if (h->cls == kUnpooled) {
    {
      std::lock_guard g(pool.lock);
      --pool.live;
    }
    ::operator delete(h);
    return;
  }
  std::lock_guard g(pool.lock);
  --pool.live;
  pool.Shelve(p, h->cls);
}

}  // namespace

void Install() {
  static const bool installed = [] {
    P();  // made now, not by Bullet's first allocation
    btAlignedAllocSetCustom(Allocate, Free);
    return true;
  }();
  (void)installed;
}

void Reserve(size_t upTo, size_t bytesPerClass, size_t minimum) {
  if (!kRecycle) return;
  Pool& pool = P();
  std::lock_guard g(pool.lock);
  for (size_t cls = 0; cls < kClasses && ClassSize(cls) <= upTo; ++cls) {
    // Sizes Bullet has asked for before get six times the room of the others.
    const size_t bytes = pool.made[cls] > 0 ? 6 * bytesPerClass : bytesPerClass;
    // A size Bullet holds many of (broadphase nodes, proxies) keeps a
    // quarter of what it has made on hand, however many that is.
    const size_t count = std::max(std::clamp<size_t>(bytes / ClassSize(cls), minimum, 256), pool.made[cls] / 4);
    while (pool.counts[cls] < count) pool.Shelve(pool.Fresh(cls), cls);
  }
}

size_t heapBlocks() {
  Pool& pool = P();
  std::lock_guard g(pool.lock);
  return pool.heapBlocks;
}

Stats stats() {
  Pool& pool = P();
  std::lock_guard g(pool.lock);
  Stats s;
  s.heapBlocks = pool.heapBlocks;
  s.liveBlocks = pool.live;
  for (size_t n : pool.counts) s.freeBlocks += n;
  return s;
}

namespace {
// At start-up, so a program's first Bullet object, made by the engine or
// not, already comes from the pool (a block must go back where it came from).
[[maybe_unused]] const bool g_installed = (Install(), true);
}  // namespace

}  // namespace engine::physics_memory
