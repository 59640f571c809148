// The platform store's purchase service as the game sees it: products
// registered by identifier and kind, a controller that starts purchases, a
// listener that hears initialisation, processed and failed purchases, and an
// extension for Apple's restore. The shape is a real store SDK's, so a
// platform backend can replace the local sandbox (StoreSandbox) without the
// game's side changing.
//
// Every listener call arrives on the main thread, later than the request
// that caused it (never inside InitiatePurchase). A purchase stays pending
// in the store until the listener answers Complete from ProcessPurchase (or
// ConfirmPendingPurchase is called); a pending purchase is delivered again at
// the next initialisation, so a game that records before it answers never
// loses one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Object;
}

namespace GameCommon::IapPurchase {

/// The product kinds a store registers; the numbers are the asset encoding.
enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};

enum class PurchaseProcessingResult { Complete, Pending };

const char* ToString(InitializationFailureReason r);
const char* ToString(PurchaseFailureReason r);

struct ProductDefinition {
  std::string id;
  /// The identifier in the platform's store (equal to `id` in this game).
  std::string storeSpecificId;
  ProductType type = ProductType::Consumable;
};

/// What the store says about a product; the price is the store's, not the game's.
struct ProductMetadata {
  std::string localizedTitle;
  std::string localizedPriceString;
  float localizedPrice = 0.0f;
  std::string isoCurrencyCode;
};

struct Product {
  ProductDefinition definition;
  ProductMetadata metadata;
  /// False for a registered product the store does not sell.
  bool availableToPurchase = false;
  /// True while the store holds a receipt: an owned non-consumable or
  /// subscription, or any purchase not yet completed.
  bool hasReceipt = false;
  std::string receipt;
  std::string transactionID;
};

class ProductCollection {
 public:
  /// The product registered under `id`, or null.
  const Product* WithID(std::string_view id) const;
  Product* WithID(std::string_view id);
  const std::vector<Product>& all() const { return items_; }
  std::vector<Product>& all() { return items_; }

 private:
  std::vector<Product> items_;
};

class IStoreController {
 public:
  virtual ~IStoreController() = default;
  virtual const ProductCollection& products() const = 0;
  /// The outcome arrives later through the listener.
  virtual void InitiatePurchase(const Product* product) = 0;
  /// Completes a purchase the listener answered Pending.
  virtual void ConfirmPendingPurchase(const Product* product) = 0;
};

class IAppleExtensions {
 public:
  virtual ~IAppleExtensions() = default;
  /// Restored purchases arrive through ProcessPurchase; `callback` hears
  /// whether the request went through.
  virtual void RestoreTransactions(std::function<void(bool)> callback) = 0;
};

class IExtensionProvider {
 public:
  virtual ~IExtensionProvider() = default;
  /// Null where the store has no Apple extension.
  virtual IAppleExtensions* GetAppleExtensions() = 0;
};

struct PurchaseEventArgs {
  const Product* purchasedProduct = nullptr;
};

class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitialized(std::shared_ptr<IStoreController> controller,
                             std::shared_ptr<IExtensionProvider> extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) = 0;
  virtual void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) = 0;
};

/// The standard purchasing module: the platform's own store.
class StandardPurchasingModule {
 public:
  static StandardPurchasingModule& Instance();
};

/// The products to register, in order.
class ConfigurationBuilder {
 public:
  static ConfigurationBuilder Instance(StandardPurchasingModule& module);
  ConfigurationBuilder& AddProduct(const std::string& id, ProductType type);
  const std::vector<ProductDefinition>& products() const { return products_; }

 private:
  std::vector<ProductDefinition> products_;
};

/// A store implementation behind StorePurchasing.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  /// Starts initialisation for `listener`, which lives as long as `owner`:
  /// once `owner` is destroyed nothing more is delivered to it (a purchase
  /// then stays pending in the store for the next run).
  virtual void Initialize(IStoreListener* listener, const engine::Object* owner,
                          const ConfigurationBuilder& builder) = 0;
};

class StorePurchasing {
 public:
  static void Initialize(IStoreListener* listener, const engine::Object* owner, const ConfigurationBuilder& builder);
  /// The backend in use: the one installed, else the local sandbox with the
  /// settings of the "StoreSandbox" asset (made on first use).
  static std::shared_ptr<StoreBackend> Backend();
  /// Installs a backend (tests, tools); null goes back to the default.
  static void SetBackend(std::shared_ptr<StoreBackend> backend);
};

}  // namespace GameCommon::IapPurchase
