// Whether the tests run in the sanitizer build (make test-asan), where a race
// runs many times slower. The longest gameplay tests play a sample of their
// cases there; the plain build plays them all.
#pragma once

namespace testbuild {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
}  // namespace testbuild
