/*
 * Connects the game to the notification service: it registers the game's channel, logs arrivals
 * and schedules the reminders. Start has to run before a reminder is sent, because the service
 * refuses an unregistered channel and RegisterNofity needs the live instance. From there a request
 * goes through SendNotiRewardAndroidDaily, which clears the schedule and sends one new entry.
 * Application pause events work separately, on the single notification named by identifier.
 */
#include "services/NotifyManager.h"

#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"

namespace GameCommon::GameNotify {

using engine::Log;

// Registration also runs in a duplicate that has just asked to be destroyed; its OnDestroy takes
// that subscription away again.
void NotifyManager::Start() {
  _MakeSingleInstance();
  RegisChannelNotiAndroid();
}

void NotifyManager::OnDestroy() {
  // A removed copy must not keep logging through the service: one line per notification.
  if (received_) NotificationSandbox::Get().OnNotificationReceived.Remove(received_);
  received_ = 0;
  // Only the live manager clears the pointer; a duplicate going away must leave it alone.
  if (instance.get() == this) instance.Reset();
}

void NotifyManager::_MakeSingleInstance() {
  if (instance) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::SceneManager::MarkPersistent(gameObject());
}

void NotifyManager::RegisChannelNotiAndroid() {
  NotificationSandbox& service = NotificationSandbox::Get();
  service.RegisterNotificationChannel({kChannelId, "Default Channel", "For Generic notifications", 3});
  // Dropping the earlier handle first keeps a repeated call from logging each notification twice.
  if (received_) service.OnNotificationReceived.Remove(received_);
  received_ =
      service.OnNotificationReceived.Add([](const ScheduledNotification& n) { Log::Info("{}", ReceivedLine(n)); });
  if (service.GetLastNotificationIntent()) Log::Info("App was opened with notification!");
}

std::string NotifyManager::ReceivedLine(const ScheduledNotification& n) {
  return "Notification received : " + std::to_string(n.id) + "\n .Title: " + n.notification.title +
         "\n .Body: " + n.notification.text + "\n .Channel: " + n.channel;
}

WallClock::time_point NotifyManager::OneLocalDayAfter(WallClock::time_point t) {
  const std::time_t secs = WallClock::to_time_t(t);
  std::tm local{};
  if (!localtime_r(&secs, &local)) return t + std::chrono::hours(24);
  // mktime normalizes the date, so 31 January becomes day 32 and then 1 February.
  local.tm_mday += 1;
  // Lets mktime work out daylight saving for the new date; the old day's flag would shift the
  // clock time by an hour across a change.
  local.tm_isdst = -1;
  const std::time_t next = std::mktime(&local);
  if (next == std::time_t(-1)) return t + std::chrono::hours(24);
  // Keep the sub-second part so "one day after" is exact in tests with a fine clock.
  return WallClock::from_time_t(next) + (t - WallClock::from_time_t(secs));
}

// Leaves the repeat interval at zero and the fire time at the epoch, so callers set the time and,
// if wanted, the repeat.
LocalNotification NotifyManager::Reminder(const std::string& tittle, const std::string& content) const {
  LocalNotification n;
  n.title = tittle;
  n.text = content;
  n.smallIcon = kSmallIcon;
  n.largeIcon = kLargeIcon;
  return n;
}

void NotifyManager::SendNotiRewardAndroidDaily(const std::string& tittle, const std::string& content) {
  NotificationSandbox& service = NotificationSandbox::Get();
  service.CancelAllScheduledNotifications();
  LocalNotification n = Reminder(tittle, content);
  n.fireTime = OneLocalDayAfter(NotificationSandbox::Now());
  // Only the first delivery follows the local calendar day; later ones are a flat 24 hours apart.
  n.repeatInterval = std::chrono::hours(24);
  service.SendNotification(n, kChannelId);
}

void NotifyManager::SendNotiRewardAndroidDailyTest(const std::string& tittle, const std::string& content,
                                                   std::chrono::seconds hourRepeat) {
  NotificationSandbox& service = NotificationSandbox::Get();
  service.CancelAllScheduledNotifications();
  LocalNotification n = Reminder(tittle, content);
  const std::chrono::seconds day = std::chrono::hours(24);
  // 30 hours gives a first delivery in 6 hours, then every 30; exactly 24 hours gives 0, so it is
  // due at once. Zero or a negative value means due now with no repeat.
  const std::chrono::seconds below = hourRepeat.count() > 0 ? hourRepeat % day : std::chrono::seconds(0);
  n.fireTime = NotificationSandbox::Now() + below;
  n.repeatInterval = hourRepeat.count() > 0 ? hourRepeat : std::chrono::seconds(0);
  service.SendNotification(n, kChannelId);
}

void NotifyManager::OnApplicationPause(bool) {
  NotificationSandbox& service = NotificationSandbox::Get();
  switch (service.CheckScheduledNotificationStatus(identifier)) {
    case NotificationStatus::Scheduled: {
      LocalNotification n = Reminder("Reminder Notification!", "You've paused the game!");
      n.fireTime = NotificationSandbox::Now();
      // The replacement has no repeat, so it is delivered once. A later pause or resume then finds
      // it Delivered and cancels it, after which the status is Unknown and nothing more happens.
      service.SendNotificationWithExplicitID(n, kChannelId, identifier);
      break;
    }
    case NotificationStatus::Delivered: service.CancelNotification(identifier); break;
    case NotificationStatus::Unknown: break;
  }
}

void GameNotify::RegisterNofity(const std::string& title, const std::string& content, std::chrono::seconds) {
  if (!NotifyManager::instance) {
    Log::Info("Notification not scheduled: no notification manager is running");
    return;
  }
  // The old reminder goes and the new one comes in one save: a kill between
  // them would leave none.
  engine::Prefs::Group together;
  NotifyManager::instance->SendNotiRewardAndroidDaily(title, content);
}

}  // namespace GameCommon::GameNotify
