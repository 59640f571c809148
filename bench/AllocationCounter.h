// Heap allocations counted for the benchmarks that report allocations per
// frame: the program's global operator new is replaced while it is linked in.
// Bullet's heap use is counted too: the physics engine's pool takes its
// blocks from operator new.
#pragma once

#include <cstddef>

namespace benchalloc {
/// Allocations made (on any thread) while counting was on, since the program began.
size_t Count();
void Counting(bool on);
/// Called on each counted allocation (the simulator bench's backtraces); null for none.
void OnCount(void (*hook)());
}  // namespace benchalloc
