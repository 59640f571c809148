// Run folders: named after their process, removed without throwing even when
// part of them stays, and swept once their process is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Unremovable.h"
#include "app/TempFolder.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// A process id that is certainly gone: a child that has exited and been reaped.
pid_t GonePid() {
  const pid_t child = fork();
  // The child leaves through _exit, so it runs none of the exit handlers it inherited from the
  // test program and flushes none of its copied output buffers.
  if (child == 0) _exit(0);
  int status = 0;
  // Reaping matters: an exited child that nobody waits for stays in the process table as a zombie,
  // and its id would still look alive.
  waitpid(child, &status, 0);
  return child;
}

struct TempFolderTest : ::testing::Test {
  fs::path base;
  void SetUp() override {
    engine::Log::SetConsole(false);
    // The process id in the name keeps test programs running side by side apart; remove_all clears
    // what an earlier process with the same id may have left.
    base = fs::path(KORVANTA_TEST_TMP) / ("run-folders-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
  }
  void TearDown() override {
    fs::remove_all(base);
    engine::Log::SetConsole(true);
  }
  fs::path Make(const std::string& name) {
    fs::create_directories(base / name / "inner");
    std::ofstream(base / name / "inner" / "prefs.db") << "x";
    return base / name;
  }
};

}  // namespace

TEST_F(TempFolderTest, NamesCarryTheOwner) {
  const std::string dir = app::MakeRunFolder("korvanta-sim", nullptr, base.string());
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(app::OwnerOf(fs::path(dir).filename().string(), "korvanta-sim"), long(getpid()));
  struct {
    const char* name;
    long owner;
  } cases[] = {
      {"korvanta-sim-123-abcdef", 123}, {"korvanta-sim-abcdef", 0},  // an older run's name: the owner cannot be told
      {"korvanta-sim-123abc", 0},                                    // the same, starting with digits
      {"korvanta-shot-123-abcdef", 0},  {"korvanta-sim--abcdef", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(app::OwnerOf(c.name, "korvanta-sim"), c.owner) << c.name;
  std::string why;
  EXPECT_TRUE(app::MakeRunFolder("korvanta-sim", &why, (base / "missing").string()).empty());
  EXPECT_NE(why.find("cannot make"), std::string::npos) << why;
}

TEST_F(TempFolderTest, SweepsOnlyFoldersOfGoneProcesses) {
  const pid_t gone = GonePid();
  const fs::path stale = Make("korvanta-sim-" + std::to_string(gone) + "-aaaaaa");
  const fs::path mine = Make("korvanta-sim-" + std::to_string(getpid()) + "-bbbbbb");
  // The parent is alive but is not this process, so comparing ids with getpid() alone would
  // wrongly sweep its folder.
  const fs::path parent = Make("korvanta-sim-" + std::to_string(getppid()) + "-cccccc");
  const fs::path other = Make("korvanta-shot-" + std::to_string(gone) + "-dddddd");
  const fs::path old = Make("korvanta-sim-Xy12ab");
  // Of the five folders only the first has both the asked prefix and a gone owner, hence 1.
  EXPECT_EQ(app::SweepStaleFolders("korvanta-sim", base.string()), 1);
  EXPECT_FALSE(fs::exists(stale));
  for (const fs::path& kept : {mine, parent, other, old}) EXPECT_TRUE(fs::exists(kept)) << kept;
}

TEST_F(TempFolderTest, RemovingAFolderThatPartlyStaysDoesNotThrow) {
  const fs::path dir = Make("korvanta-sim-1-stuck");
  // Declared inside the test body, so its destructor lifts the protection before TearDown, whose
  // remove_all would throw on a file that stays, even when an assertion ends the test early.
  Unremovable stuck(dir / "inner" / "prefs.db");
  if (!stuck.ok()) GTEST_SKIP() << "cannot make a file that stays here";
  std::string why;
  EXPECT_FALSE(app::RemoveFolder(dir.string(), &why));
  EXPECT_NE(why.find("could not remove " + dir.string()), std::string::npos) << why;
  // With the protection lifted the same call must succeed, which ties the earlier failure to the
  // stuck file.
  stuck.Release();
  EXPECT_TRUE(app::RemoveFolder(dir.string()));
  EXPECT_FALSE(fs::exists(dir));
}
