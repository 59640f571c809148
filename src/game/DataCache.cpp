#include "game/DataCache.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

using engine::Prefs;

namespace {
bool ReadBool(const std::string& k) { return Prefs::GetInt(k, 0) != 0; }
void WriteBool(const std::string& k, bool v) { Prefs::SetInt(k, v ? 1 : 0); }
}  // namespace

int DataCache::CurrentLevel() { return Prefs::GetInt(kCurrentLevel, 0); }
void DataCache::CurrentLevel(int v) { Prefs::SetInt(kCurrentLevel, v); }
int DataCache::CurrentLevelBonus() { return Prefs::GetInt(kCurrentBonus, 0); }
void DataCache::CurrentLevelBonus(int v) { Prefs::SetInt(kCurrentBonus, v); }
bool DataCache::IsLevelBonus() { return ReadBool(kIsLevelBonus); }
void DataCache::IsLevelBonus(bool v) { WriteBool(kIsLevelBonus, v); }
std::string DataCache::NamePlayer() { return Prefs::GetString(kNamePlayer, ""); }
void DataCache::NamePlayer(const std::string& v) { Prefs::SetString(kNamePlayer, v); }
int DataCache::CurrentTheme() { return Prefs::GetInt(kCurrentTheme, 0); }
void DataCache::CurrentTheme(int v) { Prefs::SetInt(kCurrentTheme, v); }
int DataCache::CurrentDeco() { return Prefs::GetInt(kCurrentDeco, 0); }
void DataCache::CurrentDeco(int v) { Prefs::SetInt(kCurrentDeco, v); }
int DataCache::TotalCoins() { return Prefs::GetInt(kTotalCoins, 0); }
void DataCache::TotalCoins(int v) { Prefs::SetInt(kTotalCoins, v); }

int DataCache::AddCoins(int amount) {
  // An addition rather than a write of the sum: coins earned before the save
  // could be read still go onto the saved total once it can.
  return Prefs::AddInt(kTotalCoins, amount, 0, std::numeric_limits<int>::max());
}

int DataCache::SaturatingAdd(int a, int b) {
  // Widening before the addition matters, since overflow of a signed int is undefined. 2147483600
  // + 100 is clamped to 2147483647.
  const int64_t sum = int64_t(a) + int64_t(b);
  return int(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
bool DataCache::RemovedAds() { return ReadBool(kRemovedAds); }
void DataCache::RemovedAds(bool v) { WriteBool(kRemovedAds, v); }
bool DataCache::RatedApp() { return ReadBool(kRatedApp); }
void DataCache::RatedApp(bool v) { WriteBool(kRatedApp, v); }
float DataCache::VolumBackGround() { return Prefs::GetFloat(kVolumBackGround, 0.0f); }
void DataCache::VolumBackGround(float v) { Prefs::SetFloat(kVolumBackGround, v); }
float DataCache::VolumExfect() { return Prefs::GetFloat(kVolumExfect, 0.0f); }
void DataCache::VolumExfect(float v) { Prefs::SetFloat(kVolumExfect, v); }

StateSkin DataCache::GetStateSkin(int id) {
  // A skin never written reads as block, and any value other than 0 or 1, negatives included,
  // reads as select.
  const int v = Prefs::GetInt(StateSkinKey(id), 0);
  if (v == 0) return StateSkin::block;
  if (v == 1) return StateSkin::open;
  return StateSkin::select;
}

void DataCache::SetStateSkin(int id, StateSkin state) {
  const int v = state == StateSkin::block ? 0 : state == StateSkin::open ? 1 : 2;
  Prefs::SetInt(StateSkinKey(id), v);
}

void DataCache::SetUpFirstPlay() {
  if (Prefs::GetInt(kTheFirstPlay, 0) != 0) return;
  // A save that is there but cannot be read yet is not a first play: the
  // defaults below only stand in for this run, and the store never lets
  // them replace a value the save holds.
  if (Prefs::Store().unread())
    engine::Log::Info("DataCache: the saved progress cannot be read yet; playing on first-play values until it can");
  // All or nothing: a save holding the marker without the rest would never
  // get its starting items and volumes.
  Prefs::Group together;
  Prefs::SetInt(kTheFirstPlay, 1);
  SetStateSkin(0, StateSkin::select);
  SetStateSkin(31, StateSkin::select);
  SetStateSkin(42, StateSkin::select);
  NamePlayer("Player");
  VolumExfect(0.5f);
  VolumBackGround(0.5f);
}
