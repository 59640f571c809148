// Analytics events: each operation records one event by name, in the log
// line and in the service's event log on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "AnalyticsTestDir.h"
#include "engine/core/Log.h"
#include "services/TrackingEvent.h"

using namespace analytics_test;

namespace {

// Runs a table of tracking calls against one running analytics service and checks each twice: at
// once in the captured log, and at the end in the event log read back from the folder. Expected
// names are collected in call order, so the last comparison covers order as well as content. The
// service has to be initialised before the first call and shut down before the folder is opened
// again. The clock helper supplies the bounds for the stored times.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

TEST_F(Analytics, EveryEventNameReachesTheEventLogOnDisk) {
  ASSERT_TRUE(AnalyticsService::Initialize(dir));
  engine::LogCapture capture;
  const struct {
    // std::function lets lambdas that pass an argument and plain static functions share one table.
    std::function<void()> call;
    const char* name;
  } cases[] = {
      {[] { TrackingEvent::LogEventTracking("any_key"); }, "any_key"},
      {[] { TrackingEvent::LogEventCompleteLevel("4"); }, "GAME_CompleteLevel_4"},
      {[] { TrackingEvent::LogEventLossLevel("0"); }, "GAME_LossLevel_0"},
      {[] { TrackingEvent::LogEventVideoFull("Admob"); }, "ADS_VideoFull_Admob"},
      {[] { TrackingEvent::LogEventVideoFull("VideoAds"); }, "ADS_VideoFull_VideoAds"},
      {[] { TrackingEvent::LogEventVideoReward("Admob"); }, "ADS_VideoReward_Admob"},
      {[] { TrackingEvent::LogEventVideoReward("VideoAds"); }, "ADS_VideoReward_VideoAds"},
      {[] { TrackingEvent::LogEventVideoRewardPosition("WinBonus"); }, "ADS_VideoReward_position_WinBonus"},
      {[] { TrackingEvent::LogEventVideoReward("Loss"); }, "ADS_VideoReward_Loss"},
      {[] { TrackingEvent::LogEventVideoReward("LevelBonus"); }, "ADS_VideoReward_LevelBonus"},
      {[] { TrackingEvent::LogEventVideoReward("Shop"); }, "ADS_VideoReward_Shop"},
      {[] { TrackingEvent::LogEventVideoFullPosition("Home"); }, "ADS_VideoFull_position_Home"},
      {TrackingEvent::LogSignUp, "sign_up"},
      {TrackingEvent::LogLogin, "login"},
      {TrackingEvent::LogShare, "share"},
      {TrackingEvent::LogTutorialBegin, "tutorial_begin"},
      {TrackingEvent::LogTutorialComplete, "tutorial_complete"},
      {TrackingEvent::LogEventJoinGroup, "join_group"},
      {TrackingEvent::LogSearch, "search"},
      {TrackingEvent::LogSelectContent, "select_content"},
      {TrackingEvent::LogSpendVirtualCurrency, "spend_virtual_currency"},
  };
  const int64_t before = NowMs();
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    c.call();
    expected.push_back(c.name);
    // No name occurs twice in the table, so a count other than 1 means this call's line was lost
    // or doubled.
    EXPECT_EQ(capture.Count(std::string("Tracking: ") + c.name), 1) << c.name;
  }
  const int64_t after = NowMs();
  // Checked before Shutdown, so that nothing done while shutting down can hide events still
  // waiting.
  EXPECT_EQ(AnalyticsService::PendingCount(), 0u);

  // Read back through a connection of its own: what is on disk, not in memory.
  AnalyticsService::Shutdown();
  EventLog reopened;
  ASSERT_TRUE(reopened.Open(dir, EventLog::kDefaultMaxEvents, 10, nullptr));
  const auto rows = reopened.ReadAll();
  EXPECT_EQ(Names(reopened), expected);
  for (const auto& r : rows) {
    // Both bounds are inclusive, because the whole loop may finish within a single millisecond.
    EXPECT_GE(r.timeMs, before) << r.name;
    EXPECT_LE(r.timeMs, after) << r.name;
  }
}
