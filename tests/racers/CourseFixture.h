// A headless course for racer and builder tests: a private asset folder
// with the shipped template catalogue and levels written by the test, a
// fresh engine, the course templates, a game flow controller that is only
// data (never started) and three progress bars.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/Bonus.h"
#include "content/Course.h"
#include "engine/assets/Assets.h"
#include "engine/core/TestWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/CharacterProgress.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "world/MapManger.h"

struct CourseFixture : ::testing::Test {
  std::string dir, oldRoot;
  std::unique_ptr<engine::TestWorld> world;
  std::vector<std::string> levels;
  GameManager* gm = nullptr;
  std::vector<engine::Ref<CharacterProgress>> bars;

  void SetUp() override {
    dir = std::string(KORVANTA_TEST_TMP) + "/course-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/assets/levels");
    oldRoot = engine::Assets::Root();
    for (const char* f : {"PrefabsCache", "ShopData", "EnemySkinData"})
      std::filesystem::copy_file(oldRoot + "/" + f + ".json", dir + "/assets/" + f + ".json");
    engine::Assets::SetRoot(dir + "/assets");
    AssetDataCache::Unload();
    PrefabsCache::Unload();
    ASSERT_TRUE(engine::Prefs::Open(dir + "/data"));
    Fresh();
  }
  /// A fresh engine with the templates, the flow controller and the bars
  /// (the level list and the catalogue stay).
  void Fresh() {
    world = std::make_unique<engine::TestWorld>();
    bars.clear();
    content::RegisterCourseTemplates();
    content::RegisterRacerTemplates();
    content::RegisterBonusTemplates();
    // The flow controller as data only: inactive, so it never loads scenes.
    engine::GameObject* g = engine::GameObject::Create("GameManager");
    g->SetActive(false);
    gm = g->AddComponent<GameManager>();
    GameManager::Instance = gm;
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* bar = engine::GameObject::Create("Bar" + std::to_string(i));
      engine::GameObject* fill = engine::GameObject::Create("Fill", bar);
      auto* rect = fill->AddComponent<engine::RectTransform>();
      bars.emplace_back(bar->AddComponentWith<CharacterProgress>([&](CharacterProgress& c) { c.imgProgess = rect; }));
    }
  }
  void TearDown() override {
    world.reset();
    engine::Prefs::Close();
    AssetDataCache::Unload();
    PrefabsCache::Unload();
    engine::Assets::SetRoot(oldRoot);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/assets/" + name + ".json") << text;
  }
  /// Adds a level to the list; returns its index.
  int AddLevel(const std::string& json) {
    const std::string name = "levels/l" + std::to_string(levels.size());
    Write(name, json);
    levels.push_back(name);
    std::string list = R"({"levels":[)";
    for (size_t i = 0; i < levels.size(); ++i) list += (i ? ",\"" : "\"") + levels[i] + "\"";
    Write("AssetDataCache", list + "]}");
    AssetDataCache::Unload();
    return int(levels.size()) - 1;
  }
  /// Builds level `index` (as the game scene would) and lets the racers bind.
  MapManger* Build(int index, int curZone = 0) {
    DataCache::CurrentLevel(index);
    gm->curZone = curZone;
    MapManger* m = content::BuildCourse(bars);
    world->Frames(2);
    return m;
  }
};
