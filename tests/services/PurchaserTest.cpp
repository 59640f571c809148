// The purchase manager over the sandbox store: the three outcomes, requests
// the store cannot serve, purchases delivered again after an interrupted
// run, callbacks whose screen has gone, restore by platform, and the
// recorded state as the settings store holds it.
#include <unistd.h>

#include "../KillAtWrite.h"
#include "PurchaseFixture.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "ui/FrameBase.h"

using namespace engine;
using namespace purchasetest;

namespace {

// One way the store can answer and what must follow from it: whether the product counts as bought,
// how often each callback runs, and the exact log line.
struct Outcome {
  const char* why;
  SandboxOutcome outcome;
  bool bought;
  int complete, fail;
  std::string line;
};

TEST_F(PurchaseFixture, EachOutcomeRunsItsCallbackOnceAndRecordsOnlyASale) {
  const Outcome rows[] = {
      {"success", SandboxOutcome::Succeed, true, 1, 0, "ProcessPurchase: PASS. Product: '" + kRemoveAds + "'"},
      {"declined", SandboxOutcome::Fail, false, 0, 1,
       "OnPurchaseFailed: FAIL. Product: '" + kRemoveAds + "', PurchaseFailureReason: PaymentDeclined"},
      {"cancelled", SandboxOutcome::Cancel, false, 0, 1,
       "OnPurchaseFailed: FAIL. Product: '" + kRemoveAds + "', PurchaseFailureReason: UserCancelled"},
  };
  for (const Outcome& row : rows) {
    SCOPED_TRACE(row.why);
    // Records from the row before would change the next one, since an owned product is not sold
    // twice. They are deleted while the store is open, and Restart() then gives the row a world of
    // its own.
    Prefs::DeleteAll();
    Restart();
    settings.outcome = row.outcome;
    LogCapture log;
    Purchaser* p = Start();
    ASSERT_EQ(log.Count("OnInitialized: PASS"), 1);
    Calls calls;
    calls.Buy(*p, kRemoveAds);
    EXPECT_EQ(log.Count("Purchasing product asychronously: '" + kRemoveAds + "'"), 1);
    EXPECT_EQ(calls.complete + calls.fail, 0) << "the outcome arrives later, not inside the request";
    // The fixture sets the answer delay to 0.5 seconds, so 0.6 is just enough for the outcome to
    // arrive.
    world->Seconds(0.6);
    EXPECT_EQ(calls.complete, row.complete);
    EXPECT_EQ(calls.fail, row.fail);
    EXPECT_EQ(calls.notAvailable, 0);
    EXPECT_EQ(log.Count(row.line), 1);
    EXPECT_EQ(p->CheckProductPurchase(kRemoveAds), row.bought);
    // The default of -1 tells a key that was never written from one that holds 0. A failed
    // purchase that stored 0 would look unbought to the player but would fail here.
    EXPECT_EQ(Prefs::GetInt(kRemoveAds, -1), row.bought ? 1 : -1) << "nothing is written for a failed purchase";
    EXPECT_EQ(DataCache::RemovedAds(), row.bought);
    EXPECT_FALSE(Pending(kRemoveAds)) << "answered purchases leave nothing pending";
    world->Seconds(2.0);
    EXPECT_EQ(calls.complete, row.complete) << "exactly once";
    EXPECT_EQ(calls.fail, row.fail);

    // The next run delivers nothing again.
    Restart();
    // Lines of the sale itself are cleared first, so a ProcessPurchase line found now can only
    // come from a delivery at the new start.
    log.Clear();
    Start();
    EXPECT_EQ(log.CountContaining("ProcessPurchase"), 0);
  }
}

TEST_F(PurchaseFixture, RequestsTheStoreCannotServeRunNotAvailableAtOnce) {
  // Despite its name, this is the start of the line logged when a request is passed on to the
  // store. Its absence below shows that the store was not asked at all.
  const std::string notListed = "Purchasing product asychronously";
  // Before the store has answered its initialisation.
  {
    LogCapture log;
    Purchaser* p = Start(/*waitForStore=*/false);
    // One frame is meant to be shorter than the store's 0.1 second start delay, so the request
    // reaches a manager that is not initialised yet. It is refused at once and not queued: two
    // seconds later the store has long been up, and still no purchase follows.
    world->Frames(1);
    Calls calls;
    calls.Buy(*p, kRemoveAds);
    EXPECT_EQ(calls.notAvailable, 1);
    EXPECT_EQ(log.Count("BuyProductID FAIL. Not initialized."), 1);
    world->Seconds(2.0);
    EXPECT_EQ(calls.complete + calls.fail, 0) << "no purchase was started";
    EXPECT_FALSE(p->CheckProductPurchase(kRemoveAds));
  }
  // A product the store does not sell, and one the list does not have.
  for (const char* key : {"com.korvanta.unknown", ""}) {
    SCOPED_TRACE(key);
    Restart();
    settings.catalogue.push_back({"com.korvanta.other", "Other", 0.99f});
    LogCapture log;
    Purchaser* p = Start();
    Calls calls;
    calls.Buy(*p, key);
    EXPECT_EQ(calls.notAvailable, 1);
    EXPECT_EQ(
        log.Count("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"),
        1);
    EXPECT_EQ(log.CountContaining(notListed), 0);
  }
}

TEST_F(PurchaseFixture, AFailedInitialisationIsLoggedAndNeverRetriedInTheRun) {
  struct Row {
    const char* why;
    std::optional<InitializationFailureReason> failure;
    bool emptyCatalogue;
    const char* line;
  } rows[] = {
      {"store unavailable", InitializationFailureReason::PurchasingUnavailable, false,
       "OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"},
      {"nothing the store sells", std::nullopt, true,
       "OnInitializeFailed InitializationFailureReason:NoProductsAvailable"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Restart();
    // Settings are read afresh for each row, because a row may have emptied the catalogue or set a
    // failure that must not carry over to the next.
    settings = StoreSandboxSettings::Load();
    settings.initDelay = 0.1f;
    settings.initFailure = row.failure;
    if (row.emptyCatalogue) settings.catalogue.clear();
    LogCapture log;
    Purchaser* p = Start();
    EXPECT_EQ(log.Count(row.line), 1);
    world->Seconds(3.0);
    // The text searched for is part of both "OnInitialized" and "OnInitializeFailed". A count of
    // one therefore rules out a second failure as well as a late success.
    EXPECT_EQ(log.CountContaining("OnInitialize"), 1) << "no retry within the run";
    Calls calls;
    calls.Buy(*p, kRemoveAds);
    EXPECT_EQ(calls.notAvailable, 1);
    EXPECT_EQ(log.Count("BuyProductID FAIL. Not initialized."), 1);
  }
}

// Killed after the game recorded the purchase and before the store heard
// Complete: the next start delivers it again, it stays recorded once, and
// then it is complete for good.
TEST_F(PurchaseFixture, APurchaseInterruptedBeforeItIsCompletedComesAgainAtTheNextStart) {
  KillInsideAPurchase();
  // An ASSERT that fails inside the helper ends the helper and not this test, so the test has to
  // stop itself before it goes on without an open store or a world.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Pending(kRemoveAds)) << "the store still waits for the game to complete it";

  LogCapture log;
  Purchaser* p = Start();
  // The new run has made no request, so the manager logs the purchase as delivered without one
  // instead of with the usual PASS line. It must still record the sale, set the remove-ads flag
  // and let the store complete it.
  EXPECT_EQ(
      log.Count("ProcessPurchase: recorded a purchase delivered without a request. Product: '" + kRemoveAds + "'"), 1);
  EXPECT_FALSE(Pending(kRemoveAds));
  EXPECT_TRUE(p->CheckProductPurchase(kRemoveAds));
  EXPECT_TRUE(DataCache::RemovedAds());

  Restart();
  log.Clear();
  Start();
  EXPECT_EQ(log.CountContaining("ProcessPurchase"), 0) << "completed purchases are not delivered again";
}

// A purchase delivered at launch (left pending by a run killed before it was
// completed) is recorded whole: the product, the remove-ads flag and the
// store's completion, or none of them and it comes again.
TEST_F(PurchaseFixture, ADeliveredPurchaseIsSavedWholeOrNotAtAll) {
  KillInsideAPurchase();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Pending(kRemoveAds));
  const kill_test::Outcome o = kill_test::KillAtEveryWrite(dir, [&] { Start(); });
  kill_test::ExpectAllOrNothing(o);
  // All-or-nothing alone would also hold for a start that recorded nothing. These three checks fix
  // what the finished state is: the product and the flag are both stored as 1, and the pending
  // record is gone.
  EXPECT_EQ(o.after.at(kRemoveAds), "int 1");
  EXPECT_EQ(o.after.at("REMOVEDADS"), "int 1");
  EXPECT_EQ(o.after.count(std::string(StoreSandbox::kPendingPrefix) + kRemoveAds), 0u);
}

// The player pays on the store's sheet after the game let go of the store
// (it quit with the sheet up): no request exists in the next run, and the
// purchase is still the player's.
TEST_F(PurchaseFixture, APurchasePaidWhileTheGameWasGoneIsRecordedWithoutARequest) {
  settings.sheet = SandboxSheet::Always;
  Purchaser* p = Start();
  Calls calls;
  calls.Buy(*p, kRemoveAds);
  world->Frames(2);
  ASSERT_TRUE(store->sheetOpen());
  auto* sheet = FindObjectOfType<StoreSandboxSheet>();
  ASSERT_NE(sheet, nullptr);
  // The manager goes while the sheet is up, which leaves the store without a listener. The sheet
  // is not part of the manager's object and can still be pressed.
  DestroyImmediate(p->gameObject());
  sheet->btnConfirm->Press();
  EXPECT_EQ(calls.complete, 0);
  EXPECT_TRUE(Pending(kRemoveAds)) << "paid, and kept for the next run";
  // With no manager there was nobody to record the sale, so the product's key is still unwritten.
  // The pending record is all that carries the payment into the next run.
  EXPECT_EQ(Prefs::GetInt(kRemoveAds, -1), -1);

  Restart();
  settings.sheet = SandboxSheet::Never;
  Purchaser* next = Start();
  EXPECT_TRUE(next->CheckProductPurchase(kRemoveAds));
  EXPECT_TRUE(DataCache::RemovedAds()) << "the remove-ads purchase does to the player data what it does when asked for";
  EXPECT_FALSE(Pending(kRemoveAds));
  EXPECT_EQ(calls.complete, 0) << "the last run's callback is gone with its run";
}

// A screen that asked and then closed (hidden, or destroyed with its scene).
struct AskingPanel : GameCommon::UI::FrameBase {
  Ref<GameObject> btnRemoveAds;
  int answered = 0;
  void Ask() {
    Purchaser::Instance()->BuyProduct(kRemoveAds,
                                      [self = Ref<AskingPanel>(this)] {
                                        if (!self) return;
                                        ++self->answered;
                                        if (self->btnRemoveAds) self->btnRemoveAds->SetActive(false);
                                        DataCache::RemovedAds(true);
                                      },
                                      {}, {});
  }
};

TEST_F(PurchaseFixture, ACallbackWhoseScreenHasClosedDoesNoHarmAndThePurchaseIsRecorded) {
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "screen destroyed" : "screen hidden");
    Prefs::DeleteAll();
    Restart();
    Start();
    GameObject* screen = GameObject::Create("Home");
    GameObject* button = GameObject::Create("RemoveAds", screen);
    auto* panel = screen->AddComponentWith<AskingPanel>([&](AskingPanel& a) { a.btnRemoveAds = button; });
    const Ref<AskingPanel> asked(panel);
    world->Frames(1);
    panel->Ask();
    // The answer is still half a second away, so in both variants the screen closes while the
    // purchase is running. A hidden panel still exists and its callback does its work; a destroyed
    // one makes the callback return at its first line.
    if (destroyed)
      DestroyImmediate(screen);
    else
      panel->Hide();
    LogCapture log;
    world->Seconds(0.6);
    EXPECT_EQ(log.Count("ProcessPurchase: PASS. Product: '" + kRemoveAds + "'"), 1);
    EXPECT_EQ(Prefs::GetInt(kRemoveAds, 0), 1);
    // When the screen was destroyed, its callback returned before it could set the flag. The flag
    // being set in that case too shows that the purchase manager records it without help from the
    // screen.
    EXPECT_TRUE(DataCache::RemovedAds());
    EXPECT_FALSE(Pending(kRemoveAds));
    if (!destroyed) {
      EXPECT_EQ(asked->answered, 1);
      EXPECT_FALSE(button->activeSelf());
    } else {
      EXPECT_FALSE(asked);
    }
  }
}

