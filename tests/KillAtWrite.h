// A kill at every moment a change can be interrupted on disk. The change
// runs in a child process whose SQLite files go through a file layer that
// ends the process, as a phone killing the app would, just before its n-th
// write; n counts up from 1 until a child gets through the whole change.
// After each kill the save must hold the change whole or not at all.
//
// The parent must not have the settings store open across the fork
// (SQLite's locks are per process): KillAtEveryWrite closes engine::Prefs
// first and leaves it open on `dir` again when it returns.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"

namespace kill_test {

// Every row of the settings table as text, read through a connection of its
// own: exactly what a restart would find.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot ReadSave(const std::string& file) {
  Snapshot out;
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT key, type, quote(value) FROM settings", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + " " +
          reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return out;
}

inline std::string Describe(const Snapshot& s) {
  std::string out;
  for (const auto& [k, v] : s) out += "  " + k + " = " + v + "\n";
  return out.empty() ? "  (empty)\n" : out;
}

namespace detail {

inline int& Countdown() {
  static int n = 0;
  return n;
}
constexpr int kKilledStatus = 77;

struct File {
  sqlite3_file base;
  sqlite3_file* real;
};
inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
inline sqlite3_vfs* RealVfs(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

inline const sqlite3_io_methods* Methods() {
  static const sqlite3_io_methods m = [] {
    sqlite3_io_methods io{};
    io.iVersion = 3;
    io.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return Real(f)->pMethods->xRead(Real(f), b, n, o);
    };
    io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      if (Countdown() > 0 && --Countdown() == 0) _exit(kKilledStatus);
      return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    };
    io.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); };
    io.xSync = [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); };
    io.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); };
    io.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    io.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    io.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
    io.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
    io.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    io.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
    io.xShmMap = [](sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
      return Real(f)->pMethods->xShmMap(Real(f), i, sz, ext, p);
    };
    io.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
    io.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    io.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
    io.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return Real(f)->pMethods->xFetch(Real(f), o, n, p);
    };
    io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); };
    return io;
  }();
  return &m;
}

// Becomes SQLite's default file layer in the child.
inline void InstallKillingVfs() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs v = *real;
    v.zName = "kill-at-write";
    v.pAppData = real;
    v.szOsFile = int(sizeof(File)) + real->szOsFile;
    v.pNext = nullptr;
    v.xOpen = [](sqlite3_vfs* self, const char* name, sqlite3_file* f, int flags, int* out) {
      auto* file = reinterpret_cast<File*>(f);
      file->real = reinterpret_cast<sqlite3_file*>(file + 1);
      const int rc = RealVfs(self)->xOpen(RealVfs(self), name, file->real, flags, out);
      file->base.pMethods = file->real->pMethods ? Methods() : nullptr;
      return rc;
    };
    v.xDelete = [](sqlite3_vfs* s, const char* n, int d) { return RealVfs(s)->xDelete(RealVfs(s), n, d); };
    v.xAccess = [](sqlite3_vfs* s, const char* n, int fl, int* r) { return RealVfs(s)->xAccess(RealVfs(s), n, fl, r); };
    v.xFullPathname = [](sqlite3_vfs* s, const char* n, int sz, char* o) {
      return RealVfs(s)->xFullPathname(RealVfs(s), n, sz, o);
    };
    v.xRandomness = [](sqlite3_vfs* s, int n, char* o) { return RealVfs(s)->xRandomness(RealVfs(s), n, o); };
    v.xSleep = [](sqlite3_vfs* s, int us) { return RealVfs(s)->xSleep(RealVfs(s), us); };
    v.xCurrentTime = [](sqlite3_vfs* s, double* t) { return RealVfs(s)->xCurrentTime(RealVfs(s), t); };
    v.xGetLastError = [](sqlite3_vfs* s, int n, char* o) { return RealVfs(s)->xGetLastError(RealVfs(s), n, o); };
    v.xCurrentTimeInt64 = [](sqlite3_vfs* s, sqlite3_int64* t) { return RealVfs(s)->xCurrentTimeInt64(RealVfs(s), t); };
    v.xSetSystemCall = [](sqlite3_vfs* s, const char* n, sqlite3_syscall_ptr p) {
      return RealVfs(s)->xSetSystemCall(RealVfs(s), n, p);
    };
    v.xGetSystemCall = [](sqlite3_vfs* s, const char* n) { return RealVfs(s)->xGetSystemCall(RealVfs(s), n); };
    v.xNextSystemCall = [](sqlite3_vfs* s, const char* n) { return RealVfs(s)->xNextSystemCall(RealVfs(s), n); };
    return v;
  }();
  sqlite3_vfs_register(&vfs, 1);
}

// The files of a folder, put back as they were after each killed run.
class Folder {
 public:
  explicit Folder(std::string dir) : dir_(std::move(dir)) {
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.is_regular_file()) files_[e.path().filename().string()] = Bytes(e.path());
  }
  void Restore() const {
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.is_regular_file() && !files_.count(e.path().filename().string())) std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : files_) {
      std::ofstream f(std::filesystem::path(dir_) / name, std::ios::binary | std::ios::trunc);
      f.write(bytes.data(), std::streamsize(bytes.size()));
    }
  }

 private:
  static std::string Bytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string dir_;
  std::map<std::string, std::string> files_;
};

}  // namespace detail

struct Outcome {
  Snapshot before;            // the save before the change
  Snapshot after;             // after a run that got through it
  std::vector<Snapshot> cut;  // after each kill, in the order of the writes
};

/// Runs `change` once per write it makes, killed before that write, then
/// once through. `dir` holds the save (engine::Prefs's directory).
inline Outcome KillAtEveryWrite(const std::string& dir, const std::function<void()>& change) {
  const std::string file = dir + "/" + engine::SettingsStore::kFileName;
  engine::Prefs::Close();
  Outcome out;
  out.before = ReadSave(file);
  const detail::Folder saved(dir);
  // A change needs a few dozen writes at most; a run that never gets through
  // is a fault of its own.
  for (int n = 1; n <= 400; ++n) {
    const pid_t pid = fork();
    if (pid < 0) {
      ADD_FAILURE() << "fork";
      break;
    }
    if (pid == 0) {
      alarm(20);  // a child that hangs fails the test rather than stalling it
      detail::InstallKillingVfs();
      engine::Prefs::Open(dir);
      detail::Countdown() = n;
      change();
      engine::Prefs::Close();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const Snapshot now = ReadSave(file);
    if (WIFEXITED(status) && WEXITSTATUS(status) == detail::kKilledStatus) {
      out.cut.push_back(now);
      // The next run starts from the same files as this one did.
      saved.Restore();
      continue;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ADD_FAILURE() << "the change's run ended with status " << status;
    out.after = now;
    break;
  }
  engine::Prefs::Open(dir);
  return out;
}

/// The test of Outcome: the change did something, and every kill left the
/// save as it was before or as it is after, never in between.
inline void ExpectAllOrNothing(const Outcome& o) {
  EXPECT_FALSE(o.cut.empty()) << "the change wrote nothing";
  EXPECT_NE(o.before, o.after) << "the change left the save as it was";
  for (size_t i = 0; i < o.cut.size(); ++i) {
    EXPECT_TRUE(o.cut[i] == o.before || o.cut[i] == o.after)
        << "killed before write " << i + 1 << ", the save holds part of the change:\n"
        << Describe(o.cut[i]) << "before:\n"
        << Describe(o.before) << "after:\n"
        << Describe(o.after);
  }
}

}  // namespace kill_test
