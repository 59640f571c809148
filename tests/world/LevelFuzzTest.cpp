// Seeded mutations of a shipped level and of the shipped template catalogue,
// parsed, read and checked in memory: nothing may crash (the sanitizer build
// runs this too) and every rejection must say which file and which field.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "content/Course.h"
#include "engine/assets/Assets.h"
#include "engine/core/TestWorld.h"
#include "world/LevelData.h"

using engine::Assets;
using nlohmann::json;

namespace {

// Values that have broken readers before: wrapped integers, doubles far past
// float, wrong types, empty containers.
const std::vector<json>& Extremes() {
  // Several values sit next to a limit: 9999 and 10000 on either side of the id bound, 100001 just
  // past the position bound, and 4294967296 turns into 0 if cut to 32 bits. The lowest 64-bit
  // integer is written as a subtraction because its positive part does not fit a signed literal.
  static const std::vector<json> v = {json(18446744073709551615ull),
                                      json(-9223372036854775807ll - 1),
                                      json(4294967296ll),
                                      json(-1),
                                      json(1e308),
                                      json(-1e308),
                                      json(1e-320),
                                      json(3.5),
                                      json(100001),
                                      json(0),
                                      json(nullptr),
                                      json(true),
                                      json("0"),
                                      json::array(),
                                      json::object(),
                                      json::array({0, 0}),
                                      json::array({1e300, 0, 0}),
                                      json(9999),
                                      json(10000)};
  return v;
}
// Pieces that upset the text parser: unbalanced brackets, a cut-off literal, numbers beyond a
// double, NaN, which JSON lacks, and a byte that is not valid UTF-8.
const char* kTokens[] = {"18446744073709551615",
                         "1e308",
                         "-1e999",
                         "1e-400",
                         "NaN",
                         "[",
                         "]",
                         "{",
                         "}",
                         ",",
                         ":",
                         "\"",
                         "null",
                         "-",
                         "0",
                         "99999",
                         "\\u0000",
                         "\xff",
                         "[[[[[[[[[[[[",
                         "tru"};

// Damages a level in two ways: Text edits the characters and mostly tests the parser, while Tree
// changes parsed JSON and so gets past it to the reader and the checks. Both draw from one
// generator, so a mutation depends on the draws before it and cannot be replayed alone.
struct Mutator {
  std::mt19937_64 rng;
  explicit Mutator(uint64_t seed) : rng(seed) {}
  // Gives 0 for an empty range instead of dividing by zero, so a caller that indexes with the
  // result must make sure there is something to index.
  size_t Below(size_t n) { return n ? size_t(rng() % n) : 0; }

  std::string Text(std::string s) {
    const int edits = 1 + int(Below(3));
    // One to three edits, ending early if an erase empties the text, since no valid position is
    // left then.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const size_t at = Below(s.size());
      switch (Below(4)) {
        case 0: s[at] = char(Below(256)); break;
        // An erase that reaches past the end is cut short by std::string, so the count needs no
        // check.
        case 1: s.erase(at, 1 + Below(8)); break;
        case 2: s.insert(at, s.substr(Below(s.size()), 1 + Below(40))); break;
        default: s.insert(at, kTokens[Below(std::size(kTokens))]); break;
      }
    }
    return s;
  }

  // Replaces, removes or duplicates one node of the tree.
  void Tree(json& root) {
    // Pointers into the tree stay valid because nothing changes until the walk is over, and then
    // one node is altered. The root is in the list, so it is never empty and the whole document
    // may be picked.
    std::vector<json*> nodes;
    std::function<void(json&)> walk = [&](json& j) {
      nodes.push_back(&j);
      if (j.is_structured())
        for (auto& c : j) walk(c);
    };
    walk(root);
    json& pick = *nodes[Below(nodes.size())];
    switch (Below(3)) {
      case 0: pick = Extremes()[Below(Extremes().size())]; break;
      // Picking a node of the wrong kind, here or in the next branch, leaves the document as it
      // was, which accounts for some of the accepted results.
      case 1:
        if (pick.is_object() && !pick.empty()) {
          auto it = pick.begin();
          std::advance(it, long(Below(pick.size())));
          pick.erase(it);
        }
        break;
      default:
        if (pick.is_array() && !pick.empty()) {
          // Copied out first, because push_back may move the array's elements and leave a
          // reference dangling.
          const json copy = pick[Below(pick.size())];
          const size_t times = 1 + Below(300);
          for (size_t i = 0; i < times; ++i) pick.push_back(copy);
        }
        break;
    }
  }
};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A rejection of `file` must name the file and then the field (or the
// place in the text).
::testing::AssertionResult NamesFileAndField(const std::string& error, const std::string& file) {
  // The last form is for a document whose root is not an object, as when Tree replaces the root
  // with a number; there is no field to name then.
  if (StartsWith(error, file + ": field '") || StartsWith(error, file + ": not valid JSON at line ") ||
      error == file + ": expected an object")
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "does not name " << file << " and a field: " << error;
}

struct LevelFuzzTest : ::testing::Test {
  engine::TestWorld world;
  // Runs when the fixture is constructed, before SetUp changes the root.
  std::string oldRoot = Assets::Root();
  void SetUp() override {
    Assets::SetRoot(KORVANTA_ASSET_DIR);
    // Catalogue names are checked against registered templates, so without this the unmodified
    // level would be rejected too.
    content::RegisterCourseTemplates();
  }
  void TearDown() override { Assets::SetRoot(oldRoot); }
};

}  // namespace

