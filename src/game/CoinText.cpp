#include "game/CoinText.h"

#include <cstdint>

std::string CoinText(int coins) {
  // The magnitude in 64 bits, so the most negative int has one too.
  const bool negative = coins < 0;
  const std::int64_t n = negative ? -std::int64_t(coins) : std::int64_t(coins);
  const std::string sign = negative ? "-" : "";
  if (n < 100000) return sign + std::to_string(n);

  struct Unit {
    std::int64_t size;
    char letter;
  };
  static constexpr Unit kUnits[] = {{1000000000, 'B'}, {1000000, 'M'}, {1000, 'K'}};
  for (const Unit& u : kUnits) {
    if (n < u.size) continue;
    const std::int64_t whole = n / u.size;
    // One decimal while the whole part has one or two digits: 1.2M, 12.3M, then 123M.
    const std::int64_t tenth = whole < 100 ? (n % u.size) / (u.size / 10) : 0;
    std::string out = sign + std::to_string(whole);
    if (tenth > 0) out += "." + std::to_string(tenth);
    return out + u.letter;
  }
  return sign + std::to_string(n);  // not reached: from 100,000 on, K applies
}
