// SQLite behind the settings store. The checks at open run before anything
// can write to the file, so a damaged file is moved aside exactly as found.
// Changes the file refuses are held in memory, read back from there, and
// written in one transaction once the file takes writes again.
#include "engine/prefs/SettingsStore.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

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

using Clock = std::chrono::steady_clock;
using Value = std::variant<int, float, std::string>;
// A change the file has not taken yet; no value means the key was deleted.
using Change = std::optional<Value>;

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

}  // namespace

struct SettingsStore::Impl {
  sqlite3* db = nullptr;
  std::string path;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* delAll = nullptr;

  // From Open to Close, whether or not a file backs the store.
  bool open = false;
  // Where a store that fell back to memory keeps trying to open its file;
  // empty when there is nowhere to try.
  std::string retryDir;
  // This run's changes the file has not taken yet. Applying `clearFirst` (a
  // DeleteAll) and then each key's latest change gives the same file as
  // replaying every change in the order it was made.
  bool clearFirst = false;
  std::map<std::string, Change, std::less<>> held;
  // Why the file last refused, for the line logged if the changes never make it.
  std::string lastError;
  Clock::time_point nextTry{};
  std::chrono::milliseconds backoff{0};

  ~Impl() { Close(); }

  bool Holding() const { return clearFirst || !held.empty(); }
  size_t HeldCount() const { return held.size() + (clearFirst ? 1 : 0); }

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
    if (open && Holding() && !Retry(true, kBusyTimeoutMs) && (db || !retryDir.empty()))
      Log::Error("settings store: {} change(s) of this run could not be saved ({})", HeldCount(), lastError);
    Disconnect(false);
    open = false;
    retryDir.clear();
    held.clear();
    clearFirst = false;
    lastError.clear();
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
      if (keepFileAsIs) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_close_v2(db);
      db = nullptr;
    }
    path.clear();
  }

  Outcome Fail(Outcome o, std::string& why, const std::string& what) {
    why = what;
    Disconnect(true);
    return o;
  }

  Outcome FailFromDb(std::string& why, const char* step) {
    const int rc = sqlite3_errcode(db);
    return Fail(IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, why,
                std::string(step) + ": " + sqlite3_errmsg(db));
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

  // Opens `file` and readies the cached statements, waiting up to `waitMs`
  // on each lock it meets.
  Outcome Connect(const std::string& file, int waitMs, std::string& why) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return Fail(IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, why, msg);
    }
    sqlite3_busy_timeout(db, waitMs);

    // Read-only check first: switching a rollback-journal file to WAL would
    // already write to it.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
      sqlite3_finalize(check);
      return FailFromDb(why, "integrity check");
    }
    const int step = sqlite3_step(check);
    std::string verdict;
    if (step == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(check, 0);
      verdict = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(check);
    if (step != SQLITE_ROW) return FailFromDb(why, "integrity check");
    if (verdict != "ok") return Fail(Outcome::Damaged, why, "integrity check: " + OneLine(verdict));

    // A readable database that is not ours is as unusable as a damaged one,
    // and just as much not ours to overwrite.
    switch (Ownership()) {
      case SQLITE_OK: break;
      case SQLITE_MISMATCH: return Fail(Outcome::Damaged, why, "not a settings store");
      default: return FailFromDb(why, "schema");
    }

    if (ExecRetrying("PRAGMA journal_mode=WAL", waitMs) != SQLITE_OK) return FailFromDb(why, "journal mode");
    if (ExecRetrying("PRAGMA synchronous=FULL", waitMs) != SQLITE_OK) return FailFromDb(why, "synchronous mode");
    if (ExecRetrying(kSchema, waitMs) != SQLITE_OK) return FailFromDb(why, "table");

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
        return FailFromDb(why, "statements");
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    path = file;
    return Outcome::Ok;
  }

  // Opens the store file in `dir`, moving a damaged one aside first. On
  // failure `where` names what could not be used and `why` says why.
  bool OpenFile(const std::string& dir, int waitMs, std::string& where, std::string& why) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
      where = dir;
      why = ec ? ec.message() : "not a directory";
      return false;
    }
    where = (fs::path(dir) / kFileName).string();
    Outcome o = Connect(where, waitMs, why);
    if (o == Outcome::Damaged) {
      std::string moved, moveError;
      if (!MoveDamagedAside(where, moved, moveError)) {
        why = "damaged (" + why + ") and could not be moved aside: " + moveError;
        return false;
      }
      Log::Error("settings store: {} was damaged ({}); moved it to {} and started an empty store", where, why, moved);
      o = Connect(where, waitMs, why);
    }
    return o == Outcome::Ok;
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

  // Everything held, in one transaction: the file takes all of it or none.
  bool WriteHeld(int waitMs) {
    sqlite3_busy_timeout(db, waitMs);
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) lastError = sqlite3_errmsg(db);
    if (ok && clearFirst) {
      Using u{delAll};
      ok = Stepped(delAll);
    }
    for (auto it = held.begin(); ok && it != held.end(); ++it) ok = Apply(it->first, it->second);
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      lastError = sqlite3_errmsg(db);
      ok = false;
    }
    if (!ok && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (ok) {
      held.clear();
      clearFirst = false;
      SettingsFileCommitted();
    }
    return ok;
  }

  // Tries to get the file to take what is held, opening it first if the
  // store fell back to memory. Unless `force`d, does nothing while backing
  // off. True when nothing is held back from a file.
  bool Retry(bool force, int waitMs) {
    if (!open) return false;
    if (!force && Clock::now() < nextTry) return db && !Holding();
    if (!db) {
      if (retryDir.empty()) return false;
      std::string where;
      if (!OpenFile(retryDir, waitMs, where, lastError)) {
        Backoff();
        return false;
      }
      if (!Holding()) Log::Info("settings store: opened {} after all", path);
    }
    if (!Holding()) {
      ResetBackoff();
      return true;
    }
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
    if (!Holding() && db) {
      if (Apply(key, change)) return;
      HoldFirst("'" + std::string(key) + "'");
    }
    held.insert_or_assign(std::string(key), std::move(change));
    Retry(false, kRetryWaitMs);
  }

  void ClearAll() {
    if (!open) return;
    if (!Holding() && db) {
      Using u{delAll};
      if (Stepped(delAll)) return;
      HoldFirst("the deletion of all keys");
    }
    held.clear();
    clearFirst = true;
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
    if (auto it = held.find(key); it != held.end()) {
      change = &it->second;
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
    Log::Error("settings store: cannot use the settings directory (no directory was given); "
               "keeping settings in memory for this run");
    return false;
  }
  std::string where, why;
  if (m.OpenFile(dir, kBusyTimeoutMs, where, why)) return true;
  Log::Error("settings store: cannot use {} ({}); keeping settings in memory and trying again later", where, why);
  m.retryDir = dir;
  m.lastError = why;
  m.Backoff();
  return false;
}

