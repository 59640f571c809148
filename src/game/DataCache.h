// The player's progress and preferences, read and written straight through
// to the settings store on every access. The keys and encodings are the
// stored format: never change them.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "shop/ShopTypes.h"

class DataCache : public engine::Component {
 public:
  static inline const std::string kCurrentLevel = "CURRENT_LEVEL";
  static inline const std::string kCurrentBonus = "CURRENT_BONUS";
  static inline const std::string kIsLevelBonus = "ISLEVELBONUS";
  static inline const std::string kNamePlayer = "NAME_PLAYER";
  static inline const std::string kCurrentTheme = "CURRENTTHEME";
  static inline const std::string kCurrentDeco = "CURRENTDECO";
  static inline const std::string kTotalCoins = "TOTALCOINS";
  static inline const std::string kRemovedAds = "REMOVEDADS";
  static inline const std::string kRatedApp = "RATED";
  static inline const std::string kVolumBackGround = "VOLUMBAVKGROUND";
  static inline const std::string kVolumExfect = "VOLUMEXFECT";
  static inline const std::string kStateSkin = "STATESKIN";
  static inline const std::string kTheFirstPlay = "THEFIRSTPLAY";

  static int CurrentLevel();
  static void CurrentLevel(int v);
  static int CurrentLevelBonus();
  static void CurrentLevelBonus(int v);
  static bool IsLevelBonus();
  static void IsLevelBonus(bool v);
  static std::string NamePlayer();
  static void NamePlayer(const std::string& v);
  static int CurrentTheme();
  static void CurrentTheme(int v);
  static int CurrentDeco();
  static void CurrentDeco(int v);
  static int TotalCoins();
  static void TotalCoins(int v);
  /// Adds `amount` to the coin total in one write and returns the new total,
  /// held to 0..the largest int the store holds (a reward never wraps the
  /// total, and never leaves it below 0). Spending callers check first that
  /// the player can pay, and spend through here too (a negative amount).
  static int AddCoins(int amount);
  static bool RemovedAds();
  static void RemovedAds(bool v);
  static bool RatedApp();
  static void RatedApp(bool v);
  static float VolumBackGround();
  static void VolumBackGround(float v);
  static float VolumExfect();
  static void VolumExfect(float v);

  /// "STATESKIN" followed by the id in decimal.
  static std::string StateSkinKey(int id) { return kStateSkin + std::to_string(id); }
  static StateSkin GetStateSkin(int id);
  static void SetStateSkin(int id, StateSkin state);

  /// `a + b` held to the range of the store's integer instead of wrapping:
  /// every sum on a stored int (coins, level index, the shown level number)
  /// goes through here, since a save may hold any value.
  static int SaturatingAdd(int a, int b);

  /// Writes the first-play defaults once per install.
  static void SetUpFirstPlay();
};
