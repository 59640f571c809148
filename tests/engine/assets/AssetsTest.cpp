// Data assets by name, with errors that name the file and the field; and
// the template registry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/assets/Templates.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {
// Loads JSON assets into small typed records and checks what comes out, or which error is logged.
// Assets::Load reaches the ReadData overloads, which pull the fields through a DataReader; the
// reader checks kind and range and builds the field path for the message. Files are written to a
// folder of the running test, which the fixture makes the asset root and later swaps back for the
// old one. Further tests cover which files may be opened at all, where the root comes from, which
// names are refused, and templates that are built on first use.
struct Piece {
  int index = 0;
  float length = 0;
  Vec3 offset{0};
};
struct Course {
  std::string name;
  bool bonus = false;
  std::vector<Piece> pieces;
  std::vector<int> order;
  float optionalSpeed = 5.0f;
};

// The && chain stops at the first field that fails, so a bad record gives one error rather than a
// list. The bounds belong to the field: an index of 12 is reported as outside 0..9.
bool ReadData(DataReader& r, Piece& p) {
  return r.Get("index", p.index, 0, 9) && r.Get("length", p.length, 0.0f, 1000.0f) && r.Get("offset", p.offset);
}
// Get fails on an absent field, while Opt leaves the member as it was, here 5.0. An optional field
// that is present is still checked, so a speed of 99 fails against 0..50. The pieces are read
// through the overload above, which is how paths such as pieces[0].index arise.
bool ReadData(DataReader& r, Course& c) {
  return r.Get("name", c.name) && r.Get("bonus", c.bonus) && r.Get("pieces", c.pieces) && r.Get("order", c.order) &&
         r.Opt("speed", c.optionalSpeed, 0.0f, 50.0f);
}

// The asset root is shared by the whole process, so it is saved before the change and restored in
// TearDown, which gtest also runs after a failed ASSERT.
struct AssetsTest : ::testing::Test {
  std::string dir;
  std::string oldRoot;
  void SetUp() override {
    dir = std::string(KORVANTA_TEST_TMP) + "/assets-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run must go first: mkfifo and create_symlink fail when their path
    // already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/levels");
    oldRoot = Assets::Root();
    Assets::SetRoot(dir);
  }
  void TearDown() override { Assets::SetRoot(oldRoot); }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // can be loaded right after. Folders in the name must exist already; SetUp makes levels.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name + ".json") << text; }
};
// Leaves out speed on purpose of the default check, and has order as 2,1 so that a sorted result
// would show.
const char* kGood = R"({"name":"c","bonus":false,"order":[2,1],
  "pieces":[{"index":1,"length":100,"offset":[0,0,1]},{"index":2,"length":300,"offset":[1,2,3]}]})";
}  // namespace

TEST_F(AssetsTest, LoadsTypedRecords) {
  Write("levels/good", kGood);
  auto c = Assets::Load<Course>("levels/good");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->pieces.size(), 2u);
  EXPECT_EQ(c->pieces[1].length, 300.0f);
  EXPECT_EQ(c->pieces[1].offset, Vec3(1, 2, 3));
  EXPECT_EQ(c->order, (std::vector<int>{2, 1}));
  EXPECT_EQ(c->optionalSpeed, 5.0f) << "an absent optional field keeps its default";
}

