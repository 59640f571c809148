// Counts C++ heap allocations the calling thread makes while counting is on
// (the steady-frame checks), Bullet's included: the physics engine's pool
// takes its blocks from operator new. The replacement operator new lives in its own file;
// under AddressSanitizer, which owns operator new itself, counting is off.
#pragma once

namespace engine::testing {

bool AllocationCountingAvailable();
void CountAllocations(bool on);
long AllocationCount();

}  // namespace engine::testing
