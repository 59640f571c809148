// SQLite behind the analytics event log.
#include "services/EventLog.h"

#include <sqlite3.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/DamagedFile.h"

namespace {

namespace fs = std::filesystem;

// IF NOT EXISTS leaves an existing events table untouched whatever its columns are, which is why
// Connect probes the columns afterwards.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    "id INTEGER PRIMARY KEY, name TEXT NOT NULL, time INTEGER NOT NULL)";

// The low byte of an SQLite result is its primary code, so extended codes match too: 779
// (SQLITE_CORRUPT_INDEX) & 0xff = 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Finalizes a short-lived statement on every return path; finalizing null is a no-op, so a failed
// prepare needs no special case.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

}  // namespace

// Owns the connection and its two prepared statements. They are set together by a successful
// Connect and released together by Close, so a non-null db after Open means insert and trim are
// ready.
struct EventLog::Impl {
  sqlite3* db = nullptr;
  std::string path;
  int maxEvents = kDefaultMaxEvents;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* trim = nullptr;

  ~Impl() { Close(); }

  // May be called repeatedly or on a half-finished Connect, as null statements and a null db are
  // tolerated. Connect can get here while its own check or probe statement is still alive;
  // sqlite3_close_v2 accepts that and frees the connection once the last statement is finalized.
  void Close() {
    sqlite3_finalize(insert);
    sqlite3_finalize(trim);
    insert = trim = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    path.clear();
  }

  std::string Error() const { return db ? sqlite3_errmsg(db) : "no database"; }

  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // SQLITE_OK when the file is a usable event log; the failing code (with
  // `why` set) otherwise. SQLITE_NOTADB stands for "readable but not ours".
  int Connect(const std::string& file, int busyTimeoutMs, std::string& why) {
    int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The message and code are read before Close, which drops the handle they come from. An OK
    // code is turned into SQLITE_ERROR so that a failed step cannot look like success to Open.
    auto fail = [&](const char* step) {
      why = std::string(step) + ": " + Error();
      const int code = db ? sqlite3_errcode(db) : rc;
      Close();
      return code == SQLITE_OK ? SQLITE_ERROR : code;
    };
    if (rc != SQLITE_OK) return fail("open");
    // Set before the check, the first statement to read the file, so that it too waits for another
    // connection's lock.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    {
      Stmt check;
      // Opening does not read the file's content, so a file that is no database shows up here. The
      // check also runs before the journal mode and table statements, which may write. A sound
      // file yields a single row, "ok".
      if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.s, nullptr) != SQLITE_OK) return fail("check");
      if (sqlite3_step(check.s) != SQLITE_ROW) return fail("check");
      const unsigned char* verdict = sqlite3_column_text(check.s, 0);
      if (!verdict || std::string(reinterpret_cast<const char*>(verdict)) != "ok") {
        why = "integrity check failed";
        Close();
        return SQLITE_CORRUPT;
      }
    }
    if (Exec("PRAGMA journal_mode=WAL") != SQLITE_OK) return fail("journal mode");
    if (Exec("PRAGMA synchronous=NORMAL") != SQLITE_OK) return fail("synchronous mode");
    // The WAL is folded back every 1000 pages; this keeps the file it leaves small.
    if (Exec("PRAGMA journal_size_limit=1048576") != SQLITE_OK) return fail("journal size");
    if (Exec(kSchema) != SQLITE_OK) return fail("table");
    {
      // A table of that name with other columns is someone else's.
      Stmt probe;
      // Preparing is enough to resolve the column names; the statement is never stepped.
      if (sqlite3_prepare_v2(db, "SELECT id, name, time FROM events LIMIT 0", -1, &probe.s, nullptr) != SQLITE_OK) {
        why = "not an event log: " + Error();
        Close();
        return SQLITE_NOTADB;
      }
    }
    if (sqlite3_prepare_v3(db, "INSERT INTO events (name, time) VALUES (?1, ?2)", -1, SQLITE_PREPARE_PERSISTENT,
                           &insert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db, "DELETE FROM events WHERE id <= ?1", -1, SQLITE_PREPARE_PERSISTENT, &trim, nullptr) !=
            SQLITE_OK)
      return fail("statements");
    path = file;
    return SQLITE_OK;
  }

  // Neither statement returns rows, so only SQLITE_DONE is success. The reset makes the statement
  // ready for its next use, and clearing the bindings drops the pointer to the caller's text.
  bool Run(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
  }
};

EventLog::EventLog() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
EventLog::~EventLog() = default;

