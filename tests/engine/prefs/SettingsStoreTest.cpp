// The settings store on real files: values and types across reopen,
// defaults, deletion, damaged files, the in-memory fallback and a second
// process writing at the same time.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <variant>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"

using namespace engine;
using namespace prefs_test;

namespace {

using Value = std::variant<int, float, std::string>;

struct Entry {
  std::string key;
  Value value;
  const char* why;
};

std::vector<Entry> RoundTripTable() {
  const float inf = std::numeric_limits<float>::infinity();
  return {
      {"CURRENT_LEVEL", 7, "plain int"},
      {"int.zero", 0, "zero is a value, not a missing key"},
      {"int.max", INT_MAX, "top of the range"},
      {"int.min", INT_MIN, "bottom of the range"},
      {"VOLUMEXFECT", 0.5f, "plain float"},
      {"float.tenth", 0.1f, "not exact in decimal: must come back bit for bit"},
      {"float.third", 1.0f / 3.0f, "every mantissa bit set"},
      {"float.negzero", -0.0f, "the sign of zero survives"},
      {"float.denorm", std::numeric_limits<float>::denorm_min(), "smallest subnormal"},
      {"float.max", FLT_MAX, "largest finite"},
      {"float.lowest", -FLT_MAX, "most negative finite"},
      {"float.inf", inf, "infinity"},
      {"float.ninf", -inf, "negative infinity"},
      {"float.nan", std::numeric_limits<float>::quiet_NaN(), "SQLite stores NaN as NULL"},
      {"NAME_PLAYER", std::string("Player"), "plain string"},
      {"str.empty", std::string(), "an empty string is still a value"},
      {"str.utf8", std::string("Jörg \xE2\x9C\x93 \xF0\x9F\x8F\x81"), "UTF-8 kept as bytes"},
      {"str.nul", std::string("a\0b", 3), "an embedded NUL does not cut the value"},
      {"str.long", std::string(70000, 'z'), "spans several pages"},
      {"it's'; DROP TABLE settings; --", std::string("'); DELETE FROM settings; --"),
       "quotes in keys and values are data"},
      {"", 11, "the empty key is a key"},
      {std::string("k\0x", 3), 12, "an embedded NUL in a key makes a different key"},
      {"k", 13, "...than this one"},
      {"STATESKIN18", 2, "item key"},
  };
}

void ExpectValue(const SettingsStore& s, const Entry& e) {
  SCOPED_TRACE(e.why);
  if (auto* i = std::get_if<int>(&e.value)) {
    EXPECT_EQ(s.GetInt(e.key, -99), *i);
  } else if (auto* f = std::get_if<float>(&e.value)) {
    const float got = s.GetFloat(e.key, -99.0f);
    if (std::isnan(*f))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(*f)) << got << " vs " << *f;
  } else {
    EXPECT_EQ(s.GetString(e.key, "default"), std::get<std::string>(e.value));
  }
  EXPECT_TRUE(s.HasKey(e.key));
}

void Put(SettingsStore& s, const std::string& key, const Value& v) {
  if (auto* i = std::get_if<int>(&v)) s.SetInt(key, *i);
  if (auto* f = std::get_if<float>(&v)) s.SetFloat(key, *f);
  if (auto* t = std::get_if<std::string>(&v)) s.SetString(key, *t);
}

int ErrorCount(const LogCapture& cap) {
  int n = 0;
  for (const auto& l : cap.lines()) n += l.level == LogLevel::Error;
  return n;
}

struct SettingsStoreTest : ::testing::Test {
  std::string dir = FreshDir();
  std::string file = dir + "/prefs.db";
};

}  // namespace

