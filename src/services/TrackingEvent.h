// Analytics events: every operation records one event by name, without
// parameters, through the analytics service (AnalyticsService), and writes
// the line "Tracking: <name>" to the game's log, so runs without the service
// (tests, tools) can still be checked.
#pragma once

#include <string>

#include "engine/core/Component.h"

class EventId {
 public:
  static inline const std::string LOSS_LEVEL = "GAME_LossLevel_";
  static inline const std::string COMPLETE_LEVEL = "GAME_CompleteLevel_";
  static inline const std::string WATCH_VIDEO_REWARD = "ADS_VideoReward_";
  static inline const std::string WATCH_VIDEO_FULL = "ADS_VideoFull_";
  static inline const std::string WATCH_VIDEO_REWARD_POSITION = "ADS_VideoReward_position_";
  static inline const std::string WATCH_VIDEO_FULL_POSITION = "ADS_VideoFull_position_";
};

class TrackingEvent : public engine::Component {
 public:
  static void LogEventTracking(const std::string& keyTracking);
  static void LogEventLossLevel(const std::string& level);
  static void LogEventCompleteLevel(const std::string& level);
  static void LogEventVideoReward(const std::string& typeVideo);
  static void LogEventVideoFull(const std::string& typeVideo);
  static void LogEventVideoRewardPosition(const std::string& position);
  static void LogEventVideoFullPosition(const std::string& position);
  static void LogSignUp();
  static void LogLogin();
  static void LogShare();
  static void LogTutorialBegin();
  static void LogTutorialComplete();
  static void LogEventJoinGroup();
  static void LogSearch();
  static void LogSelectContent();
  static void LogSpendVirtualCurrency();
};
