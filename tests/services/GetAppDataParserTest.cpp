// The catalogue reader on its own: which entries become games, which are left
// out (one log line each), which bodies give nothing (one log line), and a
// seeded run of random bodies that must never break its promises.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/Log.h"
#include "engine/net/Address.h"
#include "engine/platform/Application.h"
#include "services/AppData.h"

using engine::LogCapture;

namespace {

// The name is pasted into the JSON unescaped, so it must hold no quote or backslash. `extra` lands
// just before the closing brace and has to bring its own leading comma. The rating is a JSON
// number here; the text form is tried through EntryWith.
std::string Entry(const std::string& name, const std::string& extra = "") {
  return "{\"name\":\"" + name + "\",\"description\":\"About " + name +
         "\",\"link_download\":\"market://details?id=com.maker." + name + "\",\"image\":\"https://cdn.maker.example/" +
         name + "/logo.png\",\"image_cover\":\"https://cdn.maker.example/" + name + "/cover.png\",\"star\":4.5" +
         extra + "}";
}

// Joins ready-made JSON texts without parsing them, so a test can put a list, a bare text or a
// broken entry in any position. The comma goes before every entry but the first, and no entries
// give an empty "data" list.
std::string Catalogue(const std::vector<std::string>& entries) {
  std::string s = "{\"code\":0,\"data\":[";
  for (size_t i = 0; i < entries.size(); ++i) s += (i ? "," : "") + entries[i];
  return s + "]}";
}

// An entry with one key's value replaced (or the key removed when `value` is empty).
std::string EntryWith(const std::string& key, const std::string& value) {
  // Starting from an entry that is accepted as it stands makes the changed key the sole reason for
  // a refusal.
  nlohmann::json e = nlohmann::json::parse(Entry("Gamma"));
  // `value` is itself JSON text: 42 puts in a number, while a text must carry its own quotes. An
  // empty name is therefore written as two quote characters, because an empty `value` takes the
  // key out.
  if (value.empty())
    e.erase(key);
  else
    e[key] = nlohmann::json::parse(value);
  return e.dump();
}

int MoreGamesLines(const LogCapture& log) { return log.CountContaining("More games:"); }

}  // namespace

TEST(GetAppDataParser, PicturesWithoutASchemeAreReadBesideTheCatalogue) {
  // A plain relative address replaces what follows the last slash of the base's path, after the
  // query and fragment are dropped: catalogue.json?v=2#x with a.png gives more-games/a.png. A
  // leading slash keeps scheme, host and port, two slashes keep just the scheme, and an address
  // with its own scheme passes unchanged.
  const struct {
    const char* base;
    const char* address;
    const char* want;
  } cases[] = {
      {"https://h.example/more-games/catalogue.json", "alpha/logo.png", "https://h.example/more-games/alpha/logo.png"},
      {"https://h.example/more-games/catalogue.json?v=2#x", "a.png", "https://h.example/more-games/a.png"},
      {"http://127.0.0.1:8080/site/more-games/c.json", "/root.png", "http://127.0.0.1:8080/root.png"},
      {"https://h.example/c.json", "//cdn.example/a.png", "https://cdn.example/a.png"},
      {"https://h.example", "a.png", "https://h.example/a.png"},
      {"https://h.example/c.json", "https://other.example/a.png", "https://other.example/a.png"},
      {"https://h.example/c.json", "market://details?id=x", "market://details?id=x"},
      {"file:///site/c.json", "a.png", "a.png"},  // only web bases resolve
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveAddress(c.base, c.address), c.want) << c.base << " + " << c.address;

  // In the reader: relative pictures pass with a base and are refused without one.
  nlohmann::json e = nlohmann::json::parse(Entry("Alpha"));
  e["image"] = "alpha/logo.png";
  e["image_cover"] = "alpha/cover.png";
  std::vector<AppData> apps;
  // The base address is the last argument; the empty braces before it keep the default limits, and
  // nullptr means the parsed document is not wanted.
  ASSERT_TRUE(ParseCatalogue(Catalogue({e.dump()}), "Korvanta", apps, nullptr, {}, "https://h.example/m/c.json"));
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].linkLogo, "https://h.example/m/alpha/logo.png");
  EXPECT_EQ(apps[0].linkBanner, "https://h.example/m/alpha/cover.png");
  LogCapture log;
  // Without a base the call still returns true: the result says that the body was readable, not
  // that it held any game. `apps` comes in with the game from the first call and must be emptied.
  ASSERT_TRUE(ParseCatalogue(Catalogue({e.dump()}), "Korvanta", apps));
  EXPECT_TRUE(apps.empty());
  // Both pictures are relative here. The quotes in the searched text keep a line about
  // "image_cover" from being counted as one about "image".
  EXPECT_EQ(log.CountContaining("\"image\" is not a web address"), 1);
}

