// The crash reporter's signal handler and the next start's report.
#include "services/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/DamagedFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(std::size(kSignals));
constexpr int kMaxFrames = 64;
// Large enough for backtrace and the report's small stack buffers.
constexpr size_t kAltStackBytes = 64 * 1024;
constexpr const char* kEndMark = "end of report\n";
// A report bigger than this is not ours to read in full at start-up.
constexpr size_t kMaxReadBytes = 256 * 1024;

// ---- state the handler reads: all fixed-size, filled before it can run ----

struct Slot {
  char text[CrashReporter::kLineBytes];
  std::atomic<int> size{0};
};

Slot ring[CrashReporter::kLogLines];
std::atomic<uint64_t> linesSeen{0};

char reportPath[4096];
struct sigaction previousActions[kSignalCount];
stack_t previousStack;
alignas(16) char altStack[kAltStackBytes];
bool installed = false;
// Lock-free, so safe in a handler; taken by the first fault only.
std::atomic<int> handling{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Runs on whichever thread logs: copies the line into the next slot with
// control characters flattened, so each slot is one report line.
void KeepLine(engine::LogLevel level, std::string_view text) {
  Slot& slot = ring[linesSeen.fetch_add(1, std::memory_order_relaxed) % CrashReporter::kLogLines];
  const char* prefix = level == engine::LogLevel::Warning ? "warning: "
                       : level == engine::LogLevel::Error ? "error: "
                       : level == engine::LogLevel::Debug ? "debug: "
                                                          : "";
  const size_t room = sizeof slot.text - 1;  // the newline
  size_t n = 0;
  for (const char* p = prefix; *p && n < room; ++p) slot.text[n++] = *p;
  for (const char c : text) {
    if (n >= room) break;
    slot.text[n++] = static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  }
  slot.text[n++] = '\n';
  slot.size.store(int(n), std::memory_order_release);
}

// ---- async-signal-safe writing ----

void Put(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t w = write(fd, data, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    data += w;
    size -= size_t(w);
  }
}

void Put(int fd, const char* text) { Put(fd, text, strlen(text)); }

void PutNumber(int fd, uint64_t v, unsigned base = 10) {
  char buf[24];
  int i = sizeof buf;
  do {
    buf[--i] = "0123456789abcdef"[v % base];
    v /= base;
  } while (v && i > 0);
  if (base == 16) Put(fd, "0x");
  Put(fd, buf + i, sizeof buf - size_t(i));
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
  }
  return "signal";
}

void WriteReport(int fd, int sig, const siginfo_t* info) {
  Put(fd, "Korvanta crash report\nsignal: ");
  PutNumber(fd, uint64_t(sig));
  Put(fd, " (");
  Put(fd, SignalName(sig));
  Put(fd, ")\n");
  // Positive codes come from the kernel (a real fault, with its address);
  // the others from kill, raise or abort, with the sender.
  if (info && info->si_code > 0) {
    Put(fd, "fault address: ");
    PutNumber(fd, uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)), 16);
    Put(fd, "\n");
  } else if (info) {
    Put(fd, "sent by pid: ");
    PutNumber(fd, uint64_t(info->si_pid));
    Put(fd, "\n");
  }
  Put(fd, "pid: ");
  PutNumber(fd, uint64_t(getpid()));
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  Put(fd, "\ntime: ");
  PutNumber(fd, uint64_t(now.tv_sec));
  Put(fd, " (seconds since 1970, UTC)\nbacktrace:\n");
  void* frames[kMaxFrames];
  const int depth = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, depth, fd);
  Put(fd, "last log lines, oldest first:\n");
  const uint64_t seen = linesSeen.load(std::memory_order_acquire);
  const uint64_t first = seen > uint64_t(CrashReporter::kLogLines) ? seen - CrashReporter::kLogLines : 0;
  for (uint64_t i = first; i < seen; ++i) {
    const Slot& slot = ring[i % CrashReporter::kLogLines];
    const int size = slot.size.load(std::memory_order_acquire);
    if (size > 0) Put(fd, slot.text, size_t(size));
  }
  Put(fd, kEndMark);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  if (handling.exchange(1) != 0) {
    // Another thread is writing the report and will end the process when
    // done; give it time. A fault inside the handler itself lands here too,
    // and goes to the default action after the wait.
    const timespec tick{0, 10 * 1000 * 1000};
    for (int i = 0; i < 200; ++i) nanosleep(&tick, nullptr);
  } else {
    const int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      WriteReport(fd, sig, info);
      close(fd);
    }
    Put(STDERR_FILENO, "korvanta: crashed with ");
    Put(STDERR_FILENO, SignalName(sig));
    Put(STDERR_FILENO, fd >= 0 ? "; report written to " : "; could not write the report to ");
    Put(STDERR_FILENO, reportPath);
    Put(STDERR_FILENO, "\n");
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
}

