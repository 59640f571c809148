/*
 * Keeps a per-day counter in the settings store with a working copy in NumInDay. LoadData compares
 * the stored day with Today, zeroes the stored count if they differ, then fills NumInDay; SaveData
 * writes it back and needs LoadData first.
 */
#include "services/CheckDay.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

using engine::Prefs;

namespace {
CheckDay::Clock& ClockRef() {
  static CheckDay::Clock clock;
  return clock;
}
}  // namespace

std::string CheckDay::LastDayPlay() { return Prefs::GetString(lastDayPlay, ""); }
void CheckDay::LastDayPlay(const std::string& day) { Prefs::SetString(lastDayPlay, day); }
int CheckDay::CountInday() { return Prefs::GetInt(numInDay, 0); }
void CheckDay::CountInday(int count) { Prefs::SetInt(numInDay, count); }

void CheckDay::SetClock(Clock clock) { ClockRef() = std::move(clock); }

void CheckDay::ResetForTest() {
  loaded_ = false;
  NumInDay = 0;
}

std::string CheckDay::Today() {
  // An empty std::function tests false, which selects the system clock.
  const auto now = ClockRef() ? ClockRef()() : std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d 00:00:00", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return buf;
}

void CheckDay::LoadData() {
  // The day and its count move together: a new day with yesterday's count
  // would cap today's videos.
  Prefs::Group together;
  const std::string today = Today();
  // On the first run today is recorded before the comparison below, so that comparison matches and
  // the count is not reset.
  if (Prefs::GetInt(firstCheckDay, 0) == 0) {
    LastDayPlay(today);
    Prefs::SetInt(firstCheckDay, 1);
  }
  if (LastDayPlay() == today) {
    engine::Log::Info("====> to day == last day");
  } else {
    // Any different date resets the count, an earlier one included.
    LastDayPlay(today);
    CountInday(0);
  }
  NumInDay = CountInday();
  loaded_ = true;
}

void CheckDay::SaveData() {
  if (!loaded_) return;
  CountInday(NumInDay);
}