TEST(GetAppDataParser, LeavesOutTheGameItselfButKeepsItsPlaceInTheNumbering) {
  LogCapture log;
  std::vector<AppData> apps;
  nlohmann::json doc;
  // The fourth argument receives the whole parsed document, which is why "code", a key outside the
  // list, can be read from it below.
  ASSERT_TRUE(ParseCatalogue(Catalogue({Entry("Alpha"), Entry("Korvanta"), Entry("Beta")}), "Korvanta", apps, &doc));
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].id, 0);
  EXPECT_EQ(apps[0].name, "Alpha");
  EXPECT_EQ(apps[0].description, "About Alpha");
  EXPECT_EQ(apps[0].linkDownload, "market://details?id=com.maker.Alpha");
  EXPECT_EQ(apps[0].linkLogo, "https://cdn.maker.example/Alpha/logo.png");
  EXPECT_EQ(apps[0].linkBanner, "https://cdn.maker.example/Alpha/cover.png");
  EXPECT_FLOAT_EQ(apps[0].star, 4.5f);
  EXPECT_EQ(apps[1].id, 2) << "the id is the entry's index, counting the one left out";
  EXPECT_EQ(doc["code"], 0);
  EXPECT_EQ(MoreGamesLines(log), 0) << "leaving out the game itself is not a problem";

  // `apps` still holds two games from the call before, so finding it empty shows that the reader
  // replaces the list instead of adding to it.
  ASSERT_TRUE(ParseCatalogue(Catalogue({Entry("Korvanta")}), "Korvanta", apps));
  EXPECT_TRUE(apps.empty());
  ASSERT_TRUE(ParseCatalogue(Catalogue({Entry("korvanta")}), "Korvanta", apps));
  EXPECT_EQ(apps.size(), 1u) << "only exactly the same name is left out";
}

