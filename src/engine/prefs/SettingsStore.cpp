// SQLite behind the settings store. The checks at open run before anything
// can write to the file, so a damaged file is moved aside exactly as found.
// Changes the file refuses are held in memory, read back from there, and
// written in one transaction once the file takes writes again.
#include "engine/prefs/SettingsStore.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/DamagedFile.h"
#include "engine/prefs/FileCommit.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Long enough to wait out another process's commit or checkpoint, short
// enough that a stuck lock costs one hitch rather than a hang.
constexpr int kBusyTimeoutMs = 2000;

// A store already holding changes in memory calls the file stuck (a disk
// that is full, a lock another process keeps), not briefly busy: waiting the
// full timeout on every write would stall each frame that writes, so retries
// wait a frame's worth at most and come ever further apart. Close and Flush
// still wait the full timeout: they are the last chance before quitting.
constexpr int kRetryWaitMs = 15;
constexpr std::chrono::milliseconds kFirstBackoff{250};
constexpr std::chrono::milliseconds kMaxBackoff{8000};

constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeString = "string";

// `value` has no declared type, so each value keeps its own storage class:
// ints as INTEGER, floats as REAL (a double holds every float exactly),
// strings as TEXT.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

enum class Outcome { Ok, Damaged, Failed };
// How the file was opened: for writing, only for reading, or not at all.
enum class Access { None, ReadOnly, ReadWrite };

using Clock = std::chrono::steady_clock;
using Value = std::variant<int, float, std::string>;
// A change the file has not taken yet; no value means the key was deleted.
using Change = std::optional<Value>;

struct Addition {
  int delta, lo, hi;
};

int AddHeld(int v, const Addition& a) { return int(std::clamp<int64_t>(int64_t(v) + a.delta, a.lo, a.hi)); }

// A change held in memory. One made while the file could not be read is
// `blind`: the run had not seen the saved value it replaces, so it goes to
// the file only where the file holds no value for its key; the additions it
// carries are what the run really earned, and go onto the saved value.
struct Held {
  Change change;
  bool blind = false;
  std::vector<Addition> additions;
};

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// An empty string_view may carry a null pointer, which SQLite would bind as
// NULL instead of as an empty key.
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text(s, index, text.data() ? text.data() : "", int(text.size()), SQLITE_STATIC);
}

