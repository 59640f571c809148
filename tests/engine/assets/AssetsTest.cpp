// Data assets by name, with errors that name the file and the field; and
// the template registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/assets/Templates.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {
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

bool ReadData(DataReader& r, Piece& p) {
  return r.Get("index", p.index, 0, 9) && r.Get("length", p.length, 0.0f, 1000.0f) && r.Get("offset", p.offset);
}
bool ReadData(DataReader& r, Course& c) {
  return r.Get("name", c.name) && r.Get("bonus", c.bonus) && r.Get("pieces", c.pieces) && r.Get("order", c.order) &&
         r.Opt("speed", c.optionalSpeed, 0.0f, 50.0f);
}

struct AssetsTest : ::testing::Test {
  std::string dir;
  std::string oldRoot;
  void SetUp() override {
    dir = std::string(KORVANTA_TEST_TMP) + "/assets-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/levels");
    oldRoot = Assets::Root();
    Assets::SetRoot(dir);
  }
  void TearDown() override { Assets::SetRoot(oldRoot); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name + ".json") << text; }
};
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
      {R"({"name":"c","bonus":false,"order":[],"pieces":[],"speed":99})", "field 'speed': value 99.0 outside 0.0..50.0"},
      {R"({"name":"c", )", "not valid JSON"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write("levels/bad", c.text);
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

TEST_F(AssetsTest, NamesCannotLeaveTheAssetFolder) {
  for (const char* bad : {"../etc/passwd", "/etc/passwd", "levels/../../x", "", "a//b", "./a"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Assets::PathOf(bad), "");
    EXPECT_FALSE(Assets::LoadJson(bad));
  }
}

TEST(TemplatesTest, BuiltOnFirstUseAndAgainAfterReset) {
  TestWorld world;
  int builds = 0;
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
  Runtime::Reset();
  EXPECT_NE(Templates::Find("Thing"), nullptr);
  EXPECT_EQ(builds, 2);
}
