// The daily count of completed reward videos. The count lives in memory
// from start to quit (NumInDay); it is read from the settings store when the
// first network's adapter starts and written back when the app quits, and a
// new calendar day seen at start resets it. Dates are compared as text only.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engine/core/Component.h"

class CheckDay : public engine::Component {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  /// Settings-store key of the day last seen.
  static inline const std::string lastDayPlay = "LastDayPlay";
  /// Settings-store key of the stored count.
  static inline const std::string numInDay = "countInDay";
  /// Settings-store key that is 1 once the first day has been recorded.
  static inline const std::string firstCheckDay = "firstCheckDay";

  /// Reward videos completed today (in memory; saved at quit).
  static inline int NumInDay = 0;

  static std::string LastDayPlay();
  static void LastDayPlay(const std::string& day);
  static int CountInday();
  static void CountInday(int count);

  /// Reads today's count, resetting it on a new day.
  static void LoadData();
  /// Stores NumInDay under "countInDay". Does nothing before LoadData has run
  /// in this process: the in-memory count is then not today's, and writing it
  /// would wipe the stored one.
  static void SaveData();

  /// Today's local date at midnight as text ("2026-12-24 00:00:00"), the same
  /// whatever the device's language.
  static std::string Today();
  /// Replaces the wall clock (tests); an empty clock restores the system's.
  static void SetClock(Clock clock);
  /// Forgets that LoadData ran (a fresh process, for tests).
  static void ResetForTest();

 private:
  static inline bool loaded_ = false;
};
