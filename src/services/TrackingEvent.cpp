// Each operation names one event and hands it to the analytics service.
#include "services/TrackingEvent.h"

#include "engine/core/Log.h"
#include "services/AnalyticsService.h"

// Sends every named event through LogEventTracking, which writes the log line first and then calls
// the analytics service. Level and video events are made by appending the caller's text,
// unchecked, to a fixed EventId prefix, so an empty text leaves the bare prefix as the name. The
// remaining events pass a constant of the analytics service unchanged. Nothing is stored between
// calls, so they need no order.
void TrackingEvent::LogEventTracking(const std::string& keyTracking) {
  engine::Log::Info("Tracking: {}", keyTracking);
  AnalyticsService::LogEvent(keyTracking);
}
// Level "12" is recorded as "GAME_LossLevel_12"; each level thus gets an event name of its own
// instead of a parameter.
void TrackingEvent::LogEventLossLevel(const std::string& level) { LogEventTracking(EventId::LOSS_LEVEL + level); }
void TrackingEvent::LogEventCompleteLevel(const std::string& level) {
  LogEventTracking(EventId::COMPLETE_LEVEL + level);
}
void TrackingEvent::LogEventVideoReward(const std::string& t) { LogEventTracking(EventId::WATCH_VIDEO_REWARD + t); }
void TrackingEvent::LogEventVideoFull(const std::string& t) { LogEventTracking(EventId::WATCH_VIDEO_FULL + t); }
void TrackingEvent::LogEventVideoRewardPosition(const std::string& p) {
  LogEventTracking(EventId::WATCH_VIDEO_REWARD_POSITION + p);
}
void TrackingEvent::LogEventVideoFullPosition(const std::string& p) {
  LogEventTracking(EventId::WATCH_VIDEO_FULL_POSITION + p);
}
void TrackingEvent::LogSignUp() { LogEventTracking(AnalyticsService::kEventSignUp); }
void TrackingEvent::LogLogin() { LogEventTracking(AnalyticsService::kEventLogin); }
void TrackingEvent::LogShare() { LogEventTracking(AnalyticsService::kEventShare); }
void TrackingEvent::LogTutorialBegin() { LogEventTracking(AnalyticsService::kEventTutorialBegin); }
void TrackingEvent::LogTutorialComplete() { LogEventTracking(AnalyticsService::kEventTutorialComplete); }
void TrackingEvent::LogEventJoinGroup() { LogEventTracking(AnalyticsService::kEventJoinGroup); }
void TrackingEvent::LogSearch() { LogEventTracking(AnalyticsService::kEventSearch); }
void TrackingEvent::LogSelectContent() { LogEventTracking(AnalyticsService::kEventSelectContent); }
void TrackingEvent::LogSpendVirtualCurrency() { LogEventTracking(AnalyticsService::kEventSpendVirtualCurrency); }
