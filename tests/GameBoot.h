// The whole game booted headless on levels of a test's own (built with
// TestLevel.h). A test folder per test holds a copy of the
// shipped settings assets (catalogues, service settings), the test's level
// list and the player's data; today's daily reward is taken, so the game
// comes up on the home screen (the calendar's window has tests of its own).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ShippedAssets.h"
#include "TestLevel.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "services/CheckDay.h"
#include "services/DailyReward.h"
#include "ui/Screens.h"
#include "world/LevelData.h"

namespace testgame {

struct GameBoot : ::testing::Test {
  std::string dir, oldRoot;
  std::unique_ptr<engine::TestWorld> world;

  /// `folder` names the test folder; `levels` are file stems (under
  /// levels/) with their JSON, in list order.
  void StartGame(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& levels) {
    oldRoot = engine::Assets::Root();
    dir = testassets::FreshGameFolder(folder, oldRoot);
    SetLevels(levels);
    engine::Assets::SetRoot(dir + "/assets");
    AssetDataCache::Unload();
    engine::Application::Reset();
    CheckDay::ResetForTest();
    world = std::make_unique<engine::TestWorld>();
    engine::Input::Reset();
    engine::Input::screenSize(engine::Vec2(540.0f, 960.0f));
    ASSERT_TRUE(engine::Prefs::Open(dir + "/data"));
    DailyRewards::SetClock([] { return std::chrono::system_clock::from_time_t(1798106400); });
    engine::Prefs::SetString(DailyRewards::kClaimKey,
                             "1," + DailyRewards::DateText(DailyRewards::LocalDayNumber(DailyRewards::Now())));
  }
  void TearDown() override {
    DailyRewards::SetClock(nullptr);
    world.reset();
    engine::Input::Reset();
    engine::Application::Reset();
    engine::Prefs::Close();
    CheckDay::ResetForTest();
    AssetDataCache::Unload();
    engine::Assets::SetRoot(oldRoot);
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/assets/" + name + ".json") << text;
  }
  /// Writes the levels and their list; the list is read again at its next use.
  void SetLevels(const std::vector<std::pair<std::string, std::string>>& levels) {
    std::string list;
    for (const auto& [stem, json] : levels) {
      Write("levels/" + stem, json);
      list += std::string(list.empty() ? "" : ",") + "\"levels/" + stem + "\"";
    }
    Write("AssetDataCache", R"({"levels":[)" + list + "]}");
    AssetDataCache::Unload();
  }
  /// Replaces `from` with `to` in a copied settings asset (an ad network's
  /// fill or failure, say).
  void EditAsset(const std::string& name, const std::string& from, const std::string& to) {
    std::ifstream in(dir + "/assets/" + name + ".json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    const size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << name << " holds no " << from;
    s.replace(at, from.size(), to);
    Write(name, s);
  }

  /// Loads the loading scene and runs until the game scene is up.
  void Boot() {
    content::RegisterContent();
    engine::SceneManager::LoadScene(int(SceneId::Loading));
    world->Frames(6);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), int(SceneId::GameScene));
  }
  GameManager& gm() { return *GameManager::Instance; }
  UIManager& ui() { return *UIManager::Instance(); }
  static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  /// Quits and starts the game's engine again on the same data folder.
  void Restart() {
    world.reset();
    engine::Prefs::Close();
    world = std::make_unique<engine::TestWorld>();
    ASSERT_TRUE(engine::Prefs::Open(dir + "/data"));
  }
};

}  // namespace testgame
