// Counts C++ heap allocations the calling thread makes while counting is on
// (the steady-frame checks). The replacement operator new lives in its own file;
// under AddressSanitizer, which owns operator new itself, counting is off.
#pragma once

namespace engine::testing {

bool AllocationCountingAvailable();
void CountAllocations(bool on);
long AllocationCount();

}  // namespace engine::testing
