// The static Prefs service: where it lives by default, opening on first use,
// and forwarding to the open store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

using namespace engine;
using namespace prefs_test;

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because a later setenv or unsetenv may invalidate the
    // pointer getenv returned. A variable that was unset leaves old_ empty, so the destructor
    // removes it again instead of leaving it set to an empty value.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Prefs is static, so an open store or a chosen directory would carry over into the next test.
// Closing on both sides keeps each test independent of the one before.
struct PrefsTest : ::testing::Test {
  std::string dir = FreshDir();
  void SetUp() override { Prefs::Close(); }
  void TearDown() override {
    Prefs::Close();
    Prefs::DefaultDirectory("");
  }
};

}  // namespace

TEST_F(PrefsTest, DefaultDirectoryFollowsTheEnvironment) {
  const struct {
    const char* xdg;
    const char* home;
    std::string want;
    const char* why;
  } cases[] = {
      {"/data/me", "/home/me", "/data/me/korvanta/", "XDG data home wins"},
      {"/data/me/", "/home/me", "/data/me/korvanta/", "no doubled slash"},
      {nullptr, "/home/me", "/home/me/.local/share/korvanta/", "unset XDG falls back to HOME"},
      {"", "/home/me", "/home/me/.local/share/korvanta/", "empty XDG is unset"},
      {"relative/dir", "/home/me", "/home/me/.local/share/korvanta/", "relative XDG is invalid"},
      {nullptr, nullptr, "", "nowhere known"},
  };
  // Both variables are restored at the end of each pass, so no row sees the values of another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(Prefs::DefaultDirectory(), c.want);
  }
  // A directory set by hand wins over the environment and comes back exactly as given, with no
  // subfolder added.
  Prefs::DefaultDirectory(dir);
  EXPECT_EQ(Prefs::DefaultDirectory(), dir);
}

TEST_F(PrefsTest, FirstUseOpensTheDefaultDirectoryAndSaysSoOnce) {
  Prefs::DefaultDirectory(dir);
  LogCapture cap;
  // Nothing has called Open yet, so this read opens the store itself, and the missing key gives
  // the default 3. The writes below reuse that store, hence a single log line.
  EXPECT_EQ(Prefs::GetInt("TOTALCOINS", 3), 3);
  Prefs::SetInt("TOTALCOINS", 120);
  Prefs::SetFloat("VOLUMBAVKGROUND", 0.5f);
  Prefs::SetString("NAME_PLAYER", "Player");
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].level, LogLevel::Info);
  EXPECT_NE(cap.lines()[0].text.find(dir), std::string::npos) << cap.lines()[0].text;
  EXPECT_TRUE(Prefs::IsOpen());
  EXPECT_EQ(Prefs::Store().path(), dir + "/prefs.db");

  // Closing and reopening shows the values were stored under dir, and the cleared log shows that
  // an explicit Open adds no line.
  Prefs::Close();
  cap.Clear();
  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::GetInt("TOTALCOINS"), 120);
  EXPECT_EQ(Prefs::GetFloat("VOLUMBAVKGROUND"), 0.5f);
  EXPECT_EQ(Prefs::GetString("NAME_PLAYER"), "Player");
  EXPECT_TRUE(cap.lines().empty());
}

TEST_F(PrefsTest, OpenSwitchesStoresAndForwardsEveryCall) {
  const std::string other = dir + "/other";
  ASSERT_TRUE(Prefs::Open(dir));
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  Prefs::DeleteKey("a");
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_TRUE(Prefs::HasKey("b"));

  // Opens the second store without a Close in between.
  ASSERT_TRUE(Prefs::Open(other));
  EXPECT_FALSE(Prefs::HasKey("b"));
  Prefs::SetString("c", "x");
  Prefs::DeleteAll();
  Prefs::Save();
  EXPECT_FALSE(Prefs::HasKey("c"));

  // Key b still reads 2, so DeleteAll reached only the store that was open then.
  ASSERT_TRUE(Prefs::Open(dir));
  EXPECT_EQ(Prefs::GetInt("b"), 2);
}
