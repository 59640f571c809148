/*
 * Draws all random values from one shared generator, so the order of calls is part of the result:
 * one extra draw shifts everything after it. It runs from a fixed seed until InitState replaces
 * it. A whole-number range may use several draws, and an empty one uses none.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {

// xoshiro128** seeded through splitmix64: small, fast, and the same on every
// platform (std distributions are not).
struct Gen {
  uint32_t s[4];
  void Seed(uint64_t seed) {
    for (int i = 0; i < 4; i += 2) {
      uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      z ^= z >> 31;
      s[i] = uint32_t(z);
      s[i + 1] = uint32_t(z >> 32);
    }
  }
  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  uint32_t Next() {
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
  }
};

Gen& G() {
  static Gen g = [] {
    Gen x;
    x.Seed(0x4B6F7276616E7461ull);
    return x;
  }();
  return g;
}

}  // namespace

void Random::InitState(uint64_t seed) { G().Seed(seed); }

uint32_t Random::Bits() { return G().Next(); }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Taken in 64 bits because hi - lo can exceed an int. For Range(1, 7) the span is 6 and the
  // limit 4294967292, so the top four draws are thrown away.
  const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  // Rejection keeps the draw exactly uniform.
  const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
  uint64_t r;
  do {
    r = G().Next();
  } while (r >= limit);
  return int(int64_t(lo) + int64_t(r % span));
}

// The divisor is the largest draw, so 1 can be reached.
float Random::Value() { return float(double(G().Next()) / 4294967295.0); }

float Random::Range(float lo, float hi) {
  const float t = Value();
  float v = lo + (hi - lo) * t;
  // Guard against rounding past either bound.
  if (lo <= hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
  }
  return v;
}

}  // namespace engine