// Leaves a cached statement ready for its next use however the call ends.
struct Using {
  sqlite3_stmt* s;
  ~Using() {
    if (!s) return;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

// quick_check reports one problem per line; the log keeps one line per event.
std::string OneLine(std::string text) {
  constexpr size_t kMax = 160;
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

// SQLite calls a file it cannot make its lock companion for "disk I/O
// error" or "unable to open database file"; the folder itself says why.
std::string FolderCause(const std::string& file) {
  const std::string dir = fs::path(file).parent_path().string();
  struct statvfs st {};
  if (statvfs(dir.c_str(), &st) == 0) {
    if (st.f_flag & ST_RDONLY) return "the folder is on a read-only file system";
    if (st.f_bavail == 0 || st.f_favail == 0) return "the disk is full";
  }
  if (access(dir.c_str(), W_OK) != 0) return std::string("the folder cannot be written to: ") + std::strerror(errno);
  return {};
}

// `file` as an SQLite URI path ('?', '#' and '%' would end or escape it).
std::string UriPath(const std::string& file) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : file) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

std::optional<int64_t> IntFromText(std::string_view t) {
  t = Trimmed(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<double> RealFromText(std::string_view t) {
  const std::string s(Trimmed(t));
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

int NearestInt(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

const char* StorageName(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real number";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "a blob";
    default: return "NULL";
  }
}

}  // namespace

struct SettingsStore::Impl {
  sqlite3* db = nullptr;
  std::string path;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* delAll = nullptr;
  // The file is open for reading only: changes are held, never tried on it.
  bool readOnly = false;

  // From Open to Close, whether or not a file backs the store.
  bool open = false;
  // Where a store that fell back to memory (or to reading only) keeps trying
  // to open its file; empty when there is nowhere to try.
  std::string retryDir;
  // A save file was there when the store last failed to read it.
  bool unreadSave = false;
  // This run's changes the file has not taken yet. Applying `clearFirst` (a
  // DeleteAll) and then each key's latest change gives the same file as
  // replaying every change in the order it was made.
  bool clearFirst = false;
  std::map<std::string, Held, std::less<>> held;
  // The open group's writes, not yet given to the file or to `held`.
  int groupDepth = 0;
  bool groupClear = false;
  std::map<std::string, Change, std::less<>> group;
  // Why the file last refused, for the line logged if the changes never make it.
  std::string lastError;
  Clock::time_point nextTry{};
  std::chrono::milliseconds backoff{0};
  // Keys whose stored value could not be read, each reported once a run.
  std::set<std::string, std::less<>> reported;

  ~Impl() { Close(); }

  bool Holding() const { return clearFirst || !held.empty(); }
  size_t HeldCount() const { return held.size() + (clearFirst ? 1 : 0) + group.size() + (groupClear ? 1 : 0); }
  bool Writable() const { return db && !readOnly; }

  void Backoff() {
    backoff = backoff.count() == 0 ? kFirstBackoff : std::min(backoff * 2, kMaxBackoff);
    nextTry = Clock::now() + backoff;
  }
  void ResetBackoff() {
    backoff = std::chrono::milliseconds{0};
    nextTry = {};
  }

  // Saves what it can, then forgets the file and everything held.
  void Close() {
    GroupToHeld();
    groupDepth = 0;
    if (open && Holding() && !Retry(true, kBusyTimeoutMs) && (db || !retryDir.empty()))
      Log::Error("settings store: {} change(s) of this run could not be saved ({})", HeldCount(), lastError);
    Disconnect(false);
    open = false;
    retryDir.clear();
    unreadSave = false;
    held.clear();
    clearFirst = false;
    lastError.clear();
    reported.clear();
    ResetBackoff();
  }

  // `keepFileAsIs` skips the closing checkpoint, which would fold the WAL
  // into a file we are about to move aside or could not use.
  void Disconnect(bool keepFileAsIs) {
    for (sqlite3_stmt** s : {&get, &put, &has, &del, &delAll}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) {
      if (keepFileAsIs || readOnly) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_close_v2(db);
      db = nullptr;
    }
    readOnly = false;
    path.clear();
  }

  Outcome Fail(Outcome o, std::string& why, const std::string& what) {
    why = what;
    Disconnect(true);
    return o;
  }

  Outcome FailFromDb(std::string& why, const char* step, const std::string& file) {
    const int rc = sqlite3_errcode(db);
    if (IsDamage(rc)) return Fail(Outcome::Damaged, why, std::string(step) + ": " + sqlite3_errmsg(db));
    // Only a connection meant for writing is refused for the folder's sake.
    std::string cause = file.empty() ? std::string() : FolderCause(file);
    if (cause.empty()) {
      cause = sqlite3_errmsg(db);
      if (const int err = sqlite3_system_errno(db)) cause += std::string(": ") + std::strerror(err);
    }
    return Fail(Outcome::Failed, why, cause);
  }

  // SQLITE_OK for an empty database or one with our table, SQLITE_MISMATCH
  // for any other, else the error that stopped the look. The schema is read
  // in one statement, so one snapshot: another process creating the table
  // between two separate looks would make a new store look foreign.
  int Ownership() {
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*), count(CASE WHEN type = 'table' AND name = 'settings' THEN 1 END) "
                           "FROM sqlite_schema",
                           -1, &probe, nullptr) != SQLITE_OK ||
        sqlite3_step(probe) != SQLITE_ROW) {
      sqlite3_finalize(probe);
      return sqlite3_errcode(db);
    }
    const int objects = sqlite3_column_int(probe, 0);
    const bool ours = sqlite3_column_int(probe, 1) > 0;
    sqlite3_finalize(probe);
    if (objects == 0) return SQLITE_OK;
    if (!ours) return SQLITE_MISMATCH;
    // Once made, the table is never dropped, so its columns can be checked
    // on their own.
    probe = nullptr;
    const int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc == SQLITE_OK) return SQLITE_OK;
    return (rc & 0xff) == SQLITE_ERROR ? SQLITE_MISMATCH : rc;
  }

