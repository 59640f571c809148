// The player data store: first-play defaults, encodings, and surviving a restart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <limits>

#include "../KillAtWrite.h"
#include "engine/prefs/Prefs.h"
#include "game/DataCache.h"

using engine::Prefs;

namespace {
// Runs DataCache against a real store on disk, in a folder named after the running test so that
// tests do not see each other's values. Values go in through DataCache and are read back through
// Prefs, or the other way round, which pins both the stored encoding and the typed view of it.
// Restart closes and reopens the same folder, so what is read afterwards must have reached the
// save. The last tests interrupt the first-play writes and lock the database file.
struct DataCacheTest : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = std::string(KORVANTA_TEST_TMP) + "/datacache-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A folder left by an earlier run could already hold the first-play marker, and the defaults
    // test would then not start from an empty save.
    std::filesystem::remove_all(dir);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a store that did
    // not open.
    ASSERT_TRUE(Prefs::Open(dir));
  }
  void TearDown() override { Prefs::Close(); }
  void Restart() {
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir));
  }
};
}  // namespace

TEST_F(DataCacheTest, FirstPlayWritesDefaultsOnce) {
  DataCache::SetUpFirstPlay();
  EXPECT_EQ(Prefs::GetInt("THEFIRSTPLAY"), 1);
  for (int id : {0, 31, 42}) EXPECT_EQ(Prefs::GetInt("STATESKIN" + std::to_string(id)), 2);
  EXPECT_EQ(Prefs::GetString("NAME_PLAYER"), "Player");
  EXPECT_EQ(Prefs::GetFloat("VOLUMEXFECT"), 0.5f);
  EXPECT_EQ(Prefs::GetFloat("VOLUMBAVKGROUND"), 0.5f);
  // HasKey is asked instead of comparing values because a level that was never stored already
  // reads as 0.
  for (const char* untouched : {"CURRENT_LEVEL", "TOTALCOINS", "CURRENTTHEME", "CURRENTDECO", "REMOVEDADS", "RATED",
                                "CURRENT_BONUS", "ISLEVELBONUS", "STATESKIN1", "STATESKIN18"})
    EXPECT_FALSE(Prefs::HasKey(untouched)) << untouched;

  // The player changes things; a second launch keeps them.
  DataCache::NamePlayer("Zed");
  DataCache::VolumExfect(0.0f);
  DataCache::VolumBackGround(0.0f);
  DataCache::SetStateSkin(31, StateSkin::open);
  Restart();
  // The zero volumes are the telling values here: code that took 0 for "not set" would put 0.5
  // back.
  DataCache::SetUpFirstPlay();
  EXPECT_EQ(DataCache::NamePlayer(), "Zed");
  EXPECT_EQ(DataCache::VolumExfect(), 0.0f);
  EXPECT_EQ(DataCache::VolumBackGround(), 0.0f);
  EXPECT_EQ(DataCache::GetStateSkin(31), StateSkin::open);
}

TEST_F(DataCacheTest, EncodingsAndDefaults) {
  EXPECT_EQ(DataCache::CurrentLevel(), 0);
  EXPECT_EQ(DataCache::NamePlayer(), "");
  EXPECT_FALSE(DataCache::RemovedAds());
  EXPECT_EQ(DataCache::GetStateSkin(5), StateSkin::block);
  DataCache::SetStateSkin(5, StateSkin::open);
  EXPECT_EQ(DataCache::GetStateSkin(5), StateSkin::open);
  Prefs::SetInt("STATESKIN5", 7);
  EXPECT_EQ(DataCache::GetStateSkin(5), StateSkin::select) << "any other stored value reads as select";
  DataCache::SetStateSkin(5, StateSkin::select);
  EXPECT_EQ(Prefs::GetInt("STATESKIN5"), 2);
  EXPECT_EQ(DataCache::StateSkinKey(18), "STATESKIN18");

  DataCache::RemovedAds(true);
  EXPECT_EQ(Prefs::GetInt("REMOVEDADS"), 1);
  Prefs::SetInt("RATED", 5);
  EXPECT_TRUE(DataCache::RatedApp()) << "any non-zero value reads as true";
  DataCache::CurrentLevel(12);
  DataCache::TotalCoins(1234);
  Restart();
  EXPECT_EQ(DataCache::CurrentLevel(), 12);
  EXPECT_EQ(DataCache::TotalCoins(), 1234);
  EXPECT_TRUE(DataCache::RemovedAds());
}

