// The crash reporter: a child process that crashes leaves a report with the
// signal, a backtrace and its last log lines; the next start reports it once.
#include "services/CrashReporter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AnalyticsTestDir.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using analytics_test::FreshDir;

namespace {

// Crashes real child processes and checks what they leave on disk, because a crash in the test
// process would end the test run. CrashInChild forks, arms the reporter in the child and returns
// the signal that killed it; the parent then reads the report from the folder both use.
// ReportPrevious or Install plays the next start: it logs the crash and moves the report to a name
// with the reported prefix, which CountReported counts. Each test begins with FreshDir, so reports
// from earlier runs cannot be counted.
std::string Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Matches the prefix at the start of the name only, so a report not yet handled is not counted.
// The folder must exist, or the iterator throws.
int CountReported(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(CrashReporter::kReportedPrefix, 0) == 0) ++n;
  return n;
}

// Raise and Abort send the signal from the process itself, so the report names a sender pid;
// BadWrite is a fault raised by the kernel, so the report names an address.
enum class Crash { Raise, BadWrite, Abort };

// A page the child may not write: a real fault at a known address, which
// the sanitizers leave to the kernel (a null store they would stop first).
volatile int* ReadOnlyPage() {
  // Mapped once, on the first call. The parent makes that call while building its case table,
  // before the fork, so the child inherits the page at the same address and the reported address
  // can be compared.
  static void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return page == MAP_FAILED ? nullptr : static_cast<volatile int*>(page);
}

// Lower-case hex without padding, because the test looks for the complete "fault address" line in
// exactly this form.
std::string Hex(const volatile void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  return buf;
}

// Runs a child that arms the reporter, logs `lines` numbered lines and
// crashes; returns the signal that ended it (0 if it did not die by one).
int CrashInChild(const std::string& dir, Crash how, int lines) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    engine::Log::SetConsole(false);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which could
    // otherwise print output twice. Codes 3 and 4 are ordinary exits, so the caller gets 0 and its
    // check for a signal fails.
    if (!CrashReporter::Install(dir)) _exit(3);
    for (int i = 0; i < lines; ++i) engine::Log::Info("child line {}", i);
    // The line break is deliberate: the report must join both parts into one line. This warning is
    // also one log line on top of the numbered ones.
    engine::Log::Warning("child about to crash\nsecond part");
    switch (how) {
      case Crash::Raise: raise(SIGSEGV); break;
      case Crash::BadWrite: *ReadOnlyPage() = 1; break;
      case Crash::Abort: std::abort();
    }
    _exit(4);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

TEST(CrashReporter, ACrashLeavesAReportThatTheNextStartReportsOnce) {
  const struct {
    Crash how;
    int signal;
    const char* line;
    std::string origin;
  } cases[] = {
      {Crash::Raise, SIGSEGV, "signal: 11 (SIGSEGV)", "\nsent by pid: "},
      {Crash::BadWrite, SIGSEGV, "signal: 11 (SIGSEGV)", "\nfault address: " + Hex(ReadOnlyPage()) + "\n"},
      {Crash::Abort, SIGABRT, "signal: 6 (SIGABRT)", "\nsent by pid: "},
  };
  // Without the page, BadWrite would store through a null pointer instead of testing a known
  // address.
  ASSERT_NE(ReadOnlyPage(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The path depends only on the test's name, so every case gets the same folder, emptied again.
    // That is why exactly one reported file is expected at the end of each pass.
    const std::string dir = FreshDir();
    ASSERT_EQ(CrashInChild(dir, c.how, 3), c.signal) << "the process still dies by its own signal";

    const fs::path report = fs::path(dir) / CrashReporter::kReportName;
    ASSERT_TRUE(fs::exists(report));
    const std::string text = Read(report);
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_NE(text.find(c.origin), std::string::npos) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(text.find("\nchild line 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nwarning: child about to crash second part\n"), std::string::npos)
        << "one report line per log line, with its level";
    EXPECT_NE(text.find("end of report"), std::string::npos);

    engine::LogCapture capture;
    EXPECT_TRUE(CrashReporter::ReportPrevious(dir));
    // The first call renamed the report, so this one finds nothing and adds no second log line.
    EXPECT_FALSE(CrashReporter::ReportPrevious(dir)) << "reported once";
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string& line = capture.lines()[0].text;
    EXPECT_EQ(line.rfind(std::string("crash reporter: the previous run crashed with signal ") +
                             (c.signal == SIGSEGV ? "11 (SIGSEGV)" : "6 (SIGABRT)") + "; report in ",
                         0),
              0u)
        << line;
    EXPECT_FALSE(fs::exists(report));
    EXPECT_EQ(CountReported(dir), 1) << "kept under its reported name";
  }
}

TEST(CrashReporter, TheReportHoldsOnlyTheLastLogLines) {
  const std::string dir = FreshDir();
  ASSERT_EQ(CrashInChild(dir, Crash::Raise, 100), SIGSEGV);
  const std::string text = Read(fs::path(dir) / CrashReporter::kReportName);
  // 32 lines: the warning and the last 31 numbered ones.
  EXPECT_NE(text.find("\nchild line 99\n"), std::string::npos);
  EXPECT_NE(text.find("\nchild line 69\n"), std::string::npos);
  EXPECT_EQ(text.find("\nchild line 68\n"), std::string::npos) << text;
  EXPECT_LT(text.find("child line 69"), text.find("child line 99")) << "oldest first";
}

TEST(CrashReporter, InstallReportsThePreviousCrashBeforeArming) {
  const std::string dir = FreshDir();
  ASSERT_EQ(CrashInChild(dir, Crash::Raise, 1), SIGSEGV);
  engine::LogCapture capture;
  ASSERT_TRUE(CrashReporter::Install(dir));
  // Disarms the reporter so that its handlers do not stay in the test process.
  CrashReporter::Uninstall();
  EXPECT_EQ(capture.CountContaining("crash reporter: the previous run crashed"), 1);
  ASSERT_TRUE(CrashReporter::Install(dir));
  CrashReporter::Uninstall();
  // The same capture spans both starts, so a count still at 1 shows that the second Install
  // reported nothing.
  EXPECT_EQ(capture.CountContaining("crash reporter: the previous run crashed"), 1) << "a start without a crash";
}

TEST(CrashReporter, OnlyTheNewestReportedCrashesAreKept) {
  const std::string dir = FreshDir();
  // Makes two files more than are kept, with names and creation order both rising with i, so
  // 20200100 is the oldest. The new report makes three too many. A single digit sorts correctly
  // only up to ten files.
  for (int i = 0; i < CrashReporter::kKeptReports + 2; ++i) {
    std::ofstream(fs::path(dir) /
                  (std::string(CrashReporter::kReportedPrefix) + "2020010" + std::to_string(i) + "T000000Z.txt"))
        << "old";
  }
  // Only a heading, with no signal and no end line, as if the process had died while writing the
  // report.
  std::ofstream(fs::path(dir) / CrashReporter::kReportName) << "Korvanta crash report\n";
  engine::LogCapture capture;
  ASSERT_TRUE(CrashReporter::ReportPrevious(dir));
  EXPECT_EQ(CountReported(dir), CrashReporter::kKeptReports);
  EXPECT_FALSE(fs::exists(fs::path(dir) / (std::string(CrashReporter::kReportedPrefix) + "20200100T000000Z.txt")));
  EXPECT_EQ(capture.CountContaining("(report incomplete)"), 1) << "a report cut short says so";
}
