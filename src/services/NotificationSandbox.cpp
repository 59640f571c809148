/*
 * Keeps the schedule of local notifications in memory, mirrors it to one JSON text in the settings
 * store and delivers what falls due. Calls that use the schedule go through Load first, which
 * reads the store once; calls that change it end in Save, which rewrites the whole text and
 * recomputes nextDue_. DeliverDue compares the clock with nextDue_, moves or retires due entries,
 * saves, then shows the banners and raises the event. Channels live only in memory, so they have
 * to be registered in each run before anything is sent.
 */
#include "services/NotificationSandbox.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace GameCommon::GameNotify {

using engine::Log;
using nlohmann::json;

namespace {

// A function-local static is built on first use, so setting the clock does not depend on
// initialization order between files. It starts empty, which Now takes to mean the system clock.
std::function<WallClock::time_point()>& ClockFn() {
  static std::function<WallClock::time_point()> clock;
  return clock;
}

// The cast cuts off the fraction: a fire time of 12.9 s is stored as 12 and comes back from the
// store as 12.0.
int64_t ToSeconds(WallClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
WallClock::time_point FromSeconds(int64_t s) { return WallClock::time_point(std::chrono::seconds(s)); }

// One stored entry; anything of the wrong shape drops the entry, not the list.
std::optional<ScheduledNotification> ReadEntry(const json& e) {
  if (!e.is_object()) return std::nullopt;
  auto text = [&](const char* k) -> std::optional<std::string> {
    auto it = e.find(k);
    if (it == e.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // Only JSON integers pass; a number written as 3.0 counts as the wrong shape.
  auto whole = [&](const char* k) -> std::optional<int64_t> {
    auto it = e.find(k);
    if (it == e.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
  };
  auto id = whole("id"), fire = whole("fireTime"), repeat = whole("repeat");
  auto title = text("title"), body = text("text"), channel = text("channel");
  // The id range makes the narrowing to int below lossless. A repeat of 0 is valid and means a
  // single delivery.
  if (!id || *id < 1 || *id > INT32_MAX || !fire || !repeat || *repeat < 0 || !title || !body || !channel)
    return std::nullopt;
  ScheduledNotification n;
  n.id = int(*id);
  n.channel = *channel;
  n.notification.title = *title;
  n.notification.text = *body;
  // Icons are optional: a missing or non-text icon becomes an empty name and the entry is kept.
  n.notification.smallIcon = text("smallIcon").value_or("");
  n.notification.largeIcon = text("largeIcon").value_or("");
  n.notification.fireTime = FromSeconds(*fire);
  n.notification.repeatInterval = std::chrono::seconds(*repeat);
  return n;
}

}  // namespace

void NotificationSandbox::SetClock(std::function<WallClock::time_point()> clock) { ClockFn() = std::move(clock); }

WallClock::time_point NotificationSandbox::Now() { return ClockFn() ? ClockFn()() : WallClock::now(); }

void NotificationSandbox::RegisterNotificationChannel(const NotificationChannel& channel) {
  for (auto& c : channels_)
    if (c.id == channel.id) {
      c = channel;
      return;
    }
  channels_.push_back(channel);
}

// The pointer leads into channels_, so a later registration that adds a channel may invalidate it.
const NotificationChannel* NotificationSandbox::FindChannel(const std::string& id) const {
  for (auto& c : channels_)
    if (c.id == id) return &c;
  return nullptr;
}

// Load has to come first because nextId_ is part of the stored state. A refusal returns before
// anything is changed or saved.
int NotificationSandbox::SendNotification(const LocalNotification& notification, const std::string& channel) {
  Load();
  if (!FindChannel(channel)) {
    Log::Info("Notification not scheduled: channel {} is not registered", channel);
    return -1;
  }
  // Ids are never reused, so a stale id never names a later notification.
  const int id = nextId_;
  // Wraps to 1 after INT32_MAX, since overflowing a signed int is undefined.
  nextId_ = nextId_ < INT32_MAX ? nextId_ + 1 : 1;
  scheduled_.push_back({id, channel, notification});
  Save();
  return id;
}

// The channel is checked before the old entry is removed, so a refused call leaves that entry
// scheduled.
void NotificationSandbox::SendNotificationWithExplicitID(const LocalNotification& notification,
                                                         const std::string& channel, int id) {
  Load();
  if (!FindChannel(channel)) {
    Log::Info("Notification not scheduled: channel {} is not registered", channel);
    return;
  }
  std::erase_if(scheduled_, [id](const ScheduledNotification& s) { return s.id == id; });
  std::erase(delivered_, id);
  scheduled_.push_back({id, channel, notification});
  // Appending can break the id order: replacing 3 in a list of 3 and 7 gives 7, 3 until this sort.
  std::sort(scheduled_.begin(), scheduled_.end(), [](auto& a, auto& b) { return a.id < b.id; });
  Save();
}

void NotificationSandbox::CancelNotification(int id) {
  Load();
  std::erase_if(scheduled_, [id](const ScheduledNotification& s) { return s.id == id; });
  std::erase(delivered_, id);
  Save();
}

// Delivered ids and nextId_ stay, so earlier deliveries still report Delivered and numbering goes
// on.
void NotificationSandbox::CancelAllScheduledNotifications() {
  Load();
  scheduled_.clear();
  Save();
}

// Repeating notifications stay Scheduled after a delivery. A one-time id turns Delivered, then
// Unknown once newer deliveries push it out of the kept ids.
NotificationStatus NotificationSandbox::CheckScheduledNotificationStatus(int id) {
  Load();
  for (auto& s : scheduled_)
    if (s.id == id) return NotificationStatus::Scheduled;
  if (std::find(delivered_.begin(), delivered_.end(), id) != delivered_.end()) return NotificationStatus::Delivered;
  return NotificationStatus::Unknown;
}

const std::vector<ScheduledNotification>& NotificationSandbox::Scheduled() {
  Load();
  return scheduled_;
}

void NotificationSandbox::DeliverDue() {
  Load();
  const WallClock::time_point now = Now();
  // An empty nextDue_ means nothing is scheduled.
  if (!nextDue_ || now < *nextDue_) return;
  std::vector<ScheduledNotification> due;
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    LocalNotification& n = it->notification;
    if (n.fireTime > now) {
      ++it;
      continue;
    }
    // Copied before fireTime moves on, so the banner and the handlers see the time that was due.
    due.push_back(*it);
    if (n.repeatInterval.count() > 0) {
      // Skip every repeat missed while the game was closed: one delivery, then the next one after now.
      const auto late = now - n.fireTime;
      // The division counts whole intervals missed, and the +1 lands strictly after now. Fire time
      // 100 s, repeat 60 s, now 250 s: late is 150, 150 / 60 is 2, so the next time is 100 + 3 *
      // 60 = 280 s.
      n.fireTime += n.repeatInterval * (late / n.repeatInterval + 1);
      ++it;
    } else {
      delivered_.push_back(it->id);
      it = scheduled_.erase(it);
    }
  }
  // The oldest ids are at the front and go first: with 34 held, the first two are dropped.
  if (delivered_.size() > kDeliveredKept) delivered_.erase(delivered_.begin(), delivered_.end() - kDeliveredKept);
  Save();
  // Handlers may schedule or cancel: the list is settled and saved before any of them runs.
  for (const ScheduledNotification& n : due) {
    ShowBanner(n);
    OnNotificationReceived(n);
  }
}

void NotificationSandbox::OnReset() {
  banner_.Reset();
  OnNotificationReceived.Clear();
}

void NotificationSandbox::Load() {
  if (loaded_) return;
  // Set before reading, so an unreadable text is not parsed again on the next call.
  loaded_ = true;
  scheduled_.clear();
  delivered_.clear();
  nextId_ = 1;
  const std::string text = engine::Prefs::GetString(kStoreKey, "");
  if (!text.empty()) {
    // With exceptions off, bad text yields a discarded value, which fails the is_object test
    // below.
    json j = json::parse(text, nullptr, false);
    if (!j.is_object()) {
      Log::Info("Notifications: the stored schedule is not readable; starting with none");
    } else {
      if (auto it = j.find("nextId");
          it != j.end() && it->is_number_integer() && it->get<int64_t>() >= 1 && it->get<int64_t>() <= INT32_MAX)
        nextId_ = int(it->get<int64_t>());
      if (auto it = j.find("scheduled"); it != j.end() && it->is_array())
        for (const json& e : *it) {
          if (auto n = ReadEntry(e)) {
            scheduled_.push_back(*n);
            // Keeps new ids above the stored ones: a stored nextId of 4 beside an entry with id 9
            // gives 10.
            nextId_ = std::max(nextId_, n->id < INT32_MAX ? n->id + 1 : n->id);
          }
        }
      if (auto it = j.find("delivered"); it != j.end() && it->is_array())
        for (const json& e : *it)
          if (e.is_number_integer() && delivered_.size() < kDeliveredKept) delivered_.push_back(e.get<int>());
    }
  }
  // Save also computes this, but a fresh load may be followed by no change at all, and DeliverDue
  // needs it at once.
  nextDue_.reset();
  for (auto& s : scheduled_)
    if (!nextDue_ || s.notification.fireTime < *nextDue_) nextDue_ = s.notification.fireTime;
}

void NotificationSandbox::Save() {
  json list = json::array();
  nextDue_.reset();
  for (auto& s : scheduled_) {
    const LocalNotification& n = s.notification;
    // The field names and types must match what ReadEntry demands, or the entry is dropped on the
    // next load.
    list.push_back({{"id", s.id},
                    {"channel", s.channel},
                    {"title", n.title},
                    {"text", n.text},
                    {"smallIcon", n.smallIcon},
                    {"largeIcon", n.largeIcon},
                    {"fireTime", ToSeconds(n.fireTime)},
                    {"repeat", n.repeatInterval.count()}});
    if (!nextDue_ || n.fireTime < *nextDue_) nextDue_ = n.fireTime;
  }
  const json doc = {{"nextId", nextId_}, {"scheduled", list}, {"delivered", delivered_}};
  // Invalid UTF-8 in a caller's text must not throw: it is replaced.
  engine::Prefs::SetString(kStoreKey, doc.dump(-1, ' ', false, json::error_handler_t::replace));
}

void NotificationSandbox::ShowBanner(const ScheduledNotification& n) {
  using namespace engine;
  // One banner at a time: when several notifications are due together, the last one stays visible.
  if (banner_) DestroyImmediate(banner_.get());
  Canvas* canvas = UiFactory::CreateCanvas("NotificationBanner", 500);
  GameObject* root = canvas->gameObject();
  SceneManager::MarkPersistent(root);
  // The whole card is the tap target, as on a phone: a tap opens the app with it.
  Button* card = UiFactory::CreateButton(root, "Card", "", Vec2(1000, 230), Vec4(0.97f, 0.97f, 0.99f, 0.97f));
  RectTransform* cr = RectTransform::Of(card->gameObject());
  cr->SetLayout(Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f), Vec2(0.0f, -150.0f), Vec2(1000, 230));
  Image* icon = UiFactory::CreateImage(card->gameObject(), "Icon", "icon_coin", Vec2(120, 120));
  RectTransform::Of(icon->gameObject())->anchoredPosition(Vec2(-400, 0));
  Text* title = UiFactory::CreateText(card->gameObject(), "Title", n.notification.title, 52, Vec2(780, 80),
                                      TextAnchor::MiddleLeft, Vec4(0.16f, 0.18f, 0.28f, 1.0f));
  RectTransform::Of(title->gameObject())->anchoredPosition(Vec2(70, 45));
  Text* body = UiFactory::CreateText(card->gameObject(), "Body", n.notification.text, 40, Vec2(780, 90),
                                     TextAnchor::MiddleLeft, Vec4(0.33f, 0.36f, 0.48f, 1.0f), FontStyle::Regular);
  body->wordWrap(true);
  RectTransform::Of(body->gameObject())->anchoredPosition(Vec2(70, -40));
  banner_ = root;
  // The tap comes after the caller's list is gone, so the handler holds its own copy.
  const ScheduledNotification tapped = n;
  Ref<GameObject> self = root;
  card->onClick.AddListener([this, tapped, self] {
    OpenedFromNotification(tapped);
    if (self) Destroy(self.get());
  });
  // Tap and timer can both want to remove the card; the second finds self empty. Capturing self
  // instead of reading banner_ keeps an old timer from closing a newer banner.
  Tweens::DelayedCall(kBannerSeconds, [self] {
    if (self) Destroy(self.get());
  }).SetTarget(root);
}

}  // namespace GameCommon::GameNotify
