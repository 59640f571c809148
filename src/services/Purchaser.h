// The purchase manager: registers the products of "IAPKeys" with the store,
// starts purchases and reports their outcome through the callbacks of the
// last request, records bought products in the settings store (1 under the
// product's key), and asks Apple's store to restore earlier purchases.
// Kept across scene loads; it is the store's listener for the whole run.
//
// A purchase is recorded before the store hears Complete, so a purchase the
// store delivers again (an interrupted one, at the next start) is recorded
// then, with or without a request in this run; the remove-ads product also
// sets DataCache::RemovedAds when it is recorded. The callbacks belong to the
// screen that asked and may find it closed: they must hold Refs to it.
#pragma once

#include <memory>
#include <string>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "services/IAPProduct.h"
#include "services/StorePurchasing.h"

namespace GameCommon::IapPurchase {

/// The platforms the game is built for, named as the restore line reports them.
enum class RuntimePlatform { Linux, Windows, OSX, IPhone, Android, WebGL };
const char* ToString(RuntimePlatform p);

class Purchaser : public SingletonBindAlive<Purchaser>, public IStoreListener {
 public:
  /// Key of the product of the last BuyProduct request; empty at start.
  std::string idProduct;
  static inline std::shared_ptr<IStoreController> m_StoreController;
  static inline std::shared_ptr<IExtensionProvider> m_StoreExtensionProvider;
  engine::Action completeAction;
  engine::Action failAction;
  /// Raised with the product's identifier once a delivered purchase is
  /// recorded (its keys written), whoever asked for it or none: screens that
  /// show what the player owns follow the recorded state from here, also
  /// for a purchase the store completes while they are up.
  engine::Event<const std::string&> onPurchaseRecorded;

  /// The platform this build runs on; tests may set another.
  static inline RuntimePlatform platform =
#if defined(__ANDROID__)
      RuntimePlatform::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
      RuntimePlatform::IPhone;
#elif defined(__APPLE__)
      RuntimePlatform::OSX;
#elif defined(__EMSCRIPTEN__)
      RuntimePlatform::WebGL;
#elif defined(_WIN32)
      RuntimePlatform::Windows;
#else
      RuntimePlatform::Linux;
#endif

  /// The product list (read-only outside the purchaser).
  const IAPKeys& KeysData() const { return keysData_; }

  void Start() override;

  /// Replaces the stored callbacks and key with this request's, then starts
  /// the purchase; `notAvailable` runs at once when the store cannot sell it.
  void BuyProduct(const std::string& keyProduct, engine::Action completeBuy, engine::Action failBuy,
                  const engine::Action& notAvailable);
  bool RestorePurchases();
  bool RestorePurchases(const engine::Action& nothingRestore, const engine::Action& fail,
                        const engine::Action& complete);
  /// True if any listed product has 1 stored under its key.
  bool checkRestoreBuyProduct();
  /// True if 1 is stored under `keyProduct` (a value of another type counts as not bought).
  bool CheckProductPurchase(const std::string& keyProduct);

  void OnInitialized(std::shared_ptr<IStoreController> controller,
                     std::shared_ptr<IExtensionProvider> extensions) override;
  void OnInitializeFailed(InitializationFailureReason reason) override;
  PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) override;
  void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) override;

  /// Forgets the store controller, as a new run of the app would start
  /// without one (tests and tools that start the game again in one process).
  static void ResetStore();

 protected:
  void OnAwake() override;

 private:
  void InitializePurchasing();
  static bool IsInitialized();
  bool BuyProductID(const std::string& productId);
  bool RestorePurchasesMethod();
  void SetDataProduct();
  bool CheckBuyProduct(const std::string& keyProduct);
  const IAPProduct* Listed(const std::string& key) const;

  IAPKeys keysData_;
  /// The last request's success callback has run (it runs once per request).
  bool requestAnswered_ = true;
  bool restoreResult_ = false;
};

}  // namespace GameCommon::IapPurchase