// The start scene's purchase manager: it starts the store itself and keeps
// listening while the game scene is loaded again.
TEST_F(PurchaseFixture, TheStartScenesPurchaserOutlivesGameSceneLoads) {
  // Start() is not used here, since the scene brings its own manager and a second one would
  // confuse the test. The sandbox must be in place before the scene loads, because that manager
  // starts the store by itself.
  store = std::make_shared<StoreSandbox>(settings);
  StorePurchasing::SetBackend(store);
  content::RegisterContent();
  SceneManager::LoadScene(int(SceneId::Loading));
  world->Frames(6);
  ASSERT_EQ(SceneManager::GetActiveScene().buildIndex(), int(SceneId::GameScene));
  world->Seconds(0.2);
  Purchaser* p = Purchaser::Instance();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(store->initialized());
  Calls calls;
  calls.Buy(*p, p->KeysData().ListProduct[0].key);
  // The scene is loaded again with the purchase under way, as 0.5 seconds must pass before the
  // answer. The callback can run only if the same manager, with the request it stored, survives
  // the load.
  SceneManager::LoadScene(int(SceneId::GameScene));
  world->Seconds(0.6);
  EXPECT_EQ(Purchaser::Instance(), p);
  EXPECT_EQ(calls.complete, 1);
  EXPECT_TRUE(DataCache::RemovedAds());
}