TEST_F(SettingsStoreTest, ValuesRoundTripExactlyAndSurviveReopen) {
  const auto table = RoundTripTable();
  {
    LogCapture cap;
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.path(), file);
    for (const auto& e : table) Put(s, e.key, e.value);
    for (const auto& e : table) ExpectValue(s, e);
    EXPECT_TRUE(cap.lines().empty()) << cap.texts().front();
  }
  SettingsStore again;
  ASSERT_TRUE(again.Open(dir));
  for (const auto& e : table) ExpectValue(again, e);
  EXPECT_EQ(QuickCheck(file), "ok");
}

TEST_F(SettingsStoreTest, LastWriteWinsAndReplacesTheType) {
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  s.SetInt("x", 1);
  s.SetInt("x", 2);
  EXPECT_EQ(s.GetInt("x"), 2);
  s.SetString("x", "two");
  EXPECT_EQ(s.GetInt("x", -1), -1);
  s.Close();
  ASSERT_TRUE(s.Open(dir));
  EXPECT_EQ(s.GetString("x"), "two");
}

TEST_F(SettingsStoreTest, MissingKeysAndOtherTypesReadAsTheDefaultSilently) {
  LogCapture cap;
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  s.SetInt("i", 5);
  s.SetFloat("f", 2.5f);
  s.SetString("s", "text");
  // Each key is read as every type; only its own type gives its value.
  for (const char* key : {"i", "f", "s", "missing"}) {
    SCOPED_TRACE(key);
    const std::string k = key;
    EXPECT_EQ(s.GetInt(k, -7), k == "i" ? 5 : -7);
    EXPECT_EQ(s.GetFloat(k, -7.5f), k == "f" ? 2.5f : -7.5f);
    EXPECT_EQ(s.GetString(k, "dflt"), k == "s" ? "text" : "dflt");
    EXPECT_EQ(s.HasKey(k), k != "missing");
  }
  EXPECT_EQ(s.GetInt("missing"), 0);
  EXPECT_EQ(s.GetFloat("missing"), 0.0f);
  EXPECT_EQ(s.GetString("missing"), "");
  EXPECT_TRUE(cap.lines().empty());
}

// Another writer (a tool, an older build) may store integers wider than an
// int; they read as the nearest int rather than as the default, which the
// next win would then overwrite with a small score.
TEST_F(SettingsStoreTest, IntegersBeyondTheIntRangeReadAsTheNearestInt) {
  const struct {
    const char* key;
    long long stored;
    int want;
  } cases[] = {
      {"above", 5000000000LL, INT_MAX},
      {"just.above", 2147483648LL, INT_MAX},
      {"top", INT_MAX, INT_MAX},
      {"below", -5000000000LL, INT_MIN},
      {"just.below", -2147483649LL, INT_MIN},
      {"bottom", INT_MIN, INT_MIN},
      {"int64.max", std::numeric_limits<long long>::max(), INT_MAX},
      {"int64.min", std::numeric_limits<long long>::min(), INT_MIN},
  };
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  for (const auto& c : cases) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO settings VALUES (?1, 'int', ?2)", -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_text(st, 1, c.key, -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, c.stored);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  for (const auto& c : cases) EXPECT_EQ(s.GetInt(c.key, 7), c.want) << c.key << " stored as " << c.stored;
}