TEST_F(AssetsTest, BadFilesGiveOneErrorNamingFileAndField) {
  // Columns count from 1 and point at the offending character: in the line with [1,,2] the second
  // comma is the 14th character after two leading spaces. With 100 opening brackets the 65th is
  // the first one past the limit of 64 levels, hence column 65.
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"bonus":false,"order":[],"pieces":[]})", "field 'name': missing"},
      {R"({"name":3,"bonus":false,"order":[],"pieces":[]})", "field 'name': expected a text"},
      {R"({"name":"c","bonus":1,"order":[],"pieces":[]})", "field 'bonus': expected true or false"},
      {R"({"name":"c","bonus":false,"order":[1.5],"pieces":[]})", "field 'order[0]': expected a whole number"},
      {R"({"name":"c","bonus":false,"order":[],"pieces":[{"index":12,"length":1,"offset":[0,0,0]}]})",
       "field 'pieces[0].index': value 12 outside 0..9"},
      {R"({"name":"c","bonus":false,"order":[],"pieces":[{"index":1,"length":1,"offset":[0,0]}]})",
       "field 'pieces[0].offset': expected an array of 3 numbers"},
      {R"({"name":"c","bonus":false,"order":[],"pieces":[],"speed":99})", "field 'speed': value 99 outside 0.0..50.0"},
      // Numbers are shown as the file holds them, not as narrowed or wrapped.
      {R"({"name":"c","bonus":false,"order":[],"pieces":[{"index":18446744073709551615,"length":1,"offset":[0,0,0]}]})",
       "field 'pieces[0].index': value 18446744073709551615 outside 0..9"},
      {R"({"name":"c","bonus":false,"order":[-9223372036854775808],"pieces":[]})",
       "field 'order[0]': whole number -9223372036854775808 outside -2147483648..2147483647"},
      {R"({"name":"c","bonus":false,"order":[4294967297],"pieces":[]})",
       "field 'order[0]': whole number 4294967297 outside -2147483648..2147483647"},
      {R"({"name":"c","bonus":false,"order":[],"pieces":[{"index":1,"length":1e308,"offset":[0,0,0]}]})",
       "field 'pieces[0].length': value 1e+308 outside 0.0..1000.0"},
      {R"({"name":"c","bonus":false,"order":[],"pieces":[{"index":1,"length":1,"offset":[0,-1e300,0]}]})",
       "field 'pieces[0].offset[1]': value -1e+300 is beyond the range of a float"},
      {"{\"name\":\"c\",\n  \"bonus\":false,\n  \"order\":[1,,2]}",
       "not valid JSON at line 3, column 14: syntax error while parsing value - unexpected ','; expected '[', '{', or "
       "a literal"},
      {R"({"name":"c", )",
       "not valid JSON at line 1, column 14: syntax error while parsing object key - unexpected end of input; expected "
       "string literal"},
      {"{\"name\":\"c\",\n\"bonus\":1e999}", "not valid JSON at line 2, column 9: number overflow parsing '1e999'"},
      {"",
       "not valid JSON at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', "
       "'{', or a literal"},
      {std::string(100, '[') + std::string(100, ']'),
       "not valid JSON at line 1, column 65: nested deeper than 64 levels"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write("levels/bad", c.text);
    // A new capture per case, so the count of one below covers this load alone.
    LogCapture log;
    EXPECT_FALSE(Assets::Load<Course>("levels/bad"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, dir + "/levels/bad.json: " + c.error);
  }
  LogCapture log;
  EXPECT_FALSE(Assets::Load<Course>("levels/none"));
  EXPECT_EQ(log.texts(), (std::vector<std::string>{dir + "/levels/none.json: missing"}));
}

