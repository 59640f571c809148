// The purchase service's plain parts and the choice of backend.
#include "services/StorePurchasing.h"

#include "services/StoreSandbox.h"

namespace GameCommon::IapPurchase {

const char* ToString(InitializationFailureReason r) {
  switch (r) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
  }
  return "Unknown";
}

const char* ToString(PurchaseFailureReason r) {
  switch (r) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  return "Unknown";
}

// Compares identifiers exactly, in list order. The pointer refers to an element of items_, so
// adding or removing products can invalidate it.
const Product* ProductCollection::WithID(std::string_view id) const {
  for (const Product& p : items_)
    if (p.definition.id == id) return &p;
  return nullptr;
}

Product* ProductCollection::WithID(std::string_view id) {
  // The cast to const selects the other overload; without it this function would call itself
  // forever. Removing const again is valid because this overload runs only on a non-const
  // collection.
  return const_cast<Product*>(static_cast<const ProductCollection*>(this)->WithID(id));
}

StandardPurchasingModule& StandardPurchasingModule::Instance() {
  static StandardPurchasingModule module;
  return module;
}

// Each call gives a new, empty builder; the module argument is not used.
ConfigurationBuilder ConfigurationBuilder::Instance(StandardPurchasingModule&) { return ConfigurationBuilder(); }

// Adding an identifier again changes its type but keeps its place: A, B, then A with another type
// leaves two entries, A first. A new one uses the same text for both identifiers.
ConfigurationBuilder& ConfigurationBuilder::AddProduct(const std::string& id, ProductType type) {
  for (ProductDefinition& d : products_)
    if (d.id == id) {
      d.type = type;
      return *this;
    }
  products_.push_back({id, id, type});
  return *this;
}

namespace {
// Returns a reference to the single slot, so Backend can fill it and SetBackend can replace it. It
// is empty until one of them does.
std::shared_ptr<StoreBackend>& Installed() {
  static std::shared_ptr<StoreBackend> backend;
  return backend;
}
}  // namespace

std::shared_ptr<StoreBackend> StorePurchasing::Backend() {
  std::shared_ptr<StoreBackend>& b = Installed();
  // The sandbox is made once and kept in the slot, so later calls share its state until SetBackend
  // replaces it.
  if (!b) b = std::make_shared<StoreSandbox>(StoreSandboxSettings::Load());
  return b;
}

void StorePurchasing::SetBackend(std::shared_ptr<StoreBackend> backend) { Installed() = std::move(backend); }

void StorePurchasing::Initialize(IStoreListener* listener, const engine::Object* owner,
                                 const ConfigurationBuilder& builder) {
  // The returned shared pointer keeps the backend alive for this call even if the slot is replaced
  // meanwhile.
  Backend()->Initialize(listener, owner, builder);
}

}  // namespace GameCommon::IapPurchase