// Closes the current log first, so a failed Open leaves none open. A cap of zero or less becomes
// the default, which keeps the newest row out of reach of the trim.
bool EventLog::Open(const std::string& dir, int maxEvents, int busyTimeoutMs, std::string* why) {
  std::string problem;
  impl_->Close();
  impl_->maxEvents = maxEvents > 0 ? maxEvents : kDefaultMaxEvents;
  std::error_code ec;
  if (dir.empty()) {
    problem = "no data folder";
  } else if (fs::create_directories(dir, ec); ec || !fs::is_directory(dir, ec)) {
    problem = dir + ": " + (ec ? ec.message() : "not a folder");
  } else {
    const std::string file = (fs::path(dir) / kFileName).string();
    int rc = impl_->Connect(file, busyTimeoutMs, problem);
    // Only damage or a foreign database leads to the move. A busy file or a failed open is
    // reported and left in place.
    if (rc != SQLITE_OK && (IsDamage(rc) || rc == SQLITE_NOTADB)) {
      const std::string first = problem;
      std::string moved, moveError;
      if (engine::MoveDamagedAside(file, moved, moveError)) {
        // As the settings store does: whoever finds a .damaged- file beside
        // the log can tell from the game's log when and why it was put there.
        engine::Log::Error("analytics: {} was damaged ({}); moved it to {} and started an empty event log", file, first,
                           moved);
        // One retry on the now free name; if it fails as well, its own problem is the one
        // reported.
        rc = impl_->Connect(file, busyTimeoutMs, problem);
      } else {
        problem = first + "; could not move the damaged file aside: " + moveError;
      }
    }
    if (rc == SQLITE_OK) return true;
    problem = file + ": " + problem;
  }
  if (why) *why = problem;
  return false;
}

void EventLog::Close() { impl_->Close(); }

bool EventLog::IsOpen() const { return impl_->db != nullptr; }

const std::string& EventLog::path() const { return impl_->path; }

EventLog::Result EventLog::Append(const std::vector<AnalyticsEvent>& events, std::string* why) {
  Impl& m = *impl_;
  // Has to run before any ROLLBACK, since it reads the connection's latest error and the next
  // statement replaces it.
  auto fail = [&](Result r, const char* step) {
    if (why) *why = std::string(step) + ": " + m.Error();
    return r;
  };
  if (!m.db) return fail(Result::Failed, "append");
  if (events.empty()) return Result::Ok;
  // IMMEDIATE takes the write lock up front, so a busy file is found before
  // any row is written and the batch stays whole for the next try.
  if (const int rc = m.Exec("BEGIN IMMEDIATE"); rc != SQLITE_OK)
    return fail(IsBusy(rc) ? Result::Busy : Result::Failed, "begin");
  for (const AnalyticsEvent& e : events) {
    // SQLITE_STATIC makes SQLite use the string without copying; events outlives the step, and Run
    // clears the binding afterwards.
    sqlite3_bind_text(m.insert, 1, e.name.data() ? e.name.data() : "", int(e.name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(m.insert, 2, e.timeMs);
    if (!m.Run(m.insert)) {
      const Result r = fail(IsBusy(sqlite3_errcode(m.db)) ? Result::Busy : Result::Failed, "insert");
      m.Exec("ROLLBACK");
      return r;
    }
  }
  // Rows are numbered in order and only the oldest are ever removed, so the
  // cap is a range on the key: cheap however long the log is.
  sqlite3_bind_int64(m.trim, 1, sqlite3_last_insert_rowid(m.db) - m.maxEvents);
  // With a last id of 10005 and a cap of 10000, ids up to 5 go. With a last id of 3 the bound is
  // -9997 and nothing matches.
  if (!m.Run(m.trim)) {
    const Result r = fail(Result::Failed, "trim");
    m.Exec("ROLLBACK");
    return r;
  }
  // A busy COMMIT leaves the transaction open, so without the rollback the next BEGIN would fail.
  if (const int rc = m.Exec("COMMIT"); rc != SQLITE_OK) {
    const Result r = fail(IsBusy(rc) ? Result::Busy : Result::Failed, "commit");
    m.Exec("ROLLBACK");
    return r;
  }
  return Result::Ok;
}

std::vector<EventLog::Row> EventLog::ReadAll() const {
  std::vector<Row> rows;
  if (!impl_->db) return rows;
  Stmt q;
  if (sqlite3_prepare_v2(impl_->db, "SELECT id, name, time FROM events ORDER BY id", -1, &q.s, nullptr) != SQLITE_OK)
    return rows;
  while (sqlite3_step(q.s) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 1));
    // The byte count is passed along so that a name containing a zero byte comes back whole.
    rows.push_back({sqlite3_column_int64(q.s, 0), std::string(text ? text : "", size_t(sqlite3_column_bytes(q.s, 1))),
                    sqlite3_column_int64(q.s, 2)});
  }
  return rows;
}

// Returns 0 for a closed log or a failed query as well as for an empty table.
int64_t EventLog::Count() const {
  if (!impl_->db) return 0;
  Stmt q;
  if (sqlite3_prepare_v2(impl_->db, "SELECT count(*) FROM events", -1, &q.s, nullptr) != SQLITE_OK ||
      sqlite3_step(q.s) != SQLITE_ROW)
    return 0;
  return sqlite3_column_int64(q.s, 0);
}