TEST_F(PurchaseFixture, RestoreRunsOnlyOnApplePlatforms) {
  // Bought in an earlier run.
  {
    Purchaser* p = Start();
    Calls calls;
    calls.Buy(*p, kRemoveAds);
    world->Seconds(0.6);
    ASSERT_EQ(calls.complete, 1);
  }
  struct Row {
    const char* why;
    RuntimePlatform platform;
    bool initialised, ownedInStore;
    bool result;
    std::vector<std::string> lines;
    int nothing, fail, complete;
    int stored;  // under the product's key after the restore
  } rows[] = {
      {"this build",
       Purchaser::platform,
       true,
       true,
       false,
       {std::string("RestorePurchases FAIL. Not supported on this platform. Current = ") +
        ToString(Purchaser::platform)},
       0,
       1,
       0,
       1},
      {"Android",
       RuntimePlatform::Android,
       true,
       true,
       false,
       {"RestorePurchases FAIL. Not supported on this platform. Current = Android"},
       0,
       1,
       0,
       1},
      {"not initialised",
       RuntimePlatform::IPhone,
       false,
       true,
       false,
       {"RestorePurchases FAIL. Not initialized."},
       0,
       1,
       0,
       1},
      {"iPhone, owned",
       RuntimePlatform::IPhone,
       true,
       true,
       true,
       {"RestorePurchases started ...",
        "RestorePurchases continuing: True. If no further messages, no purchases available to restore."},
       0,
       0,
       1,
       1},
      {"macOS, nothing owned",
       RuntimePlatform::OSX,
       true,
       false,
       false,
       {"RestorePurchases started ...", "Iapp purchase : Nothing to restore",
        "RestorePurchases continuing: True. If no further messages, no purchases available to restore."},
       1,
       0,
       0,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Restart();
    // The game's own record starts at 1 in every row, whatever the row before left there. That
    // gives the final check its meaning: a row that expects 0 proves that the restore itself took
    // the record away.
    Prefs::SetInt(kRemoveAds, 1);
    // Removing the store's ownership record while the game still says bought makes the two
    // disagree. It stays removed for later rows, so a row that needs the product owned has to come
    // before this one.
    if (!row.ownedInStore) Prefs::DeleteKey(std::string(StoreSandbox::kOwnedPrefix) + kRemoveAds);
    Purchaser::platform = row.platform;
    LogCapture log;
    // Without the wait, the restore is asked for before the store has finished starting, which is
    // the "not initialised" case.
    Purchaser* p = Start(row.initialised);
    int nothing = 0, fail = 0, complete = 0;
    EXPECT_EQ(p->RestorePurchases([&] { ++nothing; }, [&] { ++fail; }, [&] { ++complete; }), row.result);
    world->Frames(2);
    std::vector<std::string> lines;
    // Both spellings are needed: one expected line has just the small "restore", in "Nothing to
    // restore". Other log lines are left out, and the comparison that follows checks the order as
    // well as the text.
    for (const std::string& t : log.texts())
      if (t.find("Restore") != std::string::npos || t.find("restore") != std::string::npos) lines.push_back(t);
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(nothing, row.nothing);
    EXPECT_EQ(fail, row.fail);
    EXPECT_EQ(complete, row.complete);
    // With nothing owned, the store still reports the restore as carried out ("continuing: True"),
    // but the call returns false, the nothing-to-restore callback runs and the stored 1 becomes 0.
    // On refused platforms, or before initialisation, the record stays at 1.
    EXPECT_EQ(Prefs::GetInt(kRemoveAds, -1), row.stored);
  }
  // The form without callbacks says the same.
  Purchaser::platform = RuntimePlatform::Android;
  Restart();
  LogCapture log;
  EXPECT_FALSE(Start()->RestorePurchases());
  EXPECT_EQ(log.Count("RestorePurchases FAIL. Not supported on this platform. Current = Android"), 1);
}

TEST_F(PurchaseFixture, OnlyAWholeOneUnderTheKeyCountsAsBought) {
  Purchaser* p = Start();
  struct Row {
    const char* why;
    std::function<void()> write;
    bool bought;
  } rows[] = {
      {"never stored", [] {}, false},
      {"1", [] { Prefs::SetInt(kRemoveAds, 1); }, true},
      {"0 after a restore", [] { Prefs::SetInt(kRemoveAds, 0); }, false},
      {"2 by hand", [] { Prefs::SetInt(kRemoveAds, 2); }, false},
      {"text by hand", [] { Prefs::SetString(kRemoveAds, "1"); }, false},
      {"float by an older version", [] { Prefs::SetFloat(kRemoveAds, 1.0f); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row begins without the key, so "never stored" is really tested, and a value of one type
    // is not written over one of another.
    Prefs::DeleteKey(kRemoveAds);
    row.write();
    EXPECT_EQ(p->CheckProductPurchase(kRemoveAds), row.bought);
    // Both questions must give the same answer for each stored value. A change to how one of them
    // reads the record has to be made in the other too.
    EXPECT_EQ(p->checkRestoreBuyProduct(), row.bought);
  }
}

TEST_F(PurchaseFixture, TheShippedProductListStartsWithRemoveAds) {
  Purchaser* p = Start();
  const auto& list = p->KeysData().ListProduct;
  ASSERT_FALSE(list.empty());
  // The position matters as well as the content: the start-scene test above buys the entry at
  // index 0 and expects the ads to be removed.
  EXPECT_EQ(list[0].tag, IapProductTag::removeAds);
  EXPECT_EQ(list[0].key, kRemoveAds);
  EXPECT_EQ(list[0].type, ProductType::NonConsumable) << "bought once, kept for good";
  EXPECT_FLOAT_EQ(list[0].price, 1.99f);
  const Product* inStore = Purchaser::m_StoreController->products().WithID(kRemoveAds);
  ASSERT_NE(inStore, nullptr);
  // The list and the sandbox catalogue each hold a price of their own. This text comes from the
  // store's side, so changing the price in one place alone fails one of the two checks.
  EXPECT_EQ(inStore->metadata.localizedPriceString, "$1.99");
}

TEST(IAPKeysAsset, BrokenEntriesAreRefusedWithTheirField) {
  struct Row {
    const char* json;
    const char* field;
  } rows[] = {
      {R"({"ListProduct":[{"price":1}]})", "ListProduct[0].key"},
      {R"({"ListProduct":[{"key":""}]})", "ListProduct[0].key"},
      {R"({"ListProduct":[{"key":"a","tag":3}]})", "ListProduct[0].tag"},
      {R"({"ListProduct":[{"key":"a","type":-1}]})", "ListProduct[0].type"},
      {R"({"ListProduct":[{"key":"a","price":"1.99"}]})", "ListProduct[0].price"},
      {R"({"ListProduct":[{"key":"a"},{"key":"a"}]})", "ListProduct[1].key"},
      {R"({"ListProduct":{"key":"a"}})", "ListProduct"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    std::string error;
    auto j = Assets::ParseJson(row.json, "IAPKeys.json");
    ASSERT_TRUE(j);
    EXPECT_FALSE(Assets::Read<IAPKeys>(*j, "IAPKeys.json", &error));
    // The message must point at the exact entry. For two products with the key "a" that is the
    // second one, 'ListProduct[1].key', since the first was valid until it was repeated.
    EXPECT_NE(error.find(std::string("'") + row.field + "'"), std::string::npos) << error;
  }
}

}  // namespace
