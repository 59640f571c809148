// The analytics service's crash reporter. Installed at launch, it catches
// the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and writes
// `crash-report.txt` into the data folder: the signal, the fault address,
// the process id and time, a backtrace and the last kLogLines log lines.
// Then it puts the default action back and raises the signal again, so the
// process still dies the way it would have (exit status, core file).
//
// The handler only does what is safe inside a signal handler: everything it
// writes was formatted beforehand (the report's path at install, each log
// line into a fixed ring of buffers as it is logged) or is formatted by hand
// on the stack; it uses open/write/close, backtrace and backtrace_symbols_fd
// (warmed up at install, so the handler's call does not load libgcc), and
// runs on an alternate signal stack so a stack overflow on the main thread
// can still be reported. Other threads have no alternate stack.
//
// At the next start, Install first reports the previous run's crash: one
// log line with its signal, then the file is renamed
// `crash-report-reported-<UTC time>.txt` so it is reported once. The
// newest kKeptReports reported files are kept.
#pragma once

#include <string>

class CrashReporter {
 public:
  static constexpr const char* kReportName = "crash-report.txt";
  static constexpr const char* kReportedPrefix = "crash-report-reported-";
  static constexpr int kLogLines = 32;
  /// Longer log lines are cut in the report.
  static constexpr int kLineBytes = 256;
  static constexpr int kKeptReports = 5;

  /// Reports a previous crash found in `dataDir`, then arms the handlers.
  /// False (with one error logged) when they could not be armed.
  static bool Install(const std::string& dataDir);
  /// Puts back the handlers and signal stack that were there before.
  static void Uninstall();
  static bool Installed();

  /// Logs and marks as reported a crash report left in `dataDir`; true if
  /// there was one. Install calls it; tools may call it alone.
  static bool ReportPrevious(const std::string& dataDir);
};