  // SQLite gives up at once, without the busy handler, where waiting could
  // deadlock (two processes switching a new file to WAL together, say). Try
  // again for as long as the wait allows before calling it a failure, so a
  // second process opening the store never falls back to memory.
  int ExecRetrying(const char* sql, int waitMs) {
    int rc = SQLITE_OK;
    for (int waited = 0;; waited += 5) {
      rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
      const int primary = rc & 0xff;
      if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || waited >= waitMs) return rc;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // The checks every connection passes before it is used: SQLite's own
  // (read-only: switching a rollback-journal file to WAL would already write
  // to it), then that the database is ours.
  Outcome Check(std::string& why, const std::string& file) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
      sqlite3_finalize(check);
      return FailFromDb(why, "integrity check", file);
    }
    const int step = sqlite3_step(check);
    std::string verdict;
    if (step == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(check, 0);
      verdict = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(check);
    if (step != SQLITE_ROW) return FailFromDb(why, "integrity check", file);
    if (verdict != "ok") return Fail(Outcome::Damaged, why, "integrity check: " + OneLine(verdict));

    // A readable database that is not ours is as unusable as a damaged one,
    // and just as much not ours to overwrite.
    switch (Ownership()) {
      case SQLITE_OK: return Outcome::Ok;
      case SQLITE_MISMATCH: return Fail(Outcome::Damaged, why, "not a settings store");
      default: return FailFromDb(why, "schema", file);
    }
  }

