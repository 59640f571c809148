// The one way the game writes coin amounts: exact while short, then K, M, B,
// cut rather than rounded, and never longer than the counter allows.
#include <gtest/gtest.h>

#include <climits>

#include "game/CoinText.h"

// Feeds a table of totals through CoinText and compares each result with the exact string wanted,
// with rows on both sides of each change of form, such as 99999 and 100000. Digits are cut toward
// zero and a zero tenth is dropped, so 1049999, which is 1.04 million, reads 1M.
TEST(CoinText, ExactWhileShortThenCutToThreeFigures) {
  const struct {
    int coins;
    const char* shown;
    const char* why;
  } cases[] = {
      {0, "0", "a new player"},
      {7, "7", ""},
      {1500, "1500", "exact, as the shop's prices are"},
      {99999, "99999", "the largest exact total"},
      {100000, "100K", "the first short one"},
      {123456, "123K", ""},
      {999999, "999K", "cut, not rounded up to 1000K or 1M"},
      {1000000, "1M", "no .0"},
      {1049999, "1M", "the tenth is cut"},
      {1234567, "1.2M", ""},
      {9999999, "9.9M", ""},
      {12345678, "12.3M", ""},
      {99999999, "99.9M", ""},
      {100000000, "100M", "three figures need no decimal"},
      {999999999, "999M", ""},
      {1000000000, "1B", ""},
      {2000000000, "2B", ""},
      {INT_MAX, "2.1B", "what a saturated total reads"},
      {-5, "-5", "a hand-edited save can hold a negative total"},
      {-99999, "-99999", ""},
      {-123456, "-123K", ""},
      {-2000000000, "-2B", ""},
      {INT_MIN, "-2.1B", "no overflow on the most negative int"},
  };
  for (const auto& c : cases) {
    const std::string shown = CoinText(c.coins);
    EXPECT_EQ(shown, c.shown) << c.coins << " " << c.why;
    // The row for -99999 takes exactly six characters with its sign, so the limit is reached here
    // and not just approached.
    EXPECT_LE(shown.size(), 6u) << c.coins << ": the coin counter holds six characters at its full size";
  }
}