// Values as a hand edit with sqlite3 leaves them: `UPDATE settings SET
// value = '102'` keeps the key's type and stores text. A number written as
// text reads as that number; anything else reads as the default, with one
// line naming the key (once, however often it is read).
TEST_F(SettingsStoreTest, HandEditedValuesReadAsTheirNumberOrAreNamed) {
  const struct {
    const char* key;
    const char* type;
    const char* sql;  // the stored value, as SQL
    int wantInt;
    float wantFloat;
    const char* wantString;
    bool named;
  } cases[] = {
      {"level.text", "int", "'102'", 102, -1.0f, "-", false},
      {"level.spaced", "int", "' -7 '", -7, -1.0f, "-", false},
      {"level.plus", "int", "'+5'", 5, -1.0f, "-", false},
      {"level.wide", "int", "'99999999999'", INT_MAX, -1.0f, "-", false},
      {"level.real", "int", "12.0", 12, -1.0f, "-", false},
      {"level.word", "int", "'lots'", -1, -1.0f, "-", true},
      {"level.fraction", "int", "'2.5'", -1, -1.0f, "-", true},
      {"level.empty", "int", "''", -1, -1.0f, "-", true},
      {"level.blob", "int", "x'0102'", -1, -1.0f, "-", true},
      {"level.null", "int", "NULL", -1, -1.0f, "-", true},
      {"volume.text", "float", "'0.25'", -1, 0.25f, "-", false},
      {"volume.int", "float", "1", -1, 1.0f, "-", false},
      {"volume.word", "float", "'loud'", -1, -1.0f, "-", true},
      {"name.number", "string", "42", -1, -1.0f, "42", false},
      {"name.blob", "string", "x'00'", -1, -1.0f, "-", true},
  };
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  for (const auto& c : cases) {
    const std::string sql =
        std::string("INSERT INTO settings VALUES ('") + c.key + "', '" + c.type + "', " + c.sql + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  sqlite3_close(db);

  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  LogCapture cap;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    cap.Clear();
    const std::string type = c.type;
    for (int twice = 0; twice < 2; ++twice) {
      if (type == "int") {
        EXPECT_EQ(s.GetInt(c.key, -1), c.wantInt);
      } else if (type == "float") {
        EXPECT_EQ(s.GetFloat(c.key, -1.0f), c.wantFloat);
      } else {
        EXPECT_EQ(s.GetString(c.key, "-"), c.wantString);
      }
    }
    ASSERT_EQ(cap.lines().size(), c.named ? 1u : 0u);
    if (c.named) {
      EXPECT_NE(cap.texts().front().find(std::string("'") + c.key + "'"), std::string::npos);
    }
  }
}

// Writes that belong together reach the file in one transaction; reads see
// them at once; groups nest; a group the file refuses is held whole.
TEST_F(SettingsStoreTest, AGroupReachesTheFileWhole) {
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  s.SetInt("coins", 1000);
  auto onDisk = [&](const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    long long v = -1;
    sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
  };
  {
    SettingsStore::Group outer(s);
    EXPECT_EQ(s.AddInt("coins", -600), 400);
    {
      SettingsStore::Group inner(s);
      s.SetInt("skin5", 2);
      s.SetInt("skin0", 1);
    }
    EXPECT_EQ(onDisk("skin5"), -1) << "the inner group ends inside the outer one";
    EXPECT_EQ(s.GetInt("coins"), 400);
    EXPECT_EQ(s.GetInt("skin5"), 2);
    EXPECT_EQ(onDisk("coins"), 1000);
    EXPECT_EQ(s.pendingWrites(), 3u);
  }
  EXPECT_EQ(onDisk("coins"), 400);
  EXPECT_EQ(onDisk("skin5"), 2);
  EXPECT_EQ(s.pendingWrites(), 0u);
  EXPECT_TRUE(s.saving());

  // Another process holding the write lock: the group is kept whole in
  // memory and goes in whole once the file is free.
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture cap;
  {
    SettingsStore::Group g(s);
    s.SetInt("coins", 100);
    s.DeleteKey("skin0");
  }
  EXPECT_EQ(ErrorCount(cap), 1);
  EXPECT_FALSE(s.saving());
  EXPECT_EQ(s.GetInt("coins"), 100);
  EXPECT_FALSE(s.HasKey("skin0"));
  EXPECT_EQ(onDisk("coins"), 400);
  EXPECT_EQ(onDisk("skin0"), 1);
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  EXPECT_TRUE(s.Flush());
  EXPECT_EQ(onDisk("coins"), 100);
  EXPECT_EQ(onDisk("skin0"), -1);
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllAreDurable) {
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  for (const char* k : {"a", "b", "c"}) s.SetInt(k, 1);
  s.SetString("d", "kept");
  s.DeleteKey("b");
  s.DeleteKey("never-written");
  s.Close();
  ASSERT_TRUE(s.Open(dir));
  EXPECT_FALSE(s.HasKey("b"));
  EXPECT_EQ(s.GetInt("b", -1), -1);
  EXPECT_TRUE(s.HasKey("a"));
  EXPECT_TRUE(s.HasKey("c"));
  EXPECT_EQ(s.GetString("d"), "kept");

  s.DeleteAll();
  s.Close();
  ASSERT_TRUE(s.Open(dir));
  for (const char* k : {"a", "c", "d"}) EXPECT_FALSE(s.HasKey(k)) << k;
  s.SetInt("after", 3);
  s.Save();
  EXPECT_EQ(s.GetInt("after"), 3);
}

