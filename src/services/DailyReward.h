// The daily-reward calendar: a cycle of days, each with a coin reward
// (asset "DailyRewards"), and the claim state in the settings store. Day 1
// can be claimed at once; after a claim the next day of the cycle can be
// claimed from the next local calendar day on (missed days do not reset the
// cycle; after the last day it starts again at day 1). The claim state is one
// value, "DailyRewardClaim" = "<day>,<local date as YYYY-MM-DD>", written in
// one write, so a quit at any moment leaves either the old claim or the new.
// A clock set back before the last claim offers nothing until the date after
// that claim comes again: no second claim for a day, and the cycle keeps its
// place. The window (DailyRewardsWindow) shows it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class DataReader;
}

/// One day's reward: the amount, its unit ("coins"; every reward is paid in
/// coins) and the picture's sprite name.
struct DailyRewardItem {
  int reward = 0;
  std::string unit;
  std::string sprite;
};
bool ReadData(engine::DataReader& r, DailyRewardItem& v);

struct DailyRewardsData {
  static constexpr size_t kMaxDays = 31;
  std::vector<DailyRewardItem> rewards;
};
bool ReadData(engine::DataReader& r, DailyRewardsData& v);

class DailyRewards : public engine::Component {
 public:
  using WallClock = std::chrono::system_clock;
  static inline const std::string kClaimKey = "DailyRewardClaim";

  /// Keep the window up even when nothing can be claimed (set by the screen designer).
  bool keepOpen = false;
  /// The data asset of the days.
  std::string dataName = "DailyRewards";

  /// Raised with the claimed day's number (1 = the first day).
  engine::Event<int> onClaimPrize;
  /// Raised once the calendar has read its days: true without error. A
  /// listener added after that hears nothing; ask initialized().
  engine::Event<bool> onInitialize;

  /// The wall clock the calendar reads the local date from; tests inject one.
  static void SetClock(std::function<WallClock::time_point()> clock);
  static WallClock::time_point Now();
  /// Days since 1970-01-01 of the local date at `t`.
  static int LocalDayNumber(WallClock::time_point t);
  static std::string DateText(int dayNumber);

  void Start() override;
  /// Reads the days (again) and reports through onInitialize.
  void Initialize();
  bool initialized() const { return initialized_; }

  int days() const { return int(data_.rewards.size()); }
  /// The reward of day `day` (1-based); none outside the calendar.
  const DailyRewardItem* GetReward(int day) const;
  /// The day that can be claimed now, 0 when none.
  int availableReward() const;
  /// The day claimed last (0 before the first claim).
  int lastReward() const { return State().day; }
  /// The day the next claim will be (the available one, or the one after the last claim).
  int nextReward() const;
  /// Time until the next day can be claimed: zero when one can be claimed now.
  WallClock::duration TimeUntilNextReward() const;
  /// Claims the available day: stores it, then raises onClaimPrize. False
  /// (and nothing raised) when there is nothing to claim.
  bool ClaimPrize();

 private:
  struct Claim {
    int day = 0;   // 0: never claimed
    int date = 0;  // local day number of the claim
  };
  /// The stored claim, read once per initialisation (the window asks every frame).
  Claim State() const;
  static Claim ReadState();

  DailyRewardsData data_;
  mutable std::optional<Claim> claim_;
  bool initialized_ = false;
};
