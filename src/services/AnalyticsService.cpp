// The analytics service over the local event log.
#include "services/AnalyticsService.h"

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Log.h"

namespace {

struct State {
  std::unique_ptr<EventLog> log;
  std::deque<AnalyticsEvent> pending;
  // The queue copied into one contiguous block for Append; kept between flushes so its storage can
  // be reused.
  std::vector<AnalyticsEvent> batch;
  size_t dropped = 0;
  // One line per run of failures, not one per event.
  bool failing = false;
  // After a busy or failed write, new events only queue until then: a file
  // held by someone else costs one short wait per second, not one per event.
  std::chrono::steady_clock::time_point nextTry{};
};

constexpr std::chrono::seconds kRetryAfter{1};

State& S() {
  static State s;
  return s;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

bool AnalyticsService::Initialize(const std::string& dataDir) { return Initialize(dataDir, Options{}); }

bool AnalyticsService::Initialize(const std::string& dataDir, const Options& options) {
  // Starting again first writes out and closes the log of the earlier start.
  Shutdown();
  auto log = std::make_unique<EventLog>();
  std::string why;
  if (!log->Open(dataDir, options.maxEvents, options.busyTimeoutMs, &why)) {
    engine::Log::Error("analytics: the service could not start ({}); events are not recorded", why);
    return false;
  }
  // Stored only once it is open, so a non-null log is what IsReady and the other methods take as
  // ready.
  S().log = std::move(log);
  return true;
}

void AnalyticsService::Shutdown() {
  State& s = S();
  if (s.log) {
    // Has to come before the reset below, since Flush needs the open log; it ignores nextTry, so a
    // recent failure does not prevent this last attempt.
    Flush();
    if (!s.pending.empty())
      engine::Log::Info("analytics: {} events could not be written before closing", s.pending.size());
  }
  s.log.reset();
  s.pending.clear();
  s.dropped = 0;
  s.failing = false;
  s.nextTry = {};
}

bool AnalyticsService::IsReady() { return S().log != nullptr; }

void AnalyticsService::LogEvent(std::string_view name) {
  State& s = S();
  if (!s.log) return;
  // Makes room before adding, so the queue never exceeds the cap: with 1000 waiting, the next
  // event pushes out the oldest.
  if (s.pending.size() >= kMaxPending) {
    s.pending.pop_front();
    if (s.dropped++ == 0) engine::Log::Info("analytics: the event log is not taking events; dropping the oldest");
  }
  s.pending.push_back({std::string(name), NowMs()});
  // After a failure at 10.0 s, events at 10.3 s and 10.9 s only queue, and one at 11.0 s sends
  // them all. The steady clock keeps this wait independent of changes to the wall clock.
  if (std::chrono::steady_clock::now() >= s.nextTry) Flush();
}

bool AnalyticsService::Flush() {
  State& s = S();
  if (!s.log) return s.pending.empty();
  if (s.pending.empty()) return true;
  // A copy, because the events must stay in `pending` until Append reports Ok; after any other
  // result the next try sends them again in the same order.
  s.batch.assign(s.pending.begin(), s.pending.end());
  std::string why;
  const EventLog::Result result = s.log->Append(s.batch, &why);
  if (result == EventLog::Result::Ok) {
    s.pending.clear();
    if (s.failing) engine::Log::Info("analytics: the event log takes events again");
    s.failing = false;
    s.dropped = 0;
    s.nextTry = {};
    return true;
  }
  s.nextTry = std::chrono::steady_clock::now() + kRetryAfter;
  // A busy file only delays the next try; a failed write is also logged, once until a write
  // succeeds.
  if (result == EventLog::Result::Failed && !s.failing) {
    engine::Log::Error("analytics: could not write to {} ({}); events wait", s.log->path(), why);
    s.failing = true;
  }
  return false;
}

size_t AnalyticsService::PendingCount() { return S().pending.size(); }

EventLog* AnalyticsService::Log() { return S().log.get(); }
