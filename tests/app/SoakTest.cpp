// The soak run: what counts as unbounded, and a short real run round a small
// level list through the result screens' reloads (Next after wins, Replay
// after losses, and the wrap from the last level to the first).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "../ShippedAssets.h"
#include "app/RaceSim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "world/LevelData.h"

namespace {

std::vector<sim::SoakSample> Steady(int races, int levels) {
  std::vector<sim::SoakSample> out;
  for (int i = 0; i < races; ++i) {
    sim::SoakSample s;
    s.race = i + 1;
    s.level = i % levels + 1;
    s.residentKiB = 40000;
    // Longer levels hold more objects: the level, not the race, sets the count.
    s.objects = 3000 + 50 * s.level;
    s.tweens = 3;
    s.coroutines = 1;
    s.spawned = 20;
    out.push_back(s);
  }
  return out;
}

}  // namespace

TEST(Soak, FaultsNameMemoryDriftAndGrowingCounts) {
  struct Case {
    const char* why;
    std::function<void(std::vector<sim::SoakSample>&)> change;
    const char* fault;  // nullptr: none
  } cases[] = {
      {"steady", [](auto&) {}, nullptr},
      {"memory 4 % up", [](auto& s) { s.back().residentKiB = 41600; }, nullptr},
      {"memory 5 % up", [](auto& s) { s.back().residentKiB = 42000; }, "resident memory after race 20"},
      {"memory 6 % down", [](auto& s) { s.back().residentKiB = 37600; }, "resident memory"},
      {"handed-out copies pile up (nothing gives them back)",
       [](auto& s) {
         for (size_t i = 0; i < s.size(); ++i) s[i].spawned = 20 + 19 * int(i);
       },
       "spawned copies keep growing"},
      {"one tween left behind per race",
       [](auto& s) {
         for (size_t i = 0; i < s.size(); ++i) s[i].tweens = 3 + int(i);
       },
       "tweens keep growing"},
      {"objects up a little once (a cache filling)",
       [](auto& s) {
         for (size_t i = 30; i < s.size(); ++i) s[i].objects += 60;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<sim::SoakSample> samples = Steady(60, 10);
    c.change(samples);
    const std::vector<std::string> faults = sim::SoakFaults(samples);
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
  // Later levels are longer: counts rising over the first lap are not growth.
  std::vector<sim::SoakSample> firstLap = Steady(60, 60);
  EXPECT_TRUE(sim::SoakFaults(firstLap).empty());
  // Fewer races than the reference: nothing to compare yet.
  std::vector<sim::SoakSample> few = Steady(12, 3);
  few.back().residentKiB *= 2;
  EXPECT_TRUE(sim::SoakFaults(few).empty());
}

TEST(Soak, RacesRoundASmallListThroughTheResultScreensStayBounded) {
  engine::Log::SetConsole(false);
  const std::string oldRoot = engine::Assets::Root();
  const std::string dir = testassets::FreshGameFolder("soak", KORVANTA_ASSET_DIR);
  // Two race levels, one the careless player loses on, and a bonus level.
  const char* levels[] = {"level_001", "level_003", "level_008"};
  std::string list;
  for (const char* l : levels) {
    std::filesystem::copy_file(std::string(KORVANTA_ASSET_DIR) + "/levels/" + l + ".json",
                               dir + "/assets/levels/" + l + ".json");
    list += std::string(list.empty() ? "" : ",") + "\"levels/" + l + "\"";
  }
  std::ofstream(dir + "/assets/AssetDataCache.json") << R"({"levels":[)" + list + "]}";
  engine::Assets::SetRoot(dir + "/assets");
  AssetDataCache::Unload();
  for (sim::Policy player : {sim::Policy::Bot, sim::Policy::Hold}) {
    SCOPED_TRACE(sim::PolicyName(player));
    sim::SoakOptions o;
    o.races = 15;
    o.player = player;
    int heard = 0;
    const sim::SoakResult r = sim::RunSoak(o, [&](const sim::SoakSample&) { ++heard; });
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.samples.size(), 15u);
    EXPECT_EQ(heard, 15);
    std::set<std::string> results;
    for (size_t i = 0; i < r.samples.size(); ++i) {
      EXPECT_EQ(r.samples[i].level, int(i % 3) + 1)
          << "level after level, wrapping round the list (race " << i + 1 << ")";
      results.insert(r.samples[i].result);
      EXPECT_GT(r.samples[i].residentKiB, 0);
    }
    EXPECT_TRUE(results.count("Bonus"));
    if (player == sim::Policy::Hold)
      EXPECT_TRUE(results.count("Loss")) << "the Replay path is taken";
    else
      EXPECT_TRUE(results.count("Win")) << "the Next path is taken";
    // Three laps to fill the caches (and to see the pool record swept), then two more must not add.
    const std::vector<std::string> faults = sim::SoakFaults(r.samples, 9);
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
  AssetDataCache::Unload();
  engine::Assets::SetRoot(oldRoot);
  engine::Log::SetConsole(true);
}
