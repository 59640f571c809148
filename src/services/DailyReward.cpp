/*
 * Runs a repeating reward calendar on local dates. Initialize loads the days and drops the cached
 * claim; State reads the stored claim on demand and caches it. The queries combine that claim with
 * the current local day number, and ClaimPrize stores a new claim, refreshes the cache and raises
 * onClaimPrize. Dates are handled as whole day numbers, so comparing two days is plain integer
 * arithmetic.
 */
#include "services/DailyReward.h"

#include <charconv>
#include <ctime>

#include "engine/assets/Assets.h"
#include "engine/assets/DataReader.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

using engine::Log;
namespace chr = std::chrono;

bool ReadData(engine::DataReader& r, DailyRewardItem& v) {
  return r.Get("reward", v.reward, 0, 1000000) && r.Get("unit", v.unit) && r.Get("sprite", v.sprite);
}

bool ReadData(engine::DataReader& r, DailyRewardsData& v) {
  if (!r.Get("rewards", v.rewards, DailyRewardsData::kMaxDays)) return false;
  if (v.rewards.empty()) return r.Fail("rewards", "needs at least one day");
  return true;
}

namespace {

std::function<DailyRewards::WallClock::time_point()>& ClockFn() {
  static std::function<DailyRewards::WallClock::time_point()> clock;
  return clock;
}

bool ReadInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Requires the number to use up the whole text, so "12x" is refused.
  return ec == std::errc() && p == s.data() + s.size();
}

// Local midnight starting the local date `dayNumber`.
DailyRewards::WallClock::time_point LocalMidnight(int dayNumber) {
  const chr::year_month_day ymd{chr::sys_days{chr::days{dayNumber}}};
  std::tm tm{};
  tm.tm_year = int(ymd.year()) - 1900;
  tm.tm_mon = int(unsigned(ymd.month())) - 1;
  tm.tm_mday = int(unsigned(ymd.day()));
  // A negative value lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == std::time_t(-1)) return DailyRewards::WallClock::time_point(chr::sys_days{chr::days{dayNumber}});
  return DailyRewards::WallClock::from_time_t(t);
}

}  // namespace

void DailyRewards::SetClock(std::function<WallClock::time_point()> clock) { ClockFn() = std::move(clock); }

DailyRewards::WallClock::time_point DailyRewards::Now() { return ClockFn() ? ClockFn()() : WallClock::now(); }

// Takes the local year, month and day and counts them as if they were UTC, so the number steps by
// one at local midnight: any time on local 1970-01-02 gives 1.
int DailyRewards::LocalDayNumber(WallClock::time_point t) {
  const std::time_t secs = WallClock::to_time_t(t);
  std::tm local{};
  if (!localtime_r(&secs, &local)) return int(chr::floor<chr::days>(t).time_since_epoch().count());
  const chr::year_month_day ymd{chr::year{local.tm_year + 1900}, chr::month{unsigned(local.tm_mon + 1)},
                                chr::day{unsigned(local.tm_mday)}};
  return int(chr::sys_days{ymd}.time_since_epoch().count());
}

std::string DailyRewards::DateText(int dayNumber) {
  const chr::year_month_day ymd{chr::sys_days{chr::days{dayNumber}}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
  return buf;
}

void DailyRewards::Start() { Initialize(); }

void DailyRewards::Initialize() {
  std::string error;
  auto loaded = engine::Assets::Load<DailyRewardsData>(dataName, &error);
  initialized_ = bool(loaded);
  // Cleared before onInitialize is raised, so a listener that asks for the state gets a fresh
  // read. If loading failed, the earlier days stay in data_, but initialized_ makes
  // availableReward return 0.
  claim_.reset();
  if (loaded) data_ = std::move(*loaded);
  onInitialize(initialized_);
}

const DailyRewardItem* DailyRewards::GetReward(int day) const {
  if (day < 1 || day > days()) return nullptr;
  return &data_.rewards[size_t(day - 1)];
}

DailyRewards::Claim DailyRewards::State() const {
  if (!claim_) claim_ = ReadState();
  return *claim_;
}

DailyRewards::Claim DailyRewards::ReadState() {
  Claim c;
  const std::string text = engine::Prefs::GetString(kClaimKey, "");
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return c;
  // The views point into `text`, which has to outlive them. "3,2026-12-24" splits into day "3" and
  // a date of ten characters.
  const std::string_view s(text), date = s.substr(comma + 1);
  int day = 0, y = 0, m = 0, d = 0;
  // A value written by hand or by another version reads as "never claimed".
  if (!ReadInt(s.substr(0, comma), day) || day < 1 || date.size() != 10 || date[4] != '-' || date[7] != '-' ||
      !ReadInt(date.substr(0, 4), y) || !ReadInt(date.substr(5, 2), m) || !ReadInt(date.substr(8, 2), d))
    return c;
  const chr::year_month_day ymd{chr::year{y}, chr::month{unsigned(m)}, chr::day{unsigned(d)}};
  // Well-formed digits can still name no real day, such as 2026-02-30.
  if (!ymd.ok()) return c;
  c.day = day;
  c.date = int(chr::sys_days{ymd}.time_since_epoch().count());
  return c;
}

int DailyRewards::nextReward() const {
  if (days() == 0) return 0;
  const Claim c = State();
  // With 7 days, a last claim of 3 gives 4 and 7 wraps to 1. The remainder also keeps the result
  // in range if the calendar has become shorter: 9 gives 3.
  return c.day == 0 ? 1 : (c.day % days()) + 1;
}

int DailyRewards::availableReward() const {
  if (!initialized_ || days() == 0) return 0;
  const Claim c = State();
  // The <= covers both a second try on the same day and a clock set back before the claim.
  if (c.day != 0 && LocalDayNumber(Now()) <= c.date) return 0;
  return nextReward();
}

DailyRewards::WallClock::duration DailyRewards::TimeUntilNextReward() const {
  if (availableReward() > 0) return WallClock::duration::zero();
  const Claim c = State();
  if (c.day == 0) return WallClock::duration::zero();
  // A claim on day 20000 waits for the local midnight that starts 20001. The clamp below keeps a
  // moment already past from giving a negative wait.
  const auto left = LocalMidnight(c.date + 1) - Now();
  return left > WallClock::duration::zero() ? left : WallClock::duration::zero();
}

bool DailyRewards::ClaimPrize() {
  const int day = availableReward();
  if (day <= 0) {
    Log::Info("DailyRewards: nothing to claim now");
    return false;
  }
  const int today = LocalDayNumber(Now());
  // The claim and what its listeners pay for it are saved together: a kill
  // between them would keep the day claimed and the reward unpaid.
  engine::Prefs::Group together;
  engine::Prefs::SetString(kClaimKey, std::to_string(day) + "," + DateText(today));
  // Updated before the event, so a listener that queries the calendar already sees this day as
  // claimed.
  claim_ = Claim{day, today};
  onClaimPrize(day);
  return true;
}