// ---- the next start ----

std::string ReadCapped(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(kMaxReadBytes, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  return text;
}

// "11 (SIGSEGV)" from the report's signal line; empty if it has none.
std::string SignalLine(const std::string& report) {
  const std::string key = "\nsignal: ";
  const size_t at = report.find(key);
  if (at == std::string::npos) return {};
  const size_t begin = at + key.size();
  const size_t end = report.find('\n', begin);
  if (end == std::string::npos) return {};
  std::string line = report.substr(begin, std::min<size_t>(end - begin, 64));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return line;
}

void PruneReported(const fs::path& dir) {
  std::vector<fs::path> reported;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(CrashReporter::kReportedPrefix, 0) == 0) reported.push_back(it->path());
  }
  if (reported.size() <= size_t(CrashReporter::kKeptReports)) return;
  // The UTC stamps in the names sort by time.
  std::sort(reported.begin(), reported.end());
  for (size_t i = 0; i + CrashReporter::kKeptReports < reported.size(); ++i) fs::remove(reported[i], ec);
}

}  // namespace

bool CrashReporter::ReportPrevious(const std::string& dataDir) {
  if (dataDir.empty()) return false;
  const fs::path dir(dataDir);
  const fs::path report = dir / kReportName;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(report, ec);
  if (ec || !fs::exists(status)) return false;
  // Only a file the handler wrote is read; anything else by that name is
  // still moved out of the way so it is not reported again.
  const std::string text = fs::is_regular_file(status) ? ReadCapped(report) : std::string();
  const std::string signal = SignalLine(text);
  const bool complete = text.find(kEndMark) != std::string::npos;

  // Named after the crash's own time: the report's last change.
  std::time_t when = std::time(nullptr);
  const auto mtime = fs::last_write_time(report, ec);
  // Through the two clocks' present moments rather than file_clock::to_sys,
  // which the browser build's C++ library lacks; a second's precision is plenty.
  if (!ec)
    when = std::chrono::system_clock::to_time_t(
        std::chrono::system_clock::now() +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(mtime - fs::file_time_type::clock::now()));
  const std::string stem = std::string(kReportedPrefix) + engine::UtcStamp(when);
  fs::path moved = dir / (stem + ".txt");
  for (int n = 2; fs::exists(moved, ec); ++n) moved = dir / (stem + "-" + std::to_string(n) + ".txt");
  fs::rename(report, moved, ec);
  const bool marked = !ec;

  engine::Log::Info("crash reporter: the previous run crashed{}{}; report in {}",
                    signal.empty() ? "" : " with signal " + signal, complete ? "" : " (report incomplete)",
                    (marked ? moved : report).string());
  if (!marked) {
    // Left in place it would be reported at every start.
    const std::string why = ec.message();
    const bool removed = fs::remove(report, ec);
    engine::Log::Error("crash reporter: could not mark the report as reported ({}); {}", why,
                       removed ? "removed it" : "could not remove it either");
  }
  PruneReported(dir);
  return true;
}

bool CrashReporter::Install(const std::string& dataDir) {
  Uninstall();
  ReportPrevious(dataDir);

  std::error_code ec;
  if (dataDir.empty() || (fs::create_directories(dataDir, ec), ec) || !fs::is_directory(dataDir, ec)) {
    engine::Log::Error("crash reporter: could not start: no usable data folder '{}'", dataDir);
    return false;
  }
  const std::string path = (fs::path(dataDir) / kReportName).string();
  if (path.size() >= sizeof reportPath) {
    engine::Log::Error("crash reporter: could not start: the data folder's path is too long");
    return false;
  }
  std::memcpy(reportPath, path.c_str(), path.size() + 1);

  // The first backtrace loads the unwinder, which allocates: do it here.
  void* warm[4];
  backtrace(warm, 4);

  stack_t stack{};
  stack.ss_sp = altStack;
  stack.ss_size = sizeof altStack;
  if (sigaltstack(&stack, &previousStack) != 0) {
    engine::Log::Error("crash reporter: could not start: no alternate signal stack ({})", std::strerror(errno));
    return false;
  }
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &previousActions[i]);

  handling.store(0);
  engine::Log::SetTap(KeepLine);
  installed = true;
  return true;
}

void CrashReporter::Uninstall() {
  if (!installed) return;
  engine::Log::SetTap(nullptr);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previousActions[i], nullptr);
  sigaltstack(&previousStack, nullptr);
  installed = false;
}

bool CrashReporter::Installed() { return installed; }
