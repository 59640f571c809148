// How the game writes an amount of coins wherever it shows one: counters,
// prices, rewards. Exact up to 99,999; above that a short form with K, M or
// B, so any total fits the coin counter on one line at its full size.
#pragma once

#include <string>

/// `coins` as shown to the player: "0", "99999", "123K", "12.3M", "2.1B",
/// "-5". The short form is cut, never rounded up (999,999 reads "999K", not
/// "1M"), so a total never reads as more than the player holds; a zero
/// after the point is left out ("1M", not "1.0M"). At most six characters,
/// the sign included.
std::string CoinText(int coins);