TEST_F(LevelFuzzTest, MutatedLevelsAreReadOrRejectedByFileAndField) {
  const std::string name = "levels/level_002";
  const std::string file = Assets::PathOf(name);
  const auto text = Assets::ReadFile(file);
  const auto catalogueJson = Assets::LoadJson("PrefabsCache");
  ASSERT_TRUE(text && catalogueJson);
  const auto catalogue = Assets::Read<PrefabsCache>(*catalogueJson, Assets::PathOf("PrefabsCache"));
  ASSERT_TRUE(catalogue);
  const json original = *Assets::ParseJson(*text, file);
  Mutator m(20261224);
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    // An empty error means accepted. Parsing, reading and validating each report here, and a
    // failed stage keeps the later ones from running.
    std::string error;
    std::optional<json> j;
    if (i % 2) {
      j = Assets::ParseJson(m.Text(*text), file, &error);
    } else {
      // Starts from the original again, so damage does not pile up from one round to the next.
      j = original;
      m.Tree(*j);
    }
    std::optional<LevelData> level;
    if (j) level = Assets::Read<LevelData>(*j, file, &error);
    if (level) {
      // ValidateLevel is not given the file, so the level must carry its name for the message to
      // begin with the right path.
      level->assetName = name;
      error = ValidateLevel(*level, &*catalogue);
    }
    if (error.empty()) {
      ++accepted;
      continue;
    }
    ASSERT_TRUE(NamesFileAndField(error, file)) << "mutation " << i;
  }
  // A reader that refused everything with a proper message would pass the loop, and so would one
  // that took everything; these bounds catch both.
  EXPECT_GT(accepted, 100) << "the mutations should leave some levels valid";
  EXPECT_LT(accepted, 2900) << "and break most";
}

TEST_F(LevelFuzzTest, MutatedCataloguesAreReadOrRejectedByFileAndField) {
  const std::string catalogueFile = Assets::PathOf("PrefabsCache");
  const auto text = Assets::ReadFile(catalogueFile);
  ASSERT_TRUE(text);
  const json original = *Assets::ParseJson(*text, catalogueFile);
  // The levels stay intact here and the catalogue is damaged, so a rejection below comes from the
  // mutation.
  std::vector<LevelData> levels;
  for (const char* name : {"levels/level_001", "levels/level_002", "levels/level_003"}) {
    auto level = Assets::Load<LevelData>(name);
    ASSERT_TRUE(level);
    level->assetName = name;
    levels.push_back(std::move(*level));
  }
  Mutator m(7);
  for (int i = 0; i < 2000; ++i) {
    std::string error;
    std::optional<json> j;
    if (i % 2) {
      j = Assets::ParseJson(m.Text(*text), catalogueFile, &error);
    } else {
      j = original;
      m.Tree(*j);
    }
    std::optional<PrefabsCache> catalogue;
    if (j) catalogue = Assets::Read<PrefabsCache>(*j, catalogueFile, &error);
    // A catalogue that cannot be read must be blamed by its own file; no level is checked against
    // it.
    if (!catalogue) {
      ASSERT_TRUE(NamesFileAndField(error, catalogueFile)) << "mutation " << i;
      continue;
    }
    // A catalogue can read well and still not suit a level, for example after losing a road. The
    // message then begins with the level's file.
    for (const LevelData& level : levels) {
      const std::string bad = ValidateLevel(level, &*catalogue);
      if (bad.empty()) continue;
      const std::string levelFile = Assets::PathOf(level.assetName);
      ASSERT_TRUE(NamesFileAndField(bad, levelFile)) << "mutation " << i;
      // An id past the end of a shortened list gives an "outside" message, and there is no entry
      // to name. Other rejections concern an entry that exists, so they must also name the
      // catalogue file and that entry.
      if (bad.find("outside") == std::string::npos) {
        EXPECT_NE(bad.find(catalogueFile + " entry '"), std::string::npos) << "names the catalogue entry: " << bad;
      }
    }
  }
}
