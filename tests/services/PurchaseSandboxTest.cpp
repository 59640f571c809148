// The sandbox store's own rules: the test-purchase sheet and its answers,
// one purchase at a time, no second sale of an owned product, pending
// purchases kept until the listener completes them, and its settings asset.
#include "PurchaseFixture.h"
#include "engine/assets/Assets.h"
#include "engine/ui/Text.h"
#include "game/DataCache.h"

using namespace engine;
using namespace purchasetest;

namespace {

// Collects the wording of a whole object tree, so a test can check what a sheet says without
// knowing where in the layout each text sits.
std::vector<std::string> Texts(GameObject* root) {
  std::vector<Text*> texts;
  root->GetComponentsInChildren<Text>(texts);
  std::vector<std::string> out;
  for (Text* t : texts) out.push_back(t->text());
  return out;
}

bool Shows(const std::vector<std::string>& texts, const std::string& s) {
  return std::find(texts.begin(), texts.end(), s) != texts.end();
}

// The rows separate the player's answer from the sandbox setting. Cancel wins over a setting of
// Succeed, and Buy under a setting of Fail is declined, so a sale needs both. With WithDisplay and
// no display there is no sheet to press, and the setting decides alone.
TEST_F(PurchaseFixture, TheSheetAsksAndItsAnswerDecides) {
  struct Row {
    const char* why;
    SandboxSheet sheet;
    SandboxOutcome setting;
    bool press, buy;  // press: the sheet is expected and answered with Buy or Cancel
    bool bought;
    const char* failure;
  } rows[] = {
      {"Buy", SandboxSheet::Always, SandboxOutcome::Succeed, true, true, true, nullptr},
      {"Cancel", SandboxSheet::Always, SandboxOutcome::Succeed, true, false, false, "UserCancelled"},
      {"Buy with a declining test card", SandboxSheet::Always, SandboxOutcome::Fail, true, true, false,
       "PaymentDeclined"},
      {"headless: the setting answers", SandboxSheet::WithDisplay, SandboxOutcome::Cancel, false, false, false,
       "UserCancelled"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // A sale in the first row leaves an ownership record behind, and the store refuses to sell an
    // owned product again. The records are wiped while the store is still open, and Restart() then
    // begins the row as a new player's run.
    Prefs::DeleteAll();
    Restart();
    settings.sheet = row.sheet;
    settings.outcome = row.setting;
    Purchaser* p = Start();
    LogCapture log;
    Calls calls;
    calls.Buy(*p, kRemoveAds);
    // Three seconds is far beyond the fixture's answer delay of 0.5. Without a sheet the answer
    // must have arrived by now; with one, still having no callback shows that the store waits for
    // the press and not for a clock.
    world->Seconds(3.0);
    auto* sheet = FindObjectOfType<StoreSandboxSheet>();
    if (row.press) {
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(calls.complete + calls.fail, 0) << "the sheet waits for the player";
      const auto texts = Texts(sheet->gameObject());
      EXPECT_TRUE(Shows(texts, "TEST PURCHASE"));
      EXPECT_TRUE(Shows(texts, "Sandbox store: no money will be charged."));
      EXPECT_TRUE(Shows(texts, "Remove Ads"));
      EXPECT_TRUE(Shows(texts, "$1.99")) << "the store's price";
      (row.buy ? sheet->btnConfirm : sheet->btnCancel)->Press();
      world->Frames(2);
      EXPECT_EQ(FindObjectOfType<StoreSandboxSheet>(), nullptr) << "answered sheets go";
    } else {
      EXPECT_EQ(sheet, nullptr);
    }
    EXPECT_EQ(calls.complete, row.bought ? 1 : 0);
    EXPECT_EQ(calls.fail, row.failure ? 1 : 0);
    if (row.failure) {
      EXPECT_EQ(log.Count(std::string("OnPurchaseFailed: FAIL. Product: '") + kRemoveAds +
                          "', PurchaseFailureReason: " + row.failure),
                1);
    }
    EXPECT_EQ(p->CheckProductPurchase(kRemoveAds), row.bought);
    EXPECT_FALSE(store->sheetOpen());
    EXPECT_TRUE(store->purchaseInFlight().empty());
  }
}

TEST_F(PurchaseFixture, OnePurchaseAtATimeAndNoSecondSaleOfAnOwnedProduct) {
  Purchaser* p = Start();
  LogCapture log;
  Calls first, second;
  first.Buy(*p, kRemoveAds);
  // The manager keeps the callbacks of one request, so this call replaces those of `first`. The
  // store refuses it because a purchase is running, which gives second.fail, and then the running
  // sale finishes and reports to the stored callbacks, which gives second.complete. Both counters
  // of `second` therefore end at 1.
  second.Buy(*p, kRemoveAds);  // a second tap while the store is answering
  world->Seconds(0.6);
  EXPECT_EQ(log.Count("OnPurchaseFailed: FAIL. Product: '" + kRemoveAds +
                      "', PurchaseFailureReason: ExistingPurchasePending"),
            1);
  EXPECT_EQ(second.fail, 1);
  EXPECT_EQ(second.complete, 1) << "the sale that went through answers the request that is stored";
  EXPECT_EQ(first.complete + first.fail, 0) << "its callbacks were replaced by the second request";
  EXPECT_EQ(log.Count("ProcessPurchase: PASS. Product: '" + kRemoveAds + "'"), 1);

  // The data folder is kept, so the new run knows that the product is owned. The request is
  // refused as DuplicateTransaction, and the capture made before the restart still collects that
  // line.
  Restart();
  p = Start();
  Calls again;
  again.Buy(*p, kRemoveAds);
  world->Seconds(0.6);
  EXPECT_EQ(again.fail, 1);
  EXPECT_EQ(again.complete, 0);
  EXPECT_EQ(
      log.Count("OnPurchaseFailed: FAIL. Product: '" + kRemoveAds + "', PurchaseFailureReason: DuplicateTransaction"),
      1);
}

// A listener that keeps a purchase pending (as a game that grants later would).
struct DeferringListener : Component, IStoreListener {
  // Set by OnInitialized, so it is empty until the store has finished starting. Tests must run the
  // world past the initialisation delay before they buy or confirm through it.
  std::shared_ptr<IStoreController> controller;
  std::vector<std::string> delivered;
  bool complete = false;
  void OnInitialized(std::shared_ptr<IStoreController> c, std::shared_ptr<IExtensionProvider>) override {
    controller = std::move(c);
  }
  void OnInitializeFailed(InitializationFailureReason) override {}
  // Notes the transaction id before answering, so a test can see whether a later delivery is the
  // same purchase or a new one. Answering Pending leaves the purchase on the store's books until
  // it is confirmed.
  PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) override {
    delivered.push_back(e.purchasedProduct->transactionID);
    return complete ? PurchaseProcessingResult::Complete : PurchaseProcessingResult::Pending;
  }
  void OnPurchaseFailed(const Product*, PurchaseFailureReason) override {}
};

TEST_F(PurchaseFixture, APendingPurchaseComesAgainAtEachStartUntilItIsConfirmed) {
  ConfigurationBuilder builder = ConfigurationBuilder::Instance(StandardPurchasingModule::Instance());
  builder.AddProduct(kRemoveAds, ProductType::NonConsumable);
  auto run = [&](bool complete, bool confirm) {
    store = std::make_shared<StoreSandbox>(settings);
    auto* l = GameObject::Create("Listener")->AddComponent<DeferringListener>();
    // The answer has to be chosen before Initialize, because purchases left pending by an earlier
    // run are delivered as the store starts. The 0.2 seconds that follow cover the 0.1 second
    // start delay, so the controller is there when a purchase is confirmed.
    l->complete = complete;
    store->Initialize(l, l, builder);
    world->Seconds(0.2);
    if (confirm) l->controller->ConfirmPendingPurchase(l->controller->products().WithID(kRemoveAds));
    return l;
  };
  // The first run buys and leaves the purchase pending. The second gets the same transaction id
  // again and confirms it, which removes the pending record and marks the product as owned. The
  // third is ready to complete a delivery but must receive none.
  DeferringListener* l = run(false, false);
  l->controller->InitiatePurchase(l->controller->products().WithID(kRemoveAds));
  world->Seconds(0.6);
  ASSERT_EQ(l->delivered.size(), 1u);
  const std::string txn = l->delivered[0];
  EXPECT_FALSE(txn.empty());
  EXPECT_TRUE(Pending(kRemoveAds));

  Restart();
  l = run(false, true);
  EXPECT_EQ(l->delivered, std::vector<std::string>{txn}) << "the same transaction again";
  EXPECT_FALSE(Pending(kRemoveAds));
  EXPECT_TRUE(l->controller->products().WithID(kRemoveAds)->hasReceipt) << "owned once completed";

  Restart();
  l = run(true, false);
  EXPECT_TRUE(l->delivered.empty());
}

TEST_F(PurchaseFixture, StoreRecordsOfAnotherTypeReadAsNone) {
  // Written by hand or by something else: neither a pending transaction nor ownership.
  Prefs::SetInt(std::string(StoreSandbox::kPendingPrefix) + kRemoveAds, 5);
  // Ownership is tested with text where the store expects another type. If "1" were taken as
  // owned, the purchase below would be refused as a duplicate; if the number 5 above were taken as
  // a transaction, a delivery would be logged during Start().
  Prefs::SetString(std::string(StoreSandbox::kOwnedPrefix) + kRemoveAds, "1");
  LogCapture log;
  Purchaser* p = Start();
  EXPECT_EQ(log.CountContaining("ProcessPurchase"), 0) << "nothing to deliver";
  EXPECT_FALSE(Purchaser::m_StoreController->products().WithID(kRemoveAds)->hasReceipt);
  Calls calls;
  calls.Buy(*p, kRemoveAds);
  world->Seconds(0.6);
  EXPECT_EQ(calls.complete, 1) << "the odd value blocks no purchase";
  EXPECT_EQ(calls.fail, 0);
  // Pending() asks just whether the key exists, whatever its type. The number written by hand must
  // therefore be gone after the sale, not merely ignored.
  EXPECT_FALSE(Pending(kRemoveAds));
}

TEST(StoreSandboxAsset, ShippedSettingsLoadAndBadOnesNameTheirField) {
  LogCapture log;
  const StoreSandboxSettings shipped = StoreSandboxSettings::Load();
  // The shipped asset must load without a single log line, so a warning about it fails here even
  // when the values read are right.
  EXPECT_EQ(log.lines().size(), 0u);
  ASSERT_EQ(shipped.catalogue.size(), 1u);
  EXPECT_EQ(shipped.catalogue[0].id, kRemoveAds);
  EXPECT_FLOAT_EQ(shipped.catalogue[0].price, 1.99f);
  EXPECT_FALSE(shipped.initFailure);

  struct Row {
    const char* json;
    const char* field;
  } rows[] = {
      {R"({"outcome":"Maybe"})", "outcome"},
      {R"({"initialization":"Later"})", "initialization"},
      {R"({"failureReason":3})", "failureReason"},
      {R"({"answerDelay":-1})", "answerDelay"},
      {R"({"catalogue":[{"id":"a"}]})", "catalogue[0].price"},
      {R"({"catalogue":[{"id":"","price":1}]})", "catalogue[0].id"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    std::string error;
    auto j = Assets::ParseJson(row.json, "StoreSandbox.json");
    ASSERT_TRUE(j);
    EXPECT_FALSE(Assets::Read<StoreSandboxSettings>(*j, "StoreSandbox.json", &error));
    // The error has to give the full path of the field in quotes, for example
    // 'catalogue[0].price'. A message that named the file or the list alone would not lead the
    // person editing the asset to the entry.
    EXPECT_NE(error.find(std::string("'") + row.field + "'"), std::string::npos) << error;
  }
  auto j = Assets::ParseJson(R"({"initialization":"AppNotKnown","outcome":"Cancel","sheet":"Never"})", "s.json");
  auto s = Assets::Read<StoreSandboxSettings>(*j, "s.json");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->initFailure, InitializationFailureReason::AppNotKnown);
  EXPECT_EQ(s->outcome, SandboxOutcome::Cancel);
  EXPECT_EQ(s->sheet, SandboxSheet::Never);
}

}  // namespace
