// Writes the file refuses: another process keeping the file locked (after
// the store opened, and at open), a full disk, a read-only folder. Every
// change must stay readable for the run and reach the file once it can,
// over the player's saved values, with nothing on disk lost or damaged.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"

using namespace engine;
using namespace prefs_test;
using Clock = std::chrono::steady_clock;

namespace {

// Another process that, on Take, runs `sql` on the store file and keeps
// whatever lock that leaves until Release, then rolls back, so the file is
// as it found it. It forks when made: make it before this process opens the
// file, since SQLite's lock bookkeeping must not cross a fork.
class Locker {
 public:
  Locker(const std::string& file, const char* sql) {
    int ready[2], command[2];
    if (pipe(ready) != 0 || pipe(command) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(command[1]);
      char b;
      if (read(command[0], &b, 1) != 1) _exit(0);
      sqlite3* db = nullptr;
      char ok = 'n';
      if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) ok = 'y';
      }
      if (write(ready[1], &ok, 1) != 1) _exit(3);
      while (read(command[0], &b, 1) > 0) {
      }
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(db);
      _exit(0);
    }
    close(ready[1]);
    close(command[0]);
    ready_ = ready[0];
    command_ = command[1];
  }
  ~Locker() {
    Release();
    if (ready_ >= 0) close(ready_);
  }
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

  /// True once the other process holds its lock.
  bool Take() {
    char b = 'g';
    return pid_ > 0 && write(command_, &b, 1) == 1 && read(ready_, &b, 1) == 1 && b == 'y';
  }
  void Release() {
    if (pid_ <= 0) return;
    close(command_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int ready_ = -1;
  int command_ = -1;
};

// Reads one int straight from the file through a connection of its own:
// what the disk holds, whatever the store keeps in memory.
std::optional<long long> OnDisk(const std::string& file, const char* key) {
  sqlite3* db = nullptr;
  std::optional<long long> out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return out;
}

int Errors(const LogCapture& cap) {
  int n = 0;
  for (const auto& l : cap.lines()) n += l.level == LogLevel::Error;
  return n;
}

// Polls `done` until it holds or `limit` passes.
template <class F>
bool WaitFor(F done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The player's saved values before each run.
void SaveProgress(const std::string& dir) {
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  s.SetInt("coins", 10);
  s.SetString("name", "Ada");
  s.SetInt("level", 3);
  s.SetInt("skin", 1);
}

// A private tmpfs for this test process, mounted in a mount namespace of its
// own so nothing leaks to the machine; gone when the process ends.
class ScratchMount {
 public:
  explicit ScratchMount(const std::string& where, const char* size) : where_(where) {
    if (geteuid() != 0) {
      why_ = "mounting a small filesystem needs root here";
      return;
    }
    if (unshare(CLONE_NEWNS) != 0) {
      why_ = std::string("cannot make a mount namespace: ") + std::strerror(errno);
      return;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("cannot make mounts private: ") + std::strerror(errno);
      return;
    }
    fs::create_directories(where);
    const std::string opts = std::string("size=") + size;
    if (mount("tmpfs", where.c_str(), "tmpfs", 0, opts.c_str()) != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~ScratchMount() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  bool ReadOnly(bool on) {
    const unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
    return mount(nullptr, where_.c_str(), nullptr, flags, nullptr) == 0;
  }

 private:
  std::string where_;
  std::string why_;
  bool mounted_ = false;
};

// Fills the filesystem under `dir` to the last byte.
void FillUp(const std::string& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, "f", 1) > 0) {
  }
  close(fd);
}

struct RefusedWrites : ::testing::Test {
  std::string dir = FreshDir();
  std::string file = dir + "/prefs.db";
};

}  // namespace

TEST_F(RefusedWrites, ALockTakenAfterOpenHoldsChangesUntilTheFileIsFree) {
  SaveProgress(dir);
  if (HasFatalFailure()) return;
  Locker lock(file, "BEGIN EXCLUSIVE; INSERT INTO settings VALUES ('locker', 'int', 1)");
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  LogCapture cap;
  {
    ASSERT_TRUE(lock.Take());
    // The first refusal waits out the busy timeout, as any write to a busy
    // file does; the next ones must not.
    s.SetInt("coins", 25);
    EXPECT_EQ(Errors(cap), 1);
    const auto start = Clock::now();
    s.DeleteKey("name");
    s.SetInt("level", 4);
    s.SetInt("level", 5);
    for (int i = 0; i < 20; ++i) s.SetInt("lap" + std::to_string(i), i);
    s.DeleteKey("lap3");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    RecordProperty("held_writes_ms", int(took.count()));
    // 25 writes that each waited the 2 s timeout would take 50 s.
    EXPECT_LT(took.count(), 2000) << "writes to a stuck file each waited the busy timeout";
    EXPECT_EQ(Errors(cap), 1) << "one line when holding starts, not one per write";

    EXPECT_EQ(s.GetInt("coins"), 25);
    EXPECT_FALSE(s.HasKey("name"));
    EXPECT_EQ(s.GetString("name", "none"), "none");
    EXPECT_EQ(s.GetInt("level"), 5);
    EXPECT_EQ(s.GetInt("skin"), 1) << "untouched keys still read from the file";
    EXPECT_FALSE(s.HasKey("lap3"));
    EXPECT_EQ(s.pendingWrites(), 3u + 20u) << "coins, name, level and the laps";
    EXPECT_TRUE(s.persistent());
    // The file itself still holds the saved values.
    EXPECT_EQ(OnDisk(file, "coins"), 10);
    lock.Release();
  }
  // Free again: the next writes retry (once the back-off allows) and
  // everything held goes in.
  ASSERT_TRUE(WaitFor([&] {
    s.SetInt("after", 1);
    return s.pendingWrites() == 0;
  }));
  EXPECT_EQ(OnDisk(file, "coins"), 25);
  EXPECT_EQ(Errors(cap), 1);
  s.Close();

  ASSERT_TRUE(s.Open(dir));
  EXPECT_EQ(s.GetInt("coins"), 25);
  EXPECT_FALSE(s.HasKey("name"));
  EXPECT_EQ(s.GetInt("level"), 5);
  EXPECT_EQ(s.GetInt("skin"), 1);
  EXPECT_EQ(s.GetInt("lap19"), 19);
  EXPECT_FALSE(s.HasKey("lap3"));
  EXPECT_EQ(s.GetInt("after"), 1);
  EXPECT_FALSE(s.HasKey("locker"));
  EXPECT_EQ(QuickCheck(file), "ok");
  EXPECT_TRUE(FilesStartingWith(dir, "prefs.db.damaged-").empty());
}

TEST_F(RefusedWrites, ALockHeldAtOpenLeavesTheSaveAsItIsUntilItCanBeRead) {
  SaveProgress(dir);
  if (HasFatalFailure()) return;
  // Exclusive locking mode keeps even readers out, as a process in the
  // middle of recovering the file would.
  Locker lock(file,
              "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
              "INSERT INTO settings VALUES ('locker', 'int', 1)");
  ASSERT_TRUE(lock.Take());
  LogCapture cap;
  SettingsStore s;
  EXPECT_FALSE(s.Open(dir));
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(s.unread());
  EXPECT_FALSE(s.saving());
  EXPECT_EQ(Errors(cap), 1);
  EXPECT_NE(cap.texts().front().find("cannot read"), std::string::npos) << cap.texts().front();

  // The run's changes, made without the saved values: what they replace is
  // unknown, so a saved value is never replaced by one, nor deleted; keys the
  // save does not hold take the run's value, and additions go onto the
  // saved value.
  s.SetInt("junk", 9);
  s.DeleteAll();
  s.SetInt("level", 4);
  EXPECT_EQ(s.AddInt("coins", 30), 30);
  s.DeleteKey("skin");
  s.SetString("title", "rookie");
  EXPECT_EQ(s.GetInt("level"), 4);
  EXPECT_FALSE(s.HasKey("skin"));
  EXPECT_FALSE(s.HasKey("junk"));

  lock.Release();
  // Reads try the file again too (once the back-off allows).
  ASSERT_TRUE(WaitFor([&] { return s.HasKey("title") && s.persistent(); }));
  EXPECT_FALSE(s.unread());
  EXPECT_EQ(s.path(), file);
  EXPECT_EQ(s.pendingWrites(), 0u);
  EXPECT_EQ(s.GetInt("coins"), 40);
  EXPECT_EQ(s.GetInt("level"), 3);
  EXPECT_EQ(s.GetInt("skin"), 1);
  EXPECT_EQ(s.GetString("name"), "Ada");
  EXPECT_EQ(s.GetString("title"), "rookie");
  EXPECT_FALSE(s.HasKey("junk"));
  EXPECT_EQ(Errors(cap), 1);
  s.Close();
  EXPECT_EQ(OnDisk(file, "coins"), 40);
  EXPECT_EQ(OnDisk(file, "level"), 3);
  EXPECT_EQ(QuickCheck(file), "ok");
}

TEST_F(RefusedWrites, SavedValuesShowThroughOnceALateFileOpens) {
  SaveProgress(dir);
  if (HasFatalFailure()) return;
  Locker lock(file, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM settings WHERE key = 'name'");
  ASSERT_TRUE(lock.Take());
  SettingsStore s;
  EXPECT_FALSE(s.Open(dir));
  s.SetInt("coins", 99);
  s.AddInt("coins", 5);
  s.SetFloat("volume", 0.25f);
  lock.Release();
  EXPECT_TRUE(s.Flush());
  EXPECT_TRUE(s.persistent());
  // The player's saved values first, then what this run changed over them.
  EXPECT_EQ(s.GetString("name"), "Ada");
  EXPECT_EQ(s.GetInt("level"), 3);
  EXPECT_EQ(s.GetInt("coins"), 15);
  EXPECT_EQ(s.GetFloat("volume"), 0.25f);
  EXPECT_EQ(OnDisk(file, "coins"), 15);
}

TEST_F(RefusedWrites, AFullDiskHoldsChangesAndDamagesNothing) {
  const std::string mnt = dir + "/mnt";
  ScratchMount scratch(mnt, "256k");
  if (!scratch.mounted()) GTEST_SKIP() << "no full-disk case: " << scratch.why();
  const std::string db = mnt + "/prefs.db";
  SaveProgress(mnt);
  if (HasFatalFailure()) return;

  SettingsStore s;
  ASSERT_TRUE(s.Open(mnt));
  FillUp(mnt + "/filler");
  if (HasFatalFailure()) return;
  LogCapture cap;
  const std::string big(3000, 'x');
  for (int i = 0; i < 40; ++i) s.SetString("ghost" + std::to_string(i), big + std::to_string(i));
  s.SetInt("coins", 77);
  ASSERT_GT(s.pendingWrites(), 0u) << "the disk never filled";
  EXPECT_EQ(Errors(cap), 1);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(s.GetString("ghost" + std::to_string(i)), big + std::to_string(i)) << i;
  EXPECT_EQ(s.GetInt("coins"), 77);
  EXPECT_EQ(s.GetString("name"), "Ada");
  EXPECT_EQ(QuickCheck(db), "ok");
  EXPECT_EQ(OnDisk(db, "coins"), 10);

  fs::remove(mnt + "/filler");
  EXPECT_TRUE(s.Flush());
  EXPECT_EQ(s.pendingWrites(), 0u);
  s.Close();
  ASSERT_TRUE(s.Open(mnt));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(s.GetString("ghost" + std::to_string(i)), big + std::to_string(i)) << i;
  EXPECT_EQ(s.GetInt("coins"), 77);
  EXPECT_EQ(s.GetInt("level"), 3);

  // Still full at quit: the change is lost, and the log says so.
  FillUp(mnt + "/filler");
  cap.Clear();
  for (int i = 0; i < 40; ++i) s.SetString("late" + std::to_string(i), big);
  ASSERT_GT(s.pendingWrites(), 0u);
  s.Close();
  ASSERT_EQ(Errors(cap), 2);
  EXPECT_NE(cap.lines().back().text.find("could not be saved"), std::string::npos) << cap.lines().back().text;
  fs::remove(mnt + "/filler");
  EXPECT_EQ(QuickCheck(db), "ok");
  EXPECT_EQ(OnDisk(db, "coins"), 77);
  EXPECT_TRUE(FilesStartingWith(mnt, "prefs.db.damaged-").empty());
}

// Both ways a launch can find the save unwritable: the save still shows as
// it is, the log says why in words a player's support can act on, and once
// the folder takes writes again the save holds the saved progress plus what
// this run did.
enum class Unwritable { FullDisk, ReadOnlyFolder };

struct AtLaunch : RefusedWrites, ::testing::WithParamInterface<Unwritable> {};

TEST_P(AtLaunch, TheSaveShowsAndTakesTheRunOnTopOnceWritable) {
  const bool full = GetParam() == Unwritable::FullDisk;
  const std::string mnt = dir + "/mnt";
  std::optional<ScratchMount> scratch;
  std::string where = dir + "/data";
  // Root writes through permission bits, so as root the folder is made
  // read-only by remounting; anyone else gets a folder without write bits.
  if (full || geteuid() == 0) {
    scratch.emplace(mnt, "256k");
    if (!scratch->mounted()) GTEST_SKIP() << "no small filesystem: " << scratch->why();
    where = mnt;
  }
  SaveProgress(where);
  if (HasFatalFailure()) return;
  auto blocked = [&](bool on) {
    if (full) {
      if (!on) return fs::remove(where + "/filler");
      FillUp(where + "/filler");
      return true;
    }
    if (scratch) return scratch->ReadOnly(on);
    return chmod(where.c_str(), on ? 0555 : 0755) == 0;
  };
  ASSERT_TRUE(blocked(true));

  LogCapture cap;
  SettingsStore s;
  EXPECT_FALSE(s.Open(where));
  EXPECT_FALSE(s.unread()) << "the file can be read";
  EXPECT_FALSE(s.saving());
  EXPECT_FALSE(s.persistent());
  ASSERT_EQ(Errors(cap), 1);
  const std::string line = cap.texts().front();
  EXPECT_NE(line.find(full             ? "the disk is full"
                      : geteuid() == 0 ? "read-only"
                                       : "cannot be written"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find("integrity check"), std::string::npos) << line;
  EXPECT_EQ(s.problem().empty(), false);

  EXPECT_EQ(s.GetString("name"), "Ada");
  EXPECT_EQ(s.GetInt("level"), 3);
  EXPECT_EQ(s.GetInt("coins"), 10);
  s.AddInt("coins", 100);
  s.SetInt("level", s.GetInt("level") + 1);
  s.SetString("title", "rookie");
  EXPECT_EQ(s.GetInt("coins"), 110);
  EXPECT_FALSE(s.Flush());
  EXPECT_EQ(Errors(cap), 1);

  ASSERT_TRUE(blocked(false));
  EXPECT_TRUE(s.Flush());
  EXPECT_TRUE(s.persistent());
  EXPECT_TRUE(s.saving());
  s.Close();
  ASSERT_TRUE(s.Open(where));
  EXPECT_EQ(s.GetString("name"), "Ada");
  EXPECT_EQ(s.GetInt("coins"), 110);
  EXPECT_EQ(s.GetInt("level"), 4);
  EXPECT_EQ(s.GetInt("skin"), 1);
  EXPECT_EQ(s.GetString("title"), "rookie");
  EXPECT_EQ(QuickCheck(where + "/prefs.db"), "ok");
  EXPECT_TRUE(FilesStartingWith(where, "prefs.db.damaged-").empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, AtLaunch, ::testing::Values(Unwritable::FullDisk, Unwritable::ReadOnlyFolder),
                         [](const auto& info) {
                           return std::string(info.param == Unwritable::FullDisk ? "FullDisk" : "ReadOnlyFolder");
                         });

// A save whose write-ahead log still holds changes (the last run was killed)
// cannot be read from the main file alone; where the log's index cannot be
// made either, the save is left unread rather than read out of date.
TEST_F(RefusedWrites, ALogWithChangesIsNeverSkippedWhenReading) {
  const std::string mnt = dir + "/mnt";
  ScratchMount scratch(mnt, "1m");
  if (!scratch.mounted()) GTEST_SKIP() << "no read-only case: " << scratch.why();
  SaveProgress(mnt);
  if (HasFatalFailure()) return;
  // A writer killed with its last change only in the log.
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open((mnt + "/prefs.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE settings SET value = 55 WHERE key = 'coins'", nullptr,
                 nullptr, nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  fs::remove(mnt + "/prefs.db-shm");
  ASSERT_GT(fs::file_size(mnt + "/prefs.db-wal"), 0u);
  ASSERT_TRUE(scratch.ReadOnly(true));

  SettingsStore s;
  EXPECT_FALSE(s.Open(mnt));
  EXPECT_TRUE(s.unread());
  EXPECT_EQ(s.GetInt("coins", -1), -1) << "not the main file's out-of-date 10";
  s.AddInt("coins", 5);
  ASSERT_TRUE(scratch.ReadOnly(false));
  EXPECT_TRUE(s.Flush());
  EXPECT_EQ(s.GetInt("coins"), 60);
}

TEST_F(RefusedWrites, AReadOnlyFolderIsTriedAgainOnceWritable) {
  const std::string mnt = dir + "/mnt";
  std::optional<ScratchMount> scratch;
  std::string where = dir + "/data";
  // Root writes through permission bits, so as root the folder is made
  // read-only by remounting; anyone else gets a folder without write bits.
  if (geteuid() == 0) {
    scratch.emplace(mnt, "1m");
    if (!scratch->mounted()) GTEST_SKIP() << "no read-only case as root: " << scratch->why();
    where = mnt;
  }
  SaveProgress(where);
  if (HasFatalFailure()) return;
  auto readOnly = [&](bool on) {
    if (scratch) return scratch->ReadOnly(on);
    return chmod(where.c_str(), on ? 0555 : 0755) == 0;
  };
  ASSERT_TRUE(readOnly(true));

  LogCapture cap;
  SettingsStore s;
  s.Open(where);  // may open the file read-only or not at all
  s.SetInt("coins", 50);
  s.SetString("title", "rookie");
  EXPECT_EQ(s.GetInt("coins"), 50);
  EXPECT_EQ(s.GetString("title"), "rookie");
  EXPECT_GT(s.pendingWrites(), 0u);
  EXPECT_FALSE(s.Flush());
  EXPECT_EQ(Errors(cap), 1);

  ASSERT_TRUE(readOnly(false));
  EXPECT_TRUE(s.Flush());
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.GetString("name"), "Ada");
  EXPECT_EQ(s.GetInt("coins"), 50);
  s.Close();
  ASSERT_TRUE(s.Open(where));
  EXPECT_EQ(s.GetString("name"), "Ada");
  EXPECT_EQ(s.GetInt("coins"), 50);
  EXPECT_EQ(s.GetString("title"), "rookie");
  EXPECT_EQ(s.GetInt("level"), 3);
}
