// The game's one seedable random source (design: same seed, same inputs,
// same result). Whole numbers: lower bound included, upper excluded.
// Decimals: both bounds included.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint64_t seed);
  /// Uniform in [minInclusive, maxExclusive); returns min when max <= min.
  static int Range(int minInclusive, int maxExclusive);
  /// Uniform in [min, max], both included.
  static float Range(float minInclusive, float maxInclusive);
  /// Uniform in [0, 1], both included.
  static float Value();
  /// Raw 32 random bits.
  static uint32_t Bits();
};

}  // namespace engine