  // Opens `file` for writing and readies the cached statements, waiting up
  // to `waitMs` on each lock it meets.
  Outcome Connect(const std::string& file, int waitMs, std::string& why) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return Fail(IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, why, msg);
    }
    sqlite3_busy_timeout(db, waitMs);
    if (const Outcome o = Check(why, file); o != Outcome::Ok) return o;

    if (ExecRetrying("PRAGMA journal_mode=WAL", waitMs) != SQLITE_OK) return FailFromDb(why, "journal mode", file);
    if (ExecRetrying("PRAGMA synchronous=FULL", waitMs) != SQLITE_OK) return FailFromDb(why, "synchronous mode", file);
    if (ExecRetrying(kSchema, waitMs) != SQLITE_OK) return FailFromDb(why, "table", file);

    const struct {
      sqlite3_stmt** slot;
      const char* sql;
    } statements[] = {
        {&get, "SELECT type, value FROM settings WHERE key = ?1"},
        {&put,
         "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&has, "SELECT 1 FROM settings WHERE key = ?1"},
        {&del, "DELETE FROM settings WHERE key = ?1"},
        {&delAll, "DELETE FROM settings"},
    };
    for (const auto& st : statements) {
      if (sqlite3_prepare_v3(db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.slot, nullptr) != SQLITE_OK)
        return FailFromDb(why, "statements", file);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    path = file;
    return Outcome::Ok;
  }

  // Opens `file` for reading only, for a folder that cannot take the WAL's
  // companion files. With no unmerged log beside it the file alone holds
  // every committed change, and SQLite can read it as immutable, making
  // nothing; a log with changes in it can only be read through SQLite's own
  // shared index, so that needs the companions to be there already.
  Outcome ConnectReadOnly(const std::string& file, std::string& why) {
    std::error_code ec;
    const auto walSize = fs::file_size(file + "-wal", ec);
    const bool logHoldsChanges = !ec && walSize > 0;
    const std::string uri = logHoldsChanges ? UriPath(file) : UriPath(file) + "?immutable=1";
    const int rc =
        sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return Fail(IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, why, msg);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (const Outcome o = Check(why, ""); o != Outcome::Ok) return o;
    // An empty file has no table yet: every key then reads as missing.
    const struct {
      sqlite3_stmt** slot;
      const char* sql;
    } statements[] = {
        {&get, "SELECT type, value FROM settings WHERE key = ?1"},
        {&has, "SELECT 1 FROM settings WHERE key = ?1"},
    };
    for (const auto& st : statements) {
      if (sqlite3_prepare_v3(db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.slot, nullptr) != SQLITE_OK) {
        sqlite3_finalize(*st.slot);
        *st.slot = nullptr;
      }
    }
    readOnly = true;
    path = file;
    return Outcome::Ok;
  }

  // Opens the store file in `dir`, moving a damaged one aside first, and
  // falls back to reading it when it cannot be written. On failure `where`
  // names what could not be used and `why` says why.
  Access OpenFile(const std::string& dir, int waitMs, std::string& where, std::string& why) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
      where = dir;
      why = ec ? ec.message() : "not a directory";
      unreadSave = false;
      return Access::None;
    }
    where = (fs::path(dir) / kFileName).string();
    Outcome o = Connect(where, waitMs, why);
    if (o == Outcome::Damaged) {
      std::string moved, moveError;
      if (!MoveDamagedAside(where, moved, moveError)) {
        why = "damaged (" + why + ") and could not be moved aside: " + moveError;
        unreadSave = true;
        return Access::None;
      }
      Log::Error("settings store: {} was damaged ({}); moved it to {} and started an empty store", where, why, moved);
      o = Connect(where, waitMs, why);
    }
    if (o == Outcome::Ok) return Access::ReadWrite;
    unreadSave = fs::is_regular_file(where, ec);
    if (!unreadSave) return Access::None;
    // Reading the file alone is sound only while no other process writes to
    // it: so only where the folder is why it cannot be written, never past
    // another process's lock. A damaged file that cannot be moved aside yet
    // is left for a later try that can; only a sound one is read.
    if (FolderCause(where).empty()) return Access::None;
    std::string readWhy;
    if (ConnectReadOnly(where, readWhy) == Outcome::Ok) {
      unreadSave = false;
      return Access::ReadOnly;
    }
    why += "; it cannot be read either: " + readWhy;
    return Access::None;
  }

  // Binds and runs one change as its own statement; SQLite commits it
  // (synchronous=FULL) before step returns when no transaction is open.
  bool Apply(std::string_view key, const Change& change) {
    sqlite3_stmt* s = change ? put : del;
    Using u{s};
    BindText(s, 1, key);
    if (change) {
      if (const int* i = std::get_if<int>(&*change)) {
        sqlite3_bind_text(s, 2, kTypeInt, -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 3, *i);
      } else if (const float* f = std::get_if<float>(&*change)) {
        sqlite3_bind_text(s, 2, kTypeFloat, -1, SQLITE_STATIC);
        sqlite3_bind_double(s, 3, double(*f));
      } else {
        sqlite3_bind_text(s, 2, kTypeString, -1, SQLITE_STATIC);
        BindText(s, 3, std::get<std::string>(*change));
      }
    }
    return Stepped(s);
  }

  bool Stepped(sqlite3_stmt* s) {
    if (sqlite3_step(s) == SQLITE_DONE) {
      // Outside a transaction the step was the commit.
      if (sqlite3_get_autocommit(db)) SettingsFileCommitted();
      return true;
    }
    lastError = sqlite3_errmsg(db);
    return false;
  }

  // Runs `clear` (a DeleteAll) and then `changes` in one transaction: the
  // file takes all of them or none.
  template <class Changes, class ChangeOf>
  bool WriteTogether(bool clear, const Changes& changes, ChangeOf changeOf, int waitMs) {
    sqlite3_busy_timeout(db, waitMs);
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) lastError = sqlite3_errmsg(db);
    if (ok && clear) {
      Using u{delAll};
      ok = Stepped(delAll);
    }
    for (auto it = changes.begin(); ok && it != changes.end(); ++it) ok = Apply(it->first, changeOf(it->second));
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      lastError = sqlite3_errmsg(db);
      ok = false;
    }
    if (!ok && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (ok) SettingsFileCommitted();
    return ok;
  }

  bool WriteHeld(int waitMs) {
    if (!WriteTogether(
            clearFirst, held, [](const Held& h) -> const Change& { return h.change; }, waitMs))
      return false;
    held.clear();
    clearFirst = false;
    return true;
  }

  // The file has just been read for the first time this run: changes made
  // before it could be read become ordinary ones, measured against what it
  // holds. A key the file has no value for takes the run's value; a saved
  // value stays, with the run's additions on top.
  void Rebase() {
    size_t kept = 0, dropped = 0;
    for (auto it = held.begin(); it != held.end();) {
      Held& h = it->second;
      if (!h.blind) {
        ++it;
        continue;
      }
      h.blind = false;
      if (!FileHas(it->first)) {
        h.additions.clear();
        ++kept;
        ++it;
      } else if (h.additions.empty()) {
        ++dropped;
        it = held.erase(it);
      } else {
        int v = FileInt(it->first, 0);
        for (const Addition& a : h.additions) v = AddHeld(v, a);
        h.change = Value(v);
        h.additions.clear();
        ++kept;
        ++it;
      }
    }
    if (kept + dropped > 0)
      Log::Info(
          "settings store: read {} at last; {} change(s) of this run go onto the saved values, "
          "{} made without them are left out",
          path, kept, dropped);
  }

  // Tries to get the file to take what is held, opening it first if the
  // store fell back to memory or to reading only. Unless `force`d, does
  // nothing while backing off. True when nothing is held back from a file.
  bool Retry(bool force, int waitMs) {
    if (!open) return false;
    if (!force && Clock::now() < nextTry) return Writable() && !Holding();
    if (!Writable()) {
      if (retryDir.empty()) return false;
      const bool wasReading = db != nullptr;
      Disconnect(true);
      std::string where;
      const Access got = OpenFile(retryDir, waitMs, where, lastError);
      if (got == Access::None) {
        Backoff();
        return false;
      }
      if (!wasReading) Rebase();
      if (got == Access::ReadOnly) {
        Backoff();
        return false;
      }
      if (!Holding()) Log::Info("settings store: opened {} after all", path);
    }
    if (!Holding()) {
      ResetBackoff();
      return true;
    }
    // A group's first writes may be held already; the file takes them with
    // the rest of the group when it ends.
    if (groupDepth > 0) return false;
    const size_t n = HeldCount();
    if (!WriteHeld(waitMs)) {
      Backoff();
      return false;
    }
    Log::Info("settings store: saved the {} change(s) kept in memory to {}", n, path);
    ResetBackoff();
    return true;
  }

  void Set(std::string_view key, Change change) {
    if (!open) return;
    if (!db) {
      Held& h = held[std::string(key)];
      h.blind = true;
      // A deletion made without the saved value takes the run's earnings with it.
      if (!change) h.additions.clear();
      h.change = std::move(change);
      Retry(false, kRetryWaitMs);
      return;
    }
    if (groupDepth > 0) {
      group.insert_or_assign(std::string(key), std::move(change));
      return;
    }
    if (!Holding() && Writable()) {
      if (Apply(key, change)) return;
      HoldFirst("'" + std::string(key) + "'");
    }
    held.insert_or_assign(std::string(key), Held{std::move(change), false, {}});
    Retry(false, kRetryWaitMs);
  }

  void ClearAll() {
    if (!open) return;
    if (!db) {
      // The saved values are unknown, so they are not this run's to delete.
      held.clear();
      return;
    }
    if (groupDepth > 0) {
      group.clear();
      groupClear = true;
      return;
    }
    if (!Holding() && Writable()) {
      Using u{delAll};
      if (Stepped(delAll)) return;
      HoldFirst("the deletion of all keys");
    }
    held.clear();
    clearFirst = true;
    Retry(false, kRetryWaitMs);
  }

  // The group's writes join what is held, which reaches the file whole.
  void GroupToHeld() {
    if (groupClear) {
      held.clear();
      clearFirst = true;
    }
    for (auto& [key, change] : group) held.insert_or_assign(key, Held{std::move(change), false, {}});
    group.clear();
    groupClear = false;
  }

  void EndGroup() {
    if (groupDepth == 0 || --groupDepth > 0) return;
    if (group.empty() && !groupClear) {
      Retry(false, kRetryWaitMs);
      return;
    }
    if (!Holding() && Writable()) {
      if (WriteTogether(
              groupClear, group, [](const Change& c) -> const Change& { return c; }, kBusyTimeoutMs)) {
        group.clear();
        groupClear = false;
        return;
      }
      HoldFirst("a group of " + std::to_string(group.size() + (groupClear ? 1 : 0)) + " change(s)");
    }
    GroupToHeld();
    Retry(false, kRetryWaitMs);
  }

  // The file refused a change while nothing was held: say so once, and let
  // the next tries wait for the back-off.
  void HoldFirst(const std::string& what) {
    Log::Error("settings store: could not write {} to {} ({}); keeping this run's changes in memory and trying again",
               what, path, lastError);
    Backoff();
  }

  enum class Source { Held, Missing, File };

  // Where the value of `key` is now; `change` is set for Source::Held. A
  // store that fell back to memory tries its file again first, so saved
  // values show as soon as the file can be opened.
  Source Look(std::string_view key, const Change*& change) {
    if (!db && !retryDir.empty()) Retry(false, kRetryWaitMs);
    if (auto it = group.find(key); it != group.end()) {
      change = &it->second;
      return Source::Held;
    }
    if (groupClear) return Source::Missing;
    if (auto it = held.find(key); it != held.end()) {
      change = &it->second.change;
      return Source::Held;
    }
    return clearFirst || !get ? Source::Missing : Source::File;
  }

  // Steps the lookup for `key`; true with the row current when its type
  // matches `type`.
  bool Find(std::string_view key, const char* type) const {
    BindText(get, 1, key);
    const int rc = sqlite3_step(get);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(get, 0);
      return t && std::strcmp(reinterpret_cast<const char*>(t), type) == 0;
    }
    if (rc != SQLITE_DONE) Log::Error("settings store: could not read '{}': {}", key, sqlite3_errmsg(db));
    return false;
  }

  // A value of the key's own type that cannot be read as that type (a hand
  // edit, another writer) reads as the default, said once a run per key.
  void Unreadable(std::string_view key, const char* type, int storage) {
    if (reported.count(key)) return;
    reported.emplace(key);
    std::string shown;
    if (storage == SQLITE_TEXT || storage == SQLITE_FLOAT)
      shown = " '" + OneLine(reinterpret_cast<const char*>(sqlite3_column_text(get, 1))) + "'";
    Log::Error("settings store: '{}' holds {}{}, which does not read as {}; reading the default instead", key,
               StorageName(storage), shown, type);
  }

  // The int under `key` in the file itself, past anything held.
  int FileInt(std::string_view key, int def) {
    if (!get) return def;
    Using u{get};
    if (!Find(key, kTypeInt)) return def;
    const int storage = sqlite3_column_type(get, 1);
    switch (storage) {
      // Another writer (or an older build) may have stored a wider integer;
      // the nearest int keeps a high score high rather than resetting it.
      case SQLITE_INTEGER: return NearestInt(sqlite3_column_int64(get, 1));
      case SQLITE_TEXT:
        if (auto v = IntFromText(reinterpret_cast<const char*>(sqlite3_column_text(get, 1)))) return NearestInt(*v);
        break;
      case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(get, 1);
        if (std::isfinite(d) && d == std::trunc(d)) return d <= INT_MIN ? INT_MIN : d >= INT_MAX ? INT_MAX : int(d);
        break;
      }
      default: break;
    }
    Unreadable(key, "an int", storage);
    return def;
  }

  bool FileHas(std::string_view key) {
    if (!has) return false;
    Using u{has};
    BindText(has, 1, key);
    const int rc = sqlite3_step(has);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      Log::Error("settings store: could not read '{}': {}", key, sqlite3_errmsg(db));
    return rc == SQLITE_ROW;
  }
};

