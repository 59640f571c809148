// The game's side of local notifications: registers the game's channel when
// it starts, logs notifications that arrive while the game runs, and
// schedules the daily reminder (one at a time: each request replaces every
// notification the game has scheduled). GameNotify is the static front the
// daily rewards and the developer panel call. One manager lives across scene
// loads; a copy in a later scene registers once more and then removes itself.
#pragma once

#include <chrono>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "services/NotificationSandbox.h"

namespace GameCommon::GameNotify {

class NotifyManager : public engine::Component {
 public:
  static inline const std::string kChannelId = "default_channel";
  static inline const std::string kSmallIcon = "main_icon";
  static inline const std::string kLargeIcon = "app_icon_large";

  static inline engine::Ref<NotifyManager> instance;
  int identifier = 0;

  NotifyManager() = default;
  /// A copy (a template's instance) starts without the original's subscription.
  NotifyManager(const NotifyManager& o) : engine::Component(o), identifier(o.identifier) {}

  void Start() override;
  void OnDestroy() override;
  /// Paused or resumed: a scheduled notification `identifier` becomes the
  /// "you've paused" reminder due at once; a delivered one is cancelled.
  void OnApplicationPause(bool paused) override;

  /// Replaces every scheduled notification with one reminder, first due one
  /// day after now (local time), repeating daily.
  void SendNotiRewardAndroidDaily(const std::string& tittle, const std::string& content);
  /// As above, first due after the part of `hourRepeat` below a whole day,
  /// repeating every `hourRepeat`.
  void SendNotiRewardAndroidDailyTest(const std::string& tittle, const std::string& content,
                                      std::chrono::seconds hourRepeat);

  /// The log line of a received notification.
  static std::string ReceivedLine(const ScheduledNotification& n);
  /// The same local clock time one calendar day after `t` (23 or 25 hours across a DST change).
  static WallClock::time_point OneLocalDayAfter(WallClock::time_point t);

 private:
  void _MakeSingleInstance();
  void RegisChannelNotiAndroid();
  LocalNotification Reminder(const std::string& tittle, const std::string& content) const;

  engine::Event<const ScheduledNotification&>::Handle received_ = 0;
};

class GameNotify : public engine::Component {
 public:
  /// Schedules the daily reminder through the live manager. `timeRepeat` is
  /// not used: the reminder always repeats daily.
  static void RegisterNofity(const std::string& title, const std::string& content, std::chrono::seconds timeRepeat);
};

}  // namespace GameCommon::GameNotify
