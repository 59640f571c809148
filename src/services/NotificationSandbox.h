// The local notification service the game talks to, in the shape of a phone
// platform's notification SDK (channels, scheduled notifications with a first
// delivery and a repeat interval, cancel all, state by id, a received event),
// and our sandbox backend for it: the schedule lives in the settings store
// under "LocalNotifications", so it survives quits; due notifications are
// delivered at the start of a frame while the game runs, as an in-game banner
// at the top of the screen and through OnNotificationReceived. A repeating
// notification that fell due several times while nobody looked (the game was
// closed) is delivered once and moves on to its next time after now, as a
// phone's tray shows one entry for it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace GameCommon::GameNotify {

using WallClock = std::chrono::system_clock;

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  /// The service's scale: none 0, low 2, default 3, high 4.
  int importance = 3;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
};

struct LocalNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  WallClock::time_point fireTime{};
  /// Zero: delivered once, then forgotten.
  std::chrono::seconds repeatInterval{0};
};

/// A notification the service holds, with its id and channel.
struct ScheduledNotification {
  int id = 0;
  std::string channel;
  LocalNotification notification;
};

enum class NotificationStatus { Unknown, Scheduled, Delivered };

class NotificationSandbox : public engine::System {
 public:
  /// The settings-store key of the schedule (a JSON text).
  static inline const std::string kStoreKey = "LocalNotifications";
  /// Seconds a banner stays up (real time).
  static constexpr float kBannerSeconds = 4.0f;
  /// Delivered ids remembered for CheckScheduledNotificationStatus.
  static constexpr size_t kDeliveredKept = 32;

  /// The service of the running engine (made on first use, gone with a reset).
  static NotificationSandbox& Get() { return engine::Runtime::GetSystem<NotificationSandbox>(); }

  /// The wall clock the service schedules and delivers by; tests inject one.
  /// An empty function restores the system clock.
  static void SetClock(std::function<WallClock::time_point()> clock);
  static WallClock::time_point Now();

  /// Registers (or replaces) a channel; notifications name it by id.
  void RegisterNotificationChannel(const NotificationChannel& channel);
  const NotificationChannel* FindChannel(const std::string& id) const;

  /// Schedules a notification on a registered channel and returns its id
  /// (1 or more). -1, with a log line, when the channel is not registered.
  int SendNotification(const LocalNotification& notification, const std::string& channel);
  /// Puts `notification` in the place of `id` (keeping the id); schedules it
  /// under that id if nothing holds it.
  void SendNotificationWithExplicitID(const LocalNotification& notification, const std::string& channel, int id);
  void CancelNotification(int id);
  void CancelAllScheduledNotifications();
  NotificationStatus CheckScheduledNotificationStatus(int id);
  /// Everything scheduled, in id order.
  const std::vector<ScheduledNotification>& Scheduled();

  /// Raised on the main thread for each delivery while the game runs.
  engine::Event<const ScheduledNotification&> OnNotificationReceived;
  /// The notification the app was opened with, if it was opened by tapping one.
  std::optional<ScheduledNotification> GetLastNotificationIntent() const { return lastIntent_; }
  /// The platform's side of a tap: the app is (re)opened with `n` as its intent.
  void OpenedFromNotification(const ScheduledNotification& n) { lastIntent_ = n; }

  /// Delivers what is due now (also run at the start of every frame).
  void DeliverDue();
  /// The banner's object while one is up.
  engine::GameObject* banner() const { return banner_.get(); }

  void BeginFrame() override { DeliverDue(); }
  void OnReset() override;

 private:
  void Load();
  void Save();
  void ShowBanner(const ScheduledNotification& n);

  std::vector<NotificationChannel> channels_;
  std::vector<ScheduledNotification> scheduled_;
  std::vector<int> delivered_;
  int nextId_ = 1;
  bool loaded_ = false;
  /// Earliest fire time of the schedule, so an idle frame reads no store.
  std::optional<WallClock::time_point> nextDue_;
  std::optional<ScheduledNotification> lastIntent_;
  engine::Ref<engine::GameObject> banner_;
};

}  // namespace GameCommon::GameNotify