TEST_F(SettingsStoreTest, CreatesMissingDirectories) {
  const std::string nested = dir + "/a/b/korvanta/";
  SettingsStore s;
  ASSERT_TRUE(s.Open(nested));
  s.SetInt("x", 1);
  EXPECT_TRUE(fs::exists(nested + "prefs.db"));
}

namespace {

// Ways a prefs.db can be unusable. Each writes the bad file (and maybe a
// stray -wal) into `dir`.
struct Damage {
  const char* name;
  void (*make)(const std::string& dir);
};

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = char(rng());
  return out;
}

// A real store with enough keys to fill several pages.
void MakeRealStore(const std::string& dir) {
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(60, char('a' + i % 26)));
}

const Damage kDamages[] = {
    {"RandomBytes",
     [](const std::string& dir) {
       WriteBytes(dir + "/prefs.db", RandomBytes(4096, 1));
       WriteBytes(dir + "/prefs.db-wal", RandomBytes(700, 2));
     }},
    {"Text", [](const std::string& dir) { WriteBytes(dir + "/prefs.db", "level=5\ncoins=120\n"); }},
    {"ScribbledPages",
     [](const std::string& dir) {
       MakeRealStore(dir);
       std::string bytes = ReadBytes(dir + "/prefs.db");
       ASSERT_GT(bytes.size(), 8192u);
       const std::string junk = RandomBytes(bytes.size() - 4096, 3);
       bytes.replace(4096, junk.size(), junk);
       WriteBytes(dir + "/prefs.db", bytes);
     }},
    {"Truncated",
     [](const std::string& dir) {
       MakeRealStore(dir);
       const std::string bytes = ReadBytes(dir + "/prefs.db");
       WriteBytes(dir + "/prefs.db", bytes.substr(0, bytes.size() / 2));
     }},
    {"ForeignDatabase",
     [](const std::string& dir) {
       sqlite3* db = nullptr;
       sqlite3_open((dir + "/prefs.db").c_str(), &db);
       sqlite3_exec(db, "CREATE TABLE settings (a, b); INSERT INTO settings VALUES (1, 2);", nullptr, nullptr, nullptr);
       sqlite3_close(db);
     }},
};

struct DamagedFile : SettingsStoreTest, ::testing::WithParamInterface<Damage> {};

}  // namespace