SettingsStore::SettingsStore() : impl_(std::make_unique<Impl>()) {}
SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

bool SettingsStore::Open(const std::string& dir) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  m.Close();
  m.open = true;
  if (dir.empty()) {
    Log::Error(
        "settings store: cannot use the settings directory (no directory was given); "
        "keeping settings in memory for this run");
    return false;
  }
  std::string where, why;
  switch (m.OpenFile(dir, kBusyTimeoutMs, where, why)) {
    case Access::ReadWrite: return true;
    case Access::ReadOnly:
      Log::Error(
          "settings store: cannot write to {} ({}); reading the saved values from it, keeping this run's "
          "changes in memory and trying again later",
          where, why);
      break;
    case Access::None:
      if (m.unreadSave)
        Log::Error(
            "settings store: cannot read {} ({}); leaving it as it is, keeping this run's changes in memory "
            "and trying again later",
            where, why);
      else
        Log::Error("settings store: cannot use {} ({}); keeping settings in memory and trying again later", where, why);
      break;
  }
  m.retryDir = dir;
  m.lastError = why;
  m.Backoff();
  return false;
}

void SettingsStore::Close() {
  if (impl_) impl_->Close();
}

bool SettingsStore::persistent() const { return impl_ && impl_->Writable() && !impl_->path.empty(); }

