// A writer process killed at random moments: every write that had returned
// must be in the file afterwards, and the file must never need moving aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"

using namespace engine;
using namespace prefs_test;

namespace {

std::string Payload(int i) { return std::string(180, char('a' + i % 26)) + std::to_string(i); }

// Appends an entry and then bumps the counter, reporting each counter value
// through the pipe only after SetInt has returned. Reports 0 once open.
// Runs until killed.
[[noreturn]] void Writer(const std::string& dir, int fd) {
  SettingsStore s;
  if (!s.Open(dir)) _exit(2);
  const int ready = 0;
  if (write(fd, &ready, sizeof ready) != sizeof ready) _exit(3);
  for (int i = s.GetInt("k", 0) + 1;; ++i) {
    s.SetString("entry" + std::to_string(i), Payload(i));
    s.SetInt("k", i);
    if (write(fd, &i, sizeof i) != sizeof i) _exit(3);
  }
}

// Runs one writer and kills it `delay` after it has reported `returned`
// writes (0: after it opened the store), or `delay` after it was started,
// which may land inside Open. Returns the last value it reported, or 0 if it
// reported none.
int RunAndKill(const std::string& dir, int returned, std::chrono::microseconds delay, bool fromStart) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe";
    return 0;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork";
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (pid == 0) {
    close(fds[0]);
    Writer(dir, fds[1]);
  }
  close(fds[1]);
  int v = 0;
  int last = 0;
  // Counting the writer's own reports rather than time puts the kill among
  // the writes however slowly a loaded machine runs the writer; the delay
  // after them moves the kill about inside the next write.
  if (!fromStart) {
    for (int seen = -1; seen < returned; ++seen) {
      if (read(fds[0], &v, sizeof v) != sizeof v) {
        ADD_FAILURE() << "the writer stopped before reporting " << returned << " writes";
        break;
      }
      last = v;
    }
  }
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer stopped by itself with status " << status;
  while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
  close(fds[0]);
  return last;
}

}  // namespace

TEST(SettingsStoreCrash, KilledWriterNeverLosesAReturnedWrite) {
  const std::string dir = FreshDir();
  constexpr int kRuns = 100;
  std::mt19937 rng(20240607);
  // Most runs let a few writes return first and then kill within a few
  // milliseconds, a commit or so in. Every fifth run counts from fork
  // instead, so some kills land while the store opens.
  std::uniform_int_distribution<int> returnedFirst(0, 6);
  std::uniform_int_distribution<int> delayUs(0, 3000);

  int stored = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int returned = returnedFirst(rng);
    const int reported = RunAndKill(dir, returned, std::chrono::microseconds(delayUs(rng)), run % 5 == 0);
    // The write after the last report may have committed before the kill.
    const int floor = reported > 0 ? reported : stored;

    LogCapture cap;
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_TRUE(cap.lines().empty()) << cap.texts().front();
    ASSERT_TRUE(FilesStartingWith(dir, "prefs.db.damaged-").empty());
    // A second connection while the store holds the file open, so the check
    // sees the state the crash left rather than a checkpointed copy.
    EXPECT_EQ(QuickCheck(dir + "/prefs.db"), "ok");

    const int now = s.GetInt("k", 0);
    ASSERT_GE(now, floor) << "a returned write was lost";
    ASSERT_LE(now, floor + 1) << "a value appeared that was never written";
    for (int i = 1; i <= floor; ++i) ASSERT_EQ(s.GetString("entry" + std::to_string(i)), Payload(i)) << i;
    stored = now;
  }
}