TEST_P(DamagedFile, IsMovedAsideIntactAndAFreshStoreStarts) {
  GetParam().make(dir);
  if (HasFatalFailure()) return;
  const std::string original = ReadBytes(file);
  const bool hadWal = fs::exists(file + "-wal");
  const std::string originalWal = hadWal ? ReadBytes(file + "-wal") : "";

  LogCapture cap;
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  EXPECT_TRUE(s.persistent());

  // SQLite may have made an empty -shm or -wal while looking; those travel
  // with the file too, and nothing else is moved.
  const auto moved = FilesStartingWith(dir, "prefs.db.damaged-");
  ASSERT_FALSE(moved.empty());
  const std::string movedFile = dir + "/" + moved[0];
  for (const auto& name : moved) {
    EXPECT_TRUE(name == moved[0] || name == moved[0] + "-wal" || name == moved[0] + "-shm") << name;
  }
  EXPECT_EQ(ReadBytes(movedFile), original);
  if (hadWal) {
    EXPECT_EQ(ReadBytes(movedFile + "-wal"), originalWal);
  }
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].level, LogLevel::Error);
  EXPECT_NE(cap.lines()[0].text.find(movedFile), std::string::npos) << cap.lines()[0].text;
  EXPECT_EQ(cap.lines()[0].text.find('\n'), std::string::npos) << cap.lines()[0].text;

  EXPECT_FALSE(s.HasKey("key1"));
  s.SetInt("fresh", 9);
  s.Close();
  cap.Clear();
  ASSERT_TRUE(s.Open(dir));
  EXPECT_EQ(s.GetInt("fresh"), 9);
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(FilesStartingWith(dir, "prefs.db.damaged-").size(), moved.size());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ASecondDamagedFileNeverReplacesTheFirst) {
  for (unsigned round = 0; round < 2; ++round) {
    WriteBytes(file, RandomBytes(2048, 10 + round));
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir));
  }
  const auto moved = FilesStartingWith(dir, "prefs.db.damaged-");
  ASSERT_EQ(moved.size(), 2u);
  std::vector<std::string> contents = {ReadBytes(dir + "/" + moved[0]), ReadBytes(dir + "/" + moved[1])};
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> want = {RandomBytes(2048, 10), RandomBytes(2048, 11)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(contents, want);
}

namespace {
struct Unusable {
  const char* name;
  // Prepares the case and returns the directory to open.
  std::string (*make)(const std::string& dir);
};

const Unusable kUnusable[] = {
    {"DirectoryUnderAFile",
     [](const std::string& dir) {
       WriteBytes(dir + "/plain", "x");
       return dir + "/plain/korvanta";
     }},
    {"DatabaseIsADirectory",
     [](const std::string& dir) {
       fs::create_directories(dir + "/prefs.db/inside");
       return dir;
     }},
    {"NoDirectory", [](const std::string&) { return std::string(); }},
};

struct UnusableLocation : SettingsStoreTest, ::testing::WithParamInterface<Unusable> {};
}  // namespace

