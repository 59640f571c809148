// The purchase manager's requests, listener and restore.
#include "services/Purchaser.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/DataCache.h"

namespace GameCommon::IapPurchase {

const char* ToString(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Linux: return "Linux";
    case RuntimePlatform::Windows: return "Windows";
    case RuntimePlatform::OSX: return "OSX";
    case RuntimePlatform::IPhone: return "IPhone";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::WebGL: return "WebGL";
  }
  // Reached only by a value outside the enumerators. With no default case, compilers can warn when
  // a new platform is not handled above.
  return "Unknown";
}

// A list that is already filled is kept. If the asset fails to load, the list stays empty and
// InitializePurchasing adds no products.
void Purchaser::OnAwake() {
  SingletonBindAlive<Purchaser>::OnAwake();
  if (keysData_.ListProduct.empty()) {
    if (auto keys = engine::Assets::Load<IAPKeys>("IAPKeys")) keysData_ = std::move(*keys);
  }
}

void Purchaser::Start() {
  if (!m_StoreController) InitializePurchasing();
}

// Dropping both makes IsInitialized false, so the next InitializePurchasing connects again.
void Purchaser::ResetStore() {
  m_StoreController.reset();
  m_StoreExtensionProvider.reset();
}

// Both parts are needed: buying goes through the controller, restoring through the extension
// provider.
bool Purchaser::IsInitialized() { return m_StoreController && m_StoreExtensionProvider; }

// The store counts as ready only once OnInitialized has stored both objects, not merely because
// this call returned.
void Purchaser::InitializePurchasing() {
  if (IsInitialized()) return;
  ConfigurationBuilder builder = ConfigurationBuilder::Instance(StandardPurchasingModule::Instance());
  for (const IAPProduct& p : keysData_.ListProduct) builder.AddProduct(p.key, p.type);
  StorePurchasing::Initialize(this, this, builder);
}

// The request is stored before the store is asked, so an answer that arrives during the call
// already finds its callbacks and key. One request is remembered at a time: a new call replaces
// the callbacks of the previous one. If the purchase cannot be started, notAvailable runs and
// failBuy does not.
void Purchaser::BuyProduct(const std::string& keyProduct, engine::Action completeBuy, engine::Action failBuy,
                           const engine::Action& notAvailable) {
  completeAction = std::move(completeBuy);
  failAction = std::move(failBuy);
  idProduct = keyProduct;
  requestAnswered_ = false;
  if (!BuyProductID(keyProduct) && notAvailable) notAvailable();
}