bool SettingsStore::unread() const { return impl_ && impl_->open && !impl_->db && impl_->unreadSave; }

bool SettingsStore::saving() const { return persistent() && impl_->HeldCount() == 0; }

const std::string& SettingsStore::problem() const {
  static const std::string none;
  return impl_ && !saving() ? impl_->lastError : none;
}

const std::string& SettingsStore::path() const {
  static const std::string none;
  return impl_ ? impl_->path : none;
}

int SettingsStore::GetInt(std::string_view key, int def) const {
  if (!impl_) return def;
  const Change* held = nullptr;
  switch (impl_->Look(key, held)) {
    case Impl::Source::Missing: return def;
    case Impl::Source::Held: return *held && std::holds_alternative<int>(**held) ? std::get<int>(**held) : def;
    case Impl::Source::File: break;
  }
  return impl_->FileInt(key, def);
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  if (!impl_) return def;
  const Change* held = nullptr;
  switch (impl_->Look(key, held)) {
    case Impl::Source::Missing: return def;
    case Impl::Source::Held: return *held && std::holds_alternative<float>(**held) ? std::get<float>(**held) : def;
    case Impl::Source::File: break;
  }
  sqlite3_stmt* get = impl_->get;
  Using u{get};
  if (!impl_->Find(key, kTypeFloat)) return def;
  const int storage = sqlite3_column_type(get, 1);
  switch (storage) {
    case SQLITE_FLOAT:
    case SQLITE_INTEGER: return float(sqlite3_column_double(get, 1));
    // SQLite stores a bound NaN as NULL.
    case SQLITE_NULL: return std::numeric_limits<float>::quiet_NaN();
    case SQLITE_TEXT:
      if (auto v = RealFromText(reinterpret_cast<const char*>(sqlite3_column_text(get, 1)))) return float(*v);
      break;
    default: break;
  }
  impl_->Unreadable(key, "a float", storage);
  return def;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
  if (!impl_) return std::string(def);
  const Change* held = nullptr;
  switch (impl_->Look(key, held)) {
    case Impl::Source::Missing: return std::string(def);
    case Impl::Source::Held:
      return *held && std::holds_alternative<std::string>(**held) ? std::get<std::string>(**held) : std::string(def);
    case Impl::Source::File: break;
  }
  sqlite3_stmt* get = impl_->get;
  Using u{get};
  if (!impl_->Find(key, kTypeString)) return std::string(def);
  const int storage = sqlite3_column_type(get, 1);
  if (storage == SQLITE_NULL || storage == SQLITE_BLOB) {
    impl_->Unreadable(key, "a string", storage);
    return std::string(def);
  }
  // A number where text belongs reads as the number written out.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get, 1));
  return std::string(text ? text : "", size_t(sqlite3_column_bytes(get, 1)));
}