// Only regular files are read: nothing that can block (a named pipe) or
// never end (a device), and none past the size cap; each refusal says what
// is really there.
TEST_F(AssetsTest, OnlyRegularFilesUnderTheCapAreRead) {
  namespace fs = std::filesystem;
  // Opening a pipe for reading normally waits for a writer, and this one has none; a loader that
  // simply opened it would hang the test here.
  ASSERT_EQ(::mkfifo((dir + "/pipe.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir + "/zero.json");
  fs::create_symlink(dir + "/loop_b.json", dir + "/loop_a.json");
  fs::create_symlink(dir + "/loop_a.json", dir + "/loop_b.json");
  fs::create_symlink(dir + "/nowhere.json", dir + "/dangling.json");
  fs::create_directories(dir + "/folder.json");
  Write("leaf", "{}");
  {
    std::ofstream big(dir + "/big.json");
    // The two brackets come on top of kMaxFileBytes spaces, so this file is 2 bytes over the cap.
    // The next one takes 2 spaces fewer and lands exactly on it. Both hold a valid empty array, so
    // size alone decides.
    big << '[' << std::string(Assets::kMaxFileBytes, ' ') << ']';
  }
  {
    std::ofstream atCap(dir + "/atcap.json");
    atCap << '[' << std::string(Assets::kMaxFileBytes - 2, ' ') << ']';
  }
  Write("secret", "{}");
  fs::permissions(dir + "/secret.json", fs::perms::none);
  const bool root = ::geteuid() == 0;  // root reads whatever the mode says
  struct Case {
    const char* name;
    std::string problem;  // after "<file>: "; empty when it loads
  } cases[] = {
      {"pipe", "not a regular file (a named pipe)"},
      {"zero", "not a regular file (a character device)"},
      {"loop_a", "a symlink loop"},
      {"dangling", "missing (a symlink to nothing)"},
      {"folder", "not a regular file (a folder)"},
      {"leaf.json/child", "missing (a part of its path is not a folder)"},
      {"big", "too large (" + std::to_string(Assets::kMaxFileBytes + 2) + " bytes, at most " +
                  std::to_string(Assets::kMaxFileBytes) + ")"},
      {"atcap", ""},
      {"secret", root ? "" : "unreadable (Permission denied)"},
      {"none", "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto j = Assets::LoadJson(c.name, &error);
    EXPECT_EQ(bool(j), c.problem.empty());
    // On success the error text must stay empty; otherwise it is the full path, a colon and the
    // problem. The case leaf.json/child treats a plain file as a folder in its path.
    EXPECT_EQ(error, c.problem.empty() ? "" : Assets::PathOf(c.name) + ": " + c.problem);
  }
  EXPECT_FALSE(Assets::Exists("pipe")) << "a pipe is not an asset, and asking must not block";
  EXPECT_FALSE(Assets::Exists("zero"));
  EXPECT_FALSE(Assets::Exists("folder"));
  EXPECT_TRUE(Assets::Exists("leaf"));
}

TEST_F(AssetsTest, RootComesFromSetRootThenTheEnvironmentThenTheBuild) {
  const char* old = std::getenv("KORVANTA_ASSETS");
  // The value is copied because the pointer from getenv may go stale once the variable is changed.
  // Afterwards the old pointer is only tested for null, to tell a variable that was unset from one
  // that was set.
  const std::string saved = old ? old : "";
  Assets::SetRoot("");
  ::unsetenv("KORVANTA_ASSETS");
  EXPECT_EQ(Assets::Root(), KORVANTA_ASSET_DIR);
  ::setenv("KORVANTA_ASSETS", dir.c_str(), 1);
  // The environment is read again on a call to Root, not remembered from the one before.
  EXPECT_EQ(Assets::Root(), dir);
  Write("leaf", "{}");
  EXPECT_TRUE(Assets::LoadJson("leaf"));
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  ::setenv("KORVANTA_ASSETS", "levels/", 1);
  // The trailing slash of the value is gone from the result, so names can be joined to it with a
  // single slash.
  EXPECT_EQ(Assets::Root(), dir + "/levels") << "a relative value is taken from the working directory";
  // The working directory belongs to the process, so it goes back before other tests run.
  std::filesystem::current_path(cwd);
  Assets::SetRoot("/elsewhere");
  EXPECT_EQ(Assets::Root(), "/elsewhere") << "SetRoot wins over the environment";
  if (old)
    ::setenv("KORVANTA_ASSETS", saved.c_str(), 1);
  else
    ::unsetenv("KORVANTA_ASSETS");
}

TEST_F(AssetsTest, NamesCannotLeaveTheAssetFolder) {
  // The last two names would stay inside the folder, yet they are refused as well: a name with an
  // empty or a dot segment does not count as one.
  for (const char* bad : {"../etc/passwd", "/etc/passwd", "levels/../../x", "", "a//b", "./a"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Assets::PathOf(bad), "");
    EXPECT_FALSE(Assets::LoadJson(bad));
  }
}

TEST(TemplatesTest, BuiltOnFirstUseAndAgainAfterReset) {
  TestWorld world;
  int builds = 0;
  // The builder holds a reference to the local counter, so it must not run after this test
  // returns.
  Templates::Register("Thing", [&] {
    builds++;
    return GameObject::CreateDetached("Thing");
  });
  GameObject* t = Templates::Find("Thing");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Templates::Find("Thing"), t);
  EXPECT_EQ(builds, 1);
  EXPECT_FALSE(t->activeInHierarchy()) << "templates stay outside every scene";
  EXPECT_EQ(Templates::Find("Nothing"), nullptr);
  // Reset drops the built object but keeps the recipe. The proof is the count reaching 2, not the
  // pointer, since a new object may land at the old address. The pointer t is not used past this
  // point.
  Runtime::Reset();
  EXPECT_NE(Templates::Find("Thing"), nullptr);
  EXPECT_EQ(builds, 2);
}