TEST(GetAppDataParser, BrokenEntriesAreLeftOutWithOneLineEach) {
  // `kept` drives the expectations in the loop: a kept entry gives three games and no log line, a
  // refused one gives two games and one line. `why` just labels a failure.
  struct Case {
    std::string entry;
    bool kept;
    const char* why;
  } cases[] = {
      {EntryWith("star", "\"3.75\""), true, "a rating written as text holding a number"},
      {EntryWith("star", "5"), true, "a whole-number rating"},
      {EntryWith("extra", "[1,2,3]"), true, "other keys are ignored"},
      {EntryWith("star", "\"many\""), false, "a rating text that is no number"},
      {EntryWith("star", "\"4.5 stars\""), false, "a number followed by words"},
      {EntryWith("star", "[4]"), false, "a rating in a list"},
      {EntryWith("star", ""), false, "no rating"},
      {EntryWith("name", "42"), false, "a number where a name stands"},
      {EntryWith("name", "\"\""), false, "an empty name"},
      {EntryWith("name", ""), false, "no name"},
      {EntryWith("description", "null"), false, "a null description"},
      {EntryWith("image", ""), false, "no logo"},
      {EntryWith("image_cover", "{}"), false, "an object where an address stands"},
      {EntryWith("link_download", "\"javascript:alert(1)\""), false, "a script address"},
      {EntryWith("link_download", "\"file:///etc/passwd\""), false, "a file address"},
      {EntryWith("link_download", "\"https://store.example/a b\""), false, "a blank inside the address"},
      {EntryWith("link_download", "\"https://store.example/\\u001b[2J\""), false, "a control byte inside the address"},
      {EntryWith("link_download", "\"https://\""), false, "a scheme and nothing else"},
      {EntryWith("image", "\"market://details?id=x\""), false, "a picture from the store's scheme"},
      {EntryWith("image", "\"ftp://cdn.example/logo.png\""), false, "a picture over ftp"},
      {EntryWith("name", "\"" + std::string(121, 'n') + "\""), false, "a name over the cap"},
      {EntryWith("description", "\"" + std::string(1001, 'd') + "\""), false, "a description over the cap"},
      {"[1,2]", false, "a list where an entry stands"},
      {"\"Alpha\"", false, "a text where an entry stands"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::vector<AppData> apps;
    // The entry under test stands between two good ones, at index 1. With the rating "many" the
    // result is Alpha with id 0 and Beta with id 2; with "3.75" ids 0, 1 and 2 are there. Either
    // way a bad entry must not cost its neighbours.
    ASSERT_TRUE(ParseCatalogue(Catalogue({Entry("Alpha"), c.entry, Entry("Beta")}), "Korvanta", apps)) << c.why;
    // This has to stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_EQ(apps.size(), c.kept ? 3u : 2u) << c.why;
    EXPECT_EQ(apps.back().id, 2) << c.why;
    // The total and the specific line are both counted: together they prove that the one line
    // written is the one naming entry 1.
    EXPECT_EQ(MoreGamesLines(log), c.kept ? 0 : 1) << c.why;
    if (!c.kept) {
      EXPECT_EQ(log.CountContaining("catalogue entry 1 left out"), 1) << c.why;
    }
  }
}

TEST(GetAppDataParser, UnusableBodiesGiveNothingWithOneLine) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "[";
  // In the first UTF-8 case \xc3 opens a two-byte character, but the closing quote follows where a
  // continuation byte is due. \xff and \xfe cannot occur in UTF-8 at all. The reader has to turn
  // such parser errors into a false result, not let an exception out.
  struct Case {
    std::string body;
    const char* why;
  } cases[] = {
      {"", "an empty body"},
      {"<html>Service unavailable</html>", "a web page"},
      {"{\"data\":[" + Entry("Alpha"), "cut off"},
      {"[" + Entry("Alpha") + "]", "a list where the object stands"},
      {"{\"data\":{\"0\":" + Entry("Alpha") + "}}", "an object where the list stands"},
      {"{\"data\":\"[]\"}", "the list as a text"},
      {"{\"items\":[" + Entry("Alpha") + "]}", "no \"data\" key"},
      {"{\"data\":[{\"name\":\"Caf\xc3\"}]}", "ill-formed UTF-8 inside a text"},
      {"{\"data\":[{\"name\":\"\xff\xfe\"}]}", "bytes that are never UTF-8"},
      {"{\"data\":[], \"x\":" + deep + "}", "nesting far too deep"},
      {"{\"data\":[{\"star\":1e999}]}", "a number too large for a double"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // The list starts with one element, so the emptiness check below proves that a failed read
    // clears it and leaves no stale games behind.
    std::vector<AppData> apps{AppData{}};
    EXPECT_FALSE(ParseCatalogue(c.body, "Korvanta", apps)) << c.why;
    EXPECT_TRUE(apps.empty()) << c.why;
    EXPECT_EQ(MoreGamesLines(log), 1) << c.why;
  }
  LogCapture log;
  std::vector<AppData> apps;
  // Copies of one entry are not merged, so the cap alone shortens this list. Going over it is no
  // failure: the call returns true and keeps the first part.
  std::vector<std::string> many(150, Entry("Alpha"));
  EXPECT_TRUE(ParseCatalogue(Catalogue(many), "Korvanta", apps));
  EXPECT_EQ(apps.size(), CatalogueLimits{}.maxEntries);
  EXPECT_EQ(MoreGamesLines(log), 1) << "the entries past the cap, once";
}

TEST(GetAppDataParser, OnlyWebAndStoreAddressesAreOpened) {
  // The whole address is judged, not just its scheme: a leading blank, a control byte, shell
  // characters such as $( and backquotes, or nothing after the scheme all refuse it.
  struct Case {
    const char* url;
    bool open;
  } cases[] = {
      {"https://store.example/app", true},
      {"http://store.example/app", true},
      {"market://details?id=a.b", true},
      {"itms-apps://itunes.example/app/id1", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https://a.example/\x0b", false},
      {"https://a.example/\x1b[2J", false},
      {"https://a.example/\x7f", false},
      {"https://a.example/$(id)`x`", false},
      {" https://a.example/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::Application::CanOpenURL(c.url), c.open) << c.url;
  // The scheme is compared without regard to case. A store address may be opened but is not a web
  // address, which is why it serves as a download link and not as a picture.
  EXPECT_TRUE(engine::IsWebAddress("HTTP://cdn.example/a.png"));
  EXPECT_FALSE(engine::IsWebAddress("market://details?id=a.b"));
}

// Random bodies made from a good catalogue by flipping, cutting, repeating
// and splicing bytes and JSON tokens. Whatever comes in, what comes out is
// only games the screens can show: ids rising and within the list, names
// that are not the game's own, addresses the game would open, one line per
// body that gives nothing.
TEST(GetAppDataParser, SeededRandomBodiesKeepTheReadersPromises) {
  // The seed already holds the game's own name and a rating written as text, so light damage still
  // leads through those branches.
  const std::string seed = Catalogue({Entry("Alpha"), Entry("Korvanta"), EntryWith("star", "\"4.1\""), Entry("Beta")});
  const char* tokens[] = {"{",
                          "}",
                          "[",
                          "]",
                          ",",
                          ":",
                          "\"",
                          "\\u0000",
                          "\\ud800",
                          "null",
                          "1e308",
                          "-0",
                          "\xc3",
                          "\xed\xa0\x80",
                          "\"data\"",
                          "\"name\"",
                          "\"Korvanta\"",
                          "\"star\"",
                          "\"javascript:x\""};
  // A fixed seed makes a failing run repeatable with the same standard library. The distribution's
  // mapping is not fixed by the C++ standard, so another library may produce other bodies.
  std::mt19937 rng(20240517);
  // Gives 0 to n - 1. `n` must not be 0, or n - 1 would wrap round to the largest size_t.
  auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
  int parsed = 0;
  for (int iter = 0; iter < 3000; ++iter) {
    std::string body = seed;
    const int edits = 1 + int(pick(4));
    // An edit can empty the body, and pick(0) is not allowed, so the loop ends there.
    for (int e = 0; e < edits && !body.empty(); ++e) {
      const size_t at = pick(body.size());
      switch (pick(5)) {
        case 0: body[at] = char(pick(256)); break;
        // erase and substr clamp their length at the end of the string, so `at` plus the count may
        // run past it.
        case 1: body.erase(at, 1 + pick(8)); break;
        case 2: body.insert(at, tokens[pick(std::size(tokens))]); break;
        case 3: body.insert(at, body.substr(at, pick(40))); break;
        case 4: body.resize(at); break;
      }
    }
    LogCapture log;
    std::vector<AppData> apps;
    const bool ok = ParseCatalogue(body, "Korvanta", apps);
    parsed += ok;
    if (!ok) {
      EXPECT_TRUE(apps.empty());
      EXPECT_EQ(MoreGamesLines(log), 1) << body;
    }
    // Starting at -1 lets id 0 pass. The strict comparison also rules out two games with the same
    // id.
    int last = -1;
    for (const AppData& a : apps) {
      EXPECT_GT(a.id, last) << body;
      last = a.id;
      EXPECT_NE(a.name, "Korvanta");
      EXPECT_FALSE(a.name.empty());
      EXPECT_TRUE(engine::Application::CanOpenURL(a.linkDownload)) << a.linkDownload;
      EXPECT_TRUE(engine::IsWebAddress(a.linkLogo)) << a.linkLogo;
      EXPECT_TRUE(engine::IsWebAddress(a.linkBanner)) << a.linkBanner;
    }
    // The EXPECT checks do not leave the loop, so this stops at the first bad body instead of
    // reporting thousands.
    if (::testing::Test::HasFailure()) break;
  }
  // Without this floor the run could pass with every body refused, and the checks on the games
  // would never have been reached.
  EXPECT_GT(parsed, 100) << "the mutations keep enough bodies readable to reach the entries";
}
