#include "services/TrackingEvent.h"

#include "engine/core/Log.h"

void TrackingEvent::LogEventTracking(const std::string& keyTracking) { engine::Log::Info("Tracking: {}", keyTracking); }
void TrackingEvent::LogEventLossLevel(const std::string& level) { LogEventTracking(EventId::LOSS_LEVEL + level); }
void TrackingEvent::LogEventCompleteLevel(const std::string& level) { LogEventTracking(EventId::COMPLETE_LEVEL + level); }
void TrackingEvent::LogEventVideoReward(const std::string& t) { LogEventTracking(EventId::WATCH_VIDEO_REWARD + t); }
void TrackingEvent::LogEventVideoFull(const std::string& t) { LogEventTracking(EventId::WATCH_VIDEO_FULL + t); }
void TrackingEvent::LogEventVideoRewardPosition(const std::string& p) {
  LogEventTracking(EventId::WATCH_VIDEO_REWARD_POSITION + p);
}
void TrackingEvent::LogEventVideoFullPosition(const std::string& p) {
  LogEventTracking(EventId::WATCH_VIDEO_FULL_POSITION + p);
}
// The analytics service's predefined events, named as that service names them.
void TrackingEvent::LogSignUp() { LogEventTracking("sign_up"); }
void TrackingEvent::LogLogin() { LogEventTracking("login"); }
void TrackingEvent::LogShare() { LogEventTracking("share"); }
void TrackingEvent::LogTutorialBegin() { LogEventTracking("tutorial_begin"); }
void TrackingEvent::LogTutorialComplete() { LogEventTracking("tutorial_complete"); }
void TrackingEvent::LogEventJoinGroup() { LogEventTracking("join_group"); }
void TrackingEvent::LogSearch() { LogEventTracking("search"); }
void TrackingEvent::LogSelectContent() { LogEventTracking("select_content"); }
void TrackingEvent::LogSpendVirtualCurrency() { LogEventTracking("spend_virtual_currency"); }
