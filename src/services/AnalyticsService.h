// The analytics service: shaped like a mobile analytics SDK (set up once at
// launch, then named events without parameters, plus the SDK's predefined
// event names), with the local event log (EventLog) as its backend.
//
// Every event is stamped with the wall clock when it is logged and written
// at once in its own short transaction. When the file is busy or a write
// fails, events wait in memory (at most kMaxPending, oldest dropped first)
// and go out in order with the first event logged a second or more later,
// or with Flush(). Nothing here can
// throw or block a frame for more than the log's short busy timeout.
// Before Initialize (or after a failed one) events are dropped: the game
// still logs each one as a line, so runs without the service stay readable.
// Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "services/EventLog.h"

class AnalyticsService {
 public:
  /// The service's predefined events, as the service names them.
  static constexpr const char* kEventSignUp = "sign_up";
  static constexpr const char* kEventLogin = "login";
  static constexpr const char* kEventShare = "share";
  static constexpr const char* kEventTutorialBegin = "tutorial_begin";
  static constexpr const char* kEventTutorialComplete = "tutorial_complete";
  static constexpr const char* kEventJoinGroup = "join_group";
  static constexpr const char* kEventSearch = "search";
  static constexpr const char* kEventSelectContent = "select_content";
  static constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";

  /// Events held in memory while the log cannot take them.
  static constexpr size_t kMaxPending = 1000;

  struct Options {
    int maxEvents = EventLog::kDefaultMaxEvents;
    int busyTimeoutMs = EventLog::kDefaultBusyTimeoutMs;
  };

  /// Opens the event log in `dataDir` (the settings store's folder). On
  /// failure logs one error and returns false; events are then dropped.
  static bool Initialize(const std::string& dataDir);
  static bool Initialize(const std::string& dataDir, const Options& options);
  /// Writes what is pending and closes the log.
  static void Shutdown();
  static bool IsReady();

  /// Hands one event to the service; returns at once.
  static void LogEvent(std::string_view name);
  /// Tries to write the pending events now; true when none are left.
  static bool Flush();
  static size_t PendingCount();

  /// The open log (tools and tests read it back); null when not ready.
  static EventLog* Log();
};