void SettingsStore::SetInt(std::string_view key, int value) {
  if (impl_) impl_->Set(key, Value(value));
}

void SettingsStore::SetFloat(std::string_view key, float value) {
  if (impl_) impl_->Set(key, Value(value));
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  if (impl_) impl_->Set(key, Value(std::string(value)));
}

int SettingsStore::AddInt(std::string_view key, int delta, int lo, int hi) {
  const Addition a{delta, lo, hi};
  const int next = AddHeld(GetInt(key, 0), a);
  if (!impl_ || !impl_->open) return next;
  if (!impl_->db) {
    Held& h = impl_->held[std::string(key)];
    h.blind = true;
    h.change = Value(next);
    h.additions.push_back(a);
    return next;
  }
  impl_->Set(key, Value(next));
  return next;
}

bool SettingsStore::HasKey(std::string_view key) const {
  if (!impl_) return false;
  const Change* held = nullptr;
  switch (impl_->Look(key, held)) {
    case Impl::Source::Missing: return false;
    case Impl::Source::Held: return held->has_value();
    case Impl::Source::File: break;
  }
  return impl_->FileHas(key);
}

void SettingsStore::DeleteKey(std::string_view key) {
  if (impl_) impl_->Set(key, std::nullopt);
}

void SettingsStore::DeleteAll() {
  if (impl_) impl_->ClearAll();
}

bool SettingsStore::Flush() { return impl_ && impl_->groupDepth == 0 && impl_->Retry(true, kBusyTimeoutMs); }

bool SettingsStore::Poll() {
  if (!impl_ || !impl_->open || impl_->groupDepth > 0) return saving();
  if (!saving()) impl_->Retry(false, kRetryWaitMs);
  return saving();
}

void SettingsStore::Save() { Flush(); }

size_t SettingsStore::pendingWrites() const { return impl_ ? impl_->HeldCount() : 0; }

void SettingsStore::BeginGroup() {
  if (impl_) ++impl_->groupDepth;
}

void SettingsStore::EndGroup() {
  if (impl_) impl_->EndGroup();
}

}  // namespace engine