// True means the request went to the store, not that the product was bought; the outcome arrives
// in ProcessPurchase or OnPurchaseFailed.
bool Purchaser::BuyProductID(const std::string& productId) {
  if (!IsInitialized()) {
    engine::Log::Info("BuyProductID FAIL. Not initialized.");
    return false;
  }
  const Product* product = m_StoreController->products().WithID(productId);
  if (product && product->availableToPurchase) {
    engine::Log::Info("Purchasing product asychronously: '{}'", product->definition.id);
    m_StoreController->InitiatePurchase(product);
    return true;
  }
  engine::Log::Info("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
  return false;
}

// True means the restore was not refused, even if the player owns nothing; the overload with
// callbacks tells those cases apart.
bool Purchaser::RestorePurchases() {
  if (!RestorePurchasesMethod()) return false;
  SetDataProduct();
  return true;
}

bool Purchaser::RestorePurchases(const engine::Action& nothingRestore, const engine::Action& fail,
                                 const engine::Action& complete) {
  if (!RestorePurchasesMethod()) {
    if (fail) fail();
    return false;
  }
  // Has to precede the check below, which reads the flags written here.
  SetDataProduct();
  if (checkRestoreBuyProduct()) {
    if (complete) complete();
    return true;
  }
  engine::Log::Info("Iapp purchase : Nothing to restore");
  if (nothingRestore) nothingRestore();
  return false;
}

bool Purchaser::checkRestoreBuyProduct() {
  for (const IAPProduct& p : keysData_.ListProduct)
    if (CheckProductPurchase(p.key)) return true;
  return false;
}

// A key that was never written reads as 0, so it counts as not purchased.
bool Purchaser::CheckProductPurchase(const std::string& keyProduct) {
  return engine::Prefs::GetInt(keyProduct, 0) == 1;
}

bool Purchaser::RestorePurchasesMethod() {
  if (!IsInitialized()) {
    engine::Log::Info("RestorePurchases FAIL. Not initialized.");
    return false;
  }
  if (platform != RuntimePlatform::IPhone && platform != RuntimePlatform::OSX) {
    engine::Log::Info("RestorePurchases FAIL. Not supported on this platform. Current = {}", ToString(platform));
    return false;
  }
  engine::Log::Info("RestorePurchases started ...");
  // Assumes success until the callback answers. If it answers during RestoreTransactions, its
  // result is returned; if it answers later, the caller has already been given true.
  restoreResult_ = true;
  IAppleExtensions* apple = m_StoreExtensionProvider->GetAppleExtensions();
  if (!apple) {
    // A store without Apple's extension cannot restore; say so as its callback would.
    engine::Log::Info("RestorePurchases continuing: False. If no further messages, no purchases available to restore.");
    restoreResult_ = false;
    return restoreResult_;
  }
  // The answer may come after this object is destroyed; the Ref is then empty and the result is
  // only logged.
  apple->RestoreTransactions([self = engine::Ref<Purchaser>(this)](bool result) {
    engine::Log::Info("RestorePurchases continuing: {}. If no further messages, no purchases available to restore.",
                      result ? "True" : "False");
    if (self) self->restoreResult_ = result;
  });
  return restoreResult_;
}

// Writes 0 as well as 1: a listed product without a receipt has its recorded purchase cleared. The
// group keeps the writes together.
void Purchaser::SetDataProduct() {
  engine::Prefs::Group together;
  for (const IAPProduct& p : keysData_.ListProduct) engine::Prefs::SetInt(p.key, CheckBuyProduct(p.key) ? 1 : 0);
}

bool Purchaser::CheckBuyProduct(const std::string& keyProduct) {
  if (!m_StoreController) {
    engine::Log::Info("Purchases : m_StoreController == null");
    return false;
  }
  const Product* p = m_StoreController->products().WithID(keyProduct);
  return p && p->hasReceipt;
}

// The pointer leads into keysData_ and holds only while that list is unchanged; null means the key
// is not listed.
const IAPProduct* Purchaser::Listed(const std::string& key) const {
  for (const IAPProduct& p : keysData_.ListProduct)
    if (p.key == key) return &p;
  return nullptr;
}

void Purchaser::OnInitialized(std::shared_ptr<IStoreController> controller,
                              std::shared_ptr<IExtensionProvider> extensions) {
  engine::Log::Info("OnInitialized: PASS");
  m_StoreController = std::move(controller);
  m_StoreExtensionProvider = std::move(extensions);
}

void Purchaser::OnInitializeFailed(InitializationFailureReason reason) {
  engine::Log::Info("OnInitializeFailed InitializationFailureReason:{}", ToString(reason));
}

PurchaseProcessingResult Purchaser::ProcessPurchase(const PurchaseEventArgs& e) {
  const Product* product = e.purchasedProduct;
  // With no product there is no key to record under, so the delivery is just acknowledged.
  if (!product) return PurchaseProcessingResult::Complete;
  const std::string& id = product->definition.id;
  // Recorded under the product the store delivered (not the last request's
  // key), and before answering: a purchase delivered again after an
  // interrupted run, or one for another product than the last request,
  // is still the player's.
  {
    engine::Prefs::Group together;
    engine::Prefs::SetInt(id, 1);
    if (const IAPProduct* listed = Listed(id); listed && listed->tag == IapProductTag::removeAds)
      DataCache::RemovedAds(true);
  }
  // Raised for requested and unrequested purchases alike, after the flag is set, so listeners can
  // already read it.
  onPurchaseRecorded(id);
  // The key must match the pending request, and requestAnswered_ limits the callback to one run
  // per request even if the store delivers the product again.
  if (completeAction && !requestAnswered_ && id == idProduct) {
    // Set before the callback: one that calls BuyProduct resets the flag for its new request, and
    // setting it afterwards would mark that request as answered.
    requestAnswered_ = true;
    completeAction();
    engine::Log::Info("ProcessPurchase: PASS. Product: '{}'", id);
  } else {
    engine::Log::Info("ProcessPurchase: recorded a purchase delivered without a request. Product: '{}'", id);
  }
  return PurchaseProcessingResult::Complete;
}

// Recorded purchases are left as they are. The product may be null, in which case the log shows an
// empty id.
void Purchaser::OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) {
  if (failAction) failAction();
  engine::Log::Info("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}",
                    product ? product->definition.storeSpecificId : std::string(), ToString(reason));
}

}  // namespace GameCommon::IapPurchase
