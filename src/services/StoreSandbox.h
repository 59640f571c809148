// The local sandbox store: behaves like a platform store in test mode. Its
// catalogue (identifiers, titles, prices) and its behaviour come from the
// "StoreSandbox" data asset: how initialisation ends, how long the player
// takes to answer, whether an answered purchase succeeds, fails or is
// cancelled, and whether a test-purchase sheet asks the player (with a
// display) or the setting answers on the clock (headless).
//
// Durable state lives in the settings store under keys of its own, like the
// platform store's own records outside the game:
//   "StoreSandbox.pending.<id>"  transaction id of a paid purchase the game
//                                has not completed; delivered again at the
//                                next initialisation until it is completed
//   "StoreSandbox.owned.<id>"    1 once a non-consumable or subscription is paid
//   "StoreSandbox.serial"        last transaction number handed out
// A paid purchase is written (owned, then pending) before the game hears of
// it, and the pending mark is removed only after the game answers Complete.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/DataReader.h"
#include "engine/core/Object.h"
#include "services/StorePurchasing.h"

namespace GameCommon::IapPurchase {

class StoreSandboxSheet;

/// How an answered purchase ends.
enum class SandboxOutcome { Succeed, Fail, Cancel };
/// When the test-purchase sheet asks instead of the setting.
enum class SandboxSheet { Never, WithDisplay, Always };

struct SandboxProduct {
  std::string id;
  std::string title;
  float price = 0.0f;
};

struct StoreSandboxSettings {
  /// None: initialisation succeeds; else it fails with this reason.
  std::optional<InitializationFailureReason> initFailure;
  /// Real seconds until the listener hears how initialisation ended.
  float initDelay = 0.5f;
  SandboxOutcome outcome = SandboxOutcome::Succeed;
  /// The reason reported for SandboxOutcome::Fail.
  PurchaseFailureReason failureReason = PurchaseFailureReason::PaymentDeclined;
  /// Real seconds the setting takes to answer a purchase when no sheet asks.
  float answerDelay = 1.0f;
  SandboxSheet sheet = SandboxSheet::WithDisplay;
  std::string currencyCode = "USD";
  std::string currencySymbol = "$";
  /// The store's products; a registered product missing here is not for sale.
  std::vector<SandboxProduct> catalogue;

  /// The asset "StoreSandbox", or the defaults (with an empty catalogue)
  /// when it does not load (the reason is logged).
  static StoreSandboxSettings Load();
};

bool ReadData(engine::DataReader& r, SandboxProduct& v);
bool ReadData(engine::DataReader& r, StoreSandboxSettings& v);

class StoreSandbox : public StoreBackend,
                     public IStoreController,
                     public IExtensionProvider,
                     public IAppleExtensions,
                     public std::enable_shared_from_this<StoreSandbox> {
 public:
  static constexpr const char* kPendingPrefix = "StoreSandbox.pending.";
  static constexpr const char* kOwnedPrefix = "StoreSandbox.owned.";
  static constexpr const char* kSerialKey = "StoreSandbox.serial";

  explicit StoreSandbox(StoreSandboxSettings settings);
  ~StoreSandbox() override;

  /// Changes apply to the next answer (testers and tests flip the outcome).
  StoreSandboxSettings& settings() { return settings_; }

  void Initialize(IStoreListener* listener, const engine::Object* owner, const ConfigurationBuilder& builder) override;

  const ProductCollection& products() const override { return products_; }
  void InitiatePurchase(const Product* product) override;
  void ConfirmPendingPurchase(const Product* product) override;

  IAppleExtensions* GetAppleExtensions() override { return this; }
  void RestoreTransactions(std::function<void(bool)> callback) override;

  bool initialized() const { return initialized_; }
  /// The product whose answer is awaited, empty when none.
  const std::string& purchaseInFlight() const { return inFlight_; }
  /// The sheet is open.
  bool sheetOpen() const;

 private:
  bool ListenerAlive() const;
  void FinishInitialize();
  void Later(float seconds, std::function<void(StoreSandbox&)> step);
  void Fail(const std::string& id, PurchaseFailureReason reason);
  void Answer(const std::string& id, SandboxOutcome outcome);
  void Deliver(const std::string& id);
  void Finish(Product& p);
  bool UsesSheet() const;
  const SandboxProduct* InCatalogue(const std::string& id) const;

  StoreSandboxSettings settings_;
  IStoreListener* listener_ = nullptr;
  engine::Ref<engine::Object> owner_;
  engine::Ref<StoreSandboxSheet> sheet_;
  std::vector<ProductDefinition> registered_;
  ProductCollection products_;
  bool initialized_ = false;
  std::string inFlight_;
};

}  // namespace GameCommon::IapPurchase