void SettingsStore::Close() {
  if (impl_) impl_->Close();
}

bool SettingsStore::persistent() const { return impl_ && impl_->db && !impl_->path.empty(); }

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
  Using u{impl_->get};
  if (!impl_->Find(key, kTypeInt) || sqlite3_column_type(impl_->get, 1) != SQLITE_INTEGER) return def;
  // Another writer (or an older build) may have stored a wider integer; the
  // nearest int keeps a high score high rather than resetting it.
  const sqlite3_int64 v = sqlite3_column_int64(impl_->get, 1);
  return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v);
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  if (!impl_) return def;
  const Change* held = nullptr;
  switch (impl_->Look(key, held)) {
    case Impl::Source::Missing: return def;
    case Impl::Source::Held: return *held && std::holds_alternative<float>(**held) ? std::get<float>(**held) : def;
    case Impl::Source::File: break;
  }
  Using u{impl_->get};
  if (!impl_->Find(key, kTypeFloat)) return def;
  switch (sqlite3_column_type(impl_->get, 1)) {
    case SQLITE_FLOAT: return float(sqlite3_column_double(impl_->get, 1));
    // SQLite stores a bound NaN as NULL.
    case SQLITE_NULL: return std::numeric_limits<float>::quiet_NaN();
    default: return def;
  }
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
  Using u{impl_->get};
  if (!impl_->Find(key, kTypeString) || sqlite3_column_type(impl_->get, 1) != SQLITE_TEXT) return std::string(def);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(impl_->get, 1));
  return std::string(text ? text : "", size_t(sqlite3_column_bytes(impl_->get, 1)));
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

bool SettingsStore::HasKey(std::string_view key) const {
  if (!impl_) return false;
  const Change* held = nullptr;
  switch (impl_->Look(key, held)) {
    case Impl::Source::Missing: return false;
    case Impl::Source::Held: return held->has_value();
    case Impl::Source::File: break;
  }
  Using u{impl_->has};
  BindText(impl_->has, 1, key);
  const int rc = sqlite3_step(impl_->has);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    Log::Error("settings store: could not read '{}': {}", key, sqlite3_errmsg(impl_->db));
  return rc == SQLITE_ROW;
}

void SettingsStore::DeleteKey(std::string_view key) {
  if (impl_) impl_->Set(key, std::nullopt);
}

void SettingsStore::DeleteAll() {
  if (impl_) impl_->ClearAll();
}

bool SettingsStore::Flush() { return impl_ && impl_->Retry(true, kBusyTimeoutMs); }

void SettingsStore::Save() { Flush(); }

size_t SettingsStore::pendingWrites() const { return impl_ ? impl_->HeldCount() : 0; }

}  // namespace engine
