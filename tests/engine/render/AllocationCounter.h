// Counts C++ heap allocations made while counting is on (the render tests'
// steady-frame check). The replacement operator new lives in its own file;
// under AddressSanitizer, which owns operator new itself, counting is off.
#pragma once

namespace engine::testing {

bool AllocationCountingAvailable();
void CountAllocations(bool on);
long AllocationCount();

}  // namespace engine::testing