TEST_F(DataCacheTest, SumsOnStoredIntsSaturate) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Sum {
    int a, b, want;
    const char* why;
  } sums[] = {
      {41, 1, 42, "an ordinary sum"},
      {kMax, 1, kMax, "a stored level index at the top: its next level and its shown number"},
      {kMax - 50, 100, kMax, "partly over"},
      {kMin, -1, kMin, "below the bottom"},
      {kMax, kMin, -1, "opposite signs never saturate"},
  };
  // In the partly over row, kMax - 50 + 100 would pass the top by 50 and is held at kMax. For kMax
  // + kMin the exact sum, -1, fits in an int.
  for (const Sum& s : sums) EXPECT_EQ(DataCache::SaturatingAdd(s.a, s.b), s.want) << s.why;

  struct Reward {
    int stored, amount, want;
    const char* why;
  } rewards[] = {
      {250, 100, 350, "a win"},
      {kMax, 100, kMax, "the largest total plus a win stays there instead of wrapping"},
      {kMax - 30, 300, kMax, "a bonus result past the top"},
      {-500, 100, 0, "a damaged negative total is not left below 0 by a reward"},
      {50, -80, 0, "never below 0"},
      {0, 0, 0, "a bonus run with no coins"},
  };
  for (const Reward& r : rewards) {
    // Overwriting the total makes each row independent of the one before. The row -500 + 100 gives
    // -400, which AddCoins raises to 0.
    DataCache::TotalCoins(r.stored);
    EXPECT_EQ(DataCache::AddCoins(r.amount), r.want) << r.why;
    EXPECT_EQ(Prefs::GetInt("TOTALCOINS"), r.want) << r.why;
  }
}

// A kill anywhere in the first launch's set-up leaves either a save that
// sets up again at the next launch or one with every default: never the
// marker without the starting items and volumes.
TEST_F(DataCacheTest, FirstPlayIsSavedWholeOrNotAtAll) {
  const kill_test::Outcome o = kill_test::KillAtEveryWrite(dir, [] { DataCache::SetUpFirstPlay(); });
  kill_test::ExpectAllOrNothing(o);
  EXPECT_EQ(o.after.count("THEFIRSTPLAY"), 1u);
  // Seven keys make a whole first save: the marker, three skins, the name and two volumes. A new
  // first-play default changes this number.
  EXPECT_EQ(o.after.size(), 7u) << kill_test::Describe(o.after);
}

// The save is there but the store cannot read it yet (another process keeps
// it locked): first play must not take it for a fresh install.
TEST_F(DataCacheTest, ASaveThatCannotBeReadYetKeepsItsProgress) {
  DataCache::SetUpFirstPlay();
  DataCache::CurrentLevel(4);
  DataCache::TotalCoins(1234);
  DataCache::NamePlayer("Ada");
  // Like the name Ada, 0.0 differs from its first-play default, so a default written over the save
  // would show at the end.
  DataCache::VolumExfect(0.0f);
  Prefs::Close();

  // An exclusive lock keeps even readers out, as a process recovering the
  // file would.
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/prefs.db").c_str(), &locker), SQLITE_OK);
  // BEGIN EXCLUSIVE alone still admits readers when a database is in WAL mode; the exclusive
  // locking mode shuts them out there too.
  ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 1 FROM settings", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(Prefs::Open(dir));
  // Open has returned false, yet the store takes reads and writes in this state, which the calls
  // below depend on.
  ASSERT_TRUE(Prefs::Store().unread());
  DataCache::SetUpFirstPlay();
  // The run plays on stand-in values meanwhile, and earns.
  EXPECT_EQ(DataCache::NamePlayer(), "Player");
  DataCache::AddCoins(100);
  DataCache::CurrentLevel(1);
  DataCache::SetStateSkin(7, StateSkin::open);

  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  // In exclusive locking mode SQLite keeps its file lock after the transaction ends, so closing
  // the connection is what lets the Flush below reach the save.
  sqlite3_close(locker);
  // Here the run's values meet the saved ones, by three rules: coins add up (1234 + 100 = 1334), a
  // plain value such as the level keeps what was saved, and a key missing from the save takes the
  // run's value.
  ASSERT_TRUE(Prefs::Flush());
  EXPECT_FALSE(Prefs::Store().unread());
  Restart();
  EXPECT_EQ(DataCache::TotalCoins(), 1334) << "the saved coins and what the run earned";
  EXPECT_EQ(DataCache::CurrentLevel(), 4) << "a level written over an unread save is not the player's";
  EXPECT_EQ(DataCache::NamePlayer(), "Ada");
  EXPECT_EQ(DataCache::VolumExfect(), 0.0f) << "no first-play default over a saved value";
  EXPECT_EQ(DataCache::GetStateSkin(7), StateSkin::open) << "a key the save never held takes the run's value";
}