TEST_P(UnusableLocation, KeepsWorkingInMemory) {
  const std::string target = GetParam().make(dir);
  const auto before = FilesStartingWith(dir, "");
  LogCapture cap;
  SettingsStore s;
  EXPECT_FALSE(s.Open(target));
  EXPECT_FALSE(s.persistent());
  EXPECT_EQ(s.path(), "");
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].level, LogLevel::Error);
  EXPECT_NE(cap.lines()[0].text.find("in memory"), std::string::npos) << cap.lines()[0].text;

  EXPECT_EQ(s.GetInt("level", 4), 4);
  s.SetInt("level", 5);
  s.SetFloat("volume", 0.25f);
  s.SetString("name", "Ada");
  EXPECT_EQ(s.GetInt("level"), 5);
  EXPECT_EQ(s.GetFloat("volume"), 0.25f);
  EXPECT_EQ(s.GetString("name"), "Ada");
  s.DeleteKey("level");
  EXPECT_FALSE(s.HasKey("level"));
  EXPECT_EQ(ErrorCount(cap), 1);
  // Nothing was moved or created where the store could not live.
  EXPECT_EQ(FilesStartingWith(dir, ""), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableLocation, ::testing::ValuesIn(kUnusable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, AClosedStoreGivesDefaultsAndDropsWrites) {
  SettingsStore s;
  s.SetInt("x", 1);
  EXPECT_EQ(s.GetInt("x", 2), 2);
  ASSERT_TRUE(s.Open(dir));
  s.SetInt("x", 3);
  s.Close();
  s.SetInt("x", 4);
  EXPECT_EQ(s.GetInt("x", 5), 5);
  EXPECT_FALSE(s.persistent());
  ASSERT_TRUE(s.Open(dir));
  EXPECT_EQ(s.GetInt("x"), 3);
}

// Two processes writing the same file at once lose nothing, and the file
// stays sound. Under load one writer can keep the lock for longer than the
// busy timeout (SQLite's waiter polls and the holder takes the lock straight
// back); the starved writes are then held and go in later, so each side
// keeps flushing until the file has everything, and the check reads the file
// itself after both have closed rather than either store's memory.
TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 150;
  // Both sides: open on the file (never fall back to memory), write, and
  // keep flushing until the other lets go. Returns "" or what went wrong.
  auto writeAll = [&](const std::string& prefix) -> std::string {
    LogCapture cap;
    SettingsStore s;
    if (!s.Open(dir) || !s.persistent()) return "could not open the file";
    for (int i = 0; i < kWrites; ++i) s.SetInt(prefix + std::to_string(i), i);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!s.Flush())
      if (std::chrono::steady_clock::now() > end) return "the held writes never went in";
    s.Close();
    // Under a slow disk one side may hold the lock past the busy timeout: the
    // other then keeps its writes in memory and saves them later, and says so.
    // Those two lines are the designed path; any other line is a fault.
    for (const auto& l : cap.lines())
      if (l.text.find("keeping this run's changes in memory") == std::string::npos &&
          l.text.find("change(s) kept in memory to") == std::string::npos)
        return l.text;
    return "";
  };
  // Fork before either side opens: a connection must not cross a fork.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(report[0]);
    const std::string problem = writeAll("child");
    if (!problem.empty() && write(report[1], problem.data(), problem.size()) < 0) _exit(3);
    _exit(problem.empty() ? 0 : 1);
  }
  close(report[1]);
  EXPECT_EQ(writeAll("parent"), "");
  std::string childProblem;
  char buf[256];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) childProblem.append(buf, size_t(n));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "child: " << childProblem;

  EXPECT_EQ(QuickCheck(file), "ok");
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir));
  EXPECT_EQ(s.pendingWrites(), 0u);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(s.GetInt("child" + std::to_string(i), -1), i);
    EXPECT_EQ(s.GetInt("parent" + std::to_string(i), -1), i);
  }
  EXPECT_TRUE(FilesStartingWith(dir, "prefs.db.damaged-").empty());
}

// Several processes starting on a new file at the same moment (the game and a
// tool, say): each must see the others' half-made store as a store, never as
// a foreign file to move aside.
TEST_F(SettingsStoreTest, ProcessesOpeningANewFileTogetherNeverMoveItAside) {
  constexpr int kRounds = 40;
  constexpr int kChildren = 5;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string where = dir + "/r" + std::to_string(round);
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(gate[1]);
        char b;
        // Released all at once when the parent closes its end.
        if (read(gate[0], &b, 1) != 0) _exit(4);
        LogCapture cap;
        SettingsStore s;
        if (!s.Open(where)) _exit(2);
        s.SetInt("child" + std::to_string(c), c);
        _exit(cap.lines().empty() ? 0 : 1);
      }
      children.push_back(pid);
    }
    close(gate[0]);
    LogCapture cap;
    SettingsStore s;
    close(gate[1]);
    EXPECT_TRUE(s.Open(where));
    s.SetInt("parent", 1);
    for (const pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child logged or failed: " << status;
    }
    EXPECT_TRUE(cap.lines().empty()) << cap.texts().front();
    EXPECT_TRUE(FilesStartingWith(where, "prefs.db.damaged-").empty());
    s.Close();
    ASSERT_TRUE(s.Open(where));
    EXPECT_EQ(s.GetInt("parent"), 1);
    for (int c = 0; c < kChildren; ++c) EXPECT_EQ(s.GetInt("child" + std::to_string(c), -1), c) << c;
    if (HasFailure()) break;
  }
}
