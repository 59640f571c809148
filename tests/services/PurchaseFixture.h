// A small world for purchase tests: a settings store in a folder of the
// test's own, the sandbox store with quick clocks and no sheet, and the
// purchase manager on an object of its own. Restart() quits and starts the
// game again on the same data, as a new run of the app would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/prefs/Prefs.h"
#include "services/Purchaser.h"
#include "services/StoreSandbox.h"
#include "services/StoreSandboxSheet.h"

namespace purchasetest {

using namespace GameCommon::IapPurchase;

inline const std::string kRemoveAds = "com.korvanta.removeads";

struct PurchaseFixture : ::testing::Test {
  std::string dir;
  std::unique_ptr<engine::TestWorld> world;
  StoreSandboxSettings settings;
  std::shared_ptr<StoreSandbox> store;
  RuntimePlatform oldPlatform = Purchaser::platform;

  void SetUp() override {
    dir =
        std::string(KORVANTA_TEST_TMP) + "/purchase-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    // The purchase lines are checked through captures; the console would only repeat them.
    engine::Log::SetConsole(false);
    ASSERT_TRUE(engine::Prefs::Open(dir));
    world = std::make_unique<engine::TestWorld>();
    Purchaser::ResetStore();
    // The shipped store settings, quicker, and answered by the setting.
    settings = StoreSandboxSettings::Load();
    ASSERT_FALSE(settings.catalogue.empty()) << "the shipped StoreSandbox asset lists the products";
    settings.initDelay = 0.1f;
    settings.answerDelay = 0.5f;
    settings.sheet = SandboxSheet::Never;
  }
  void TearDown() override {
    world.reset();
    StorePurchasing::SetBackend(nullptr);
    Purchaser::ResetStore();
    Purchaser::platform = oldPlatform;
    engine::Prefs::Close();
    engine::Log::SetConsole(true);
  }

  /// A new sandbox on the current settings (its records are in the store
  /// folder, so they carry over), the purchase manager, and the store's
  /// initialisation run to its end.
  Purchaser* Start(bool waitForStore = true) {
    store = std::make_shared<StoreSandbox>(settings);
    StorePurchasing::SetBackend(store);
    Purchaser* p = engine::GameObject::Create("Purchaser")->AddComponent<Purchaser>();
    if (waitForStore) world->Seconds(0.2);
    return p;
  }
  void Restart() {
    world.reset();
    Purchaser::ResetStore();
    engine::Prefs::Close();
    ASSERT_TRUE(engine::Prefs::Open(dir));
    world = std::make_unique<engine::TestWorld>();
  }
  /// A run killed while the game records a remove-ads purchase, before the
  /// store hears Complete. The run is a child process that opens the file
  /// itself (a connection never crosses a fork); the store and a fresh
  /// world are open again afterwards.
  void KillInsideAPurchase() {
    world.reset();
    engine::Prefs::Close();
    EXPECT_EXIT(
        {
          engine::Prefs::Open(dir);
          engine::TestWorld w;
          Purchaser* p = Start(false);
          w.Seconds(0.2);
          p->BuyProduct(kRemoveAds, [] { _exit(7); }, {}, {});
          w.Seconds(1.0);
          _exit(1);
        },
        ::testing::ExitedWithCode(7), "");
    ASSERT_TRUE(engine::Prefs::Open(dir));
    world = std::make_unique<engine::TestWorld>();
  }
  static bool Pending(const std::string& id) {
    return engine::Prefs::HasKey(std::string(StoreSandbox::kPendingPrefix) + id);
  }
};

/// Counts each callback of one request.
struct Calls {
  int complete = 0, fail = 0, notAvailable = 0;
  void Buy(Purchaser& p, const std::string& key) {
    p.BuyProduct(
        key, [this] { ++complete; }, [this] { ++fail; }, [this] { ++notAvailable; });
  }
};

}  // namespace purchasetest
