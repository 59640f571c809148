// The sandbox store: catalogue, answers on the clock or from the sheet, and
// the durable pending and owned records.
#include "services/StoreSandbox.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tweens.h"
#include "services/StoreSandboxSheet.h"

namespace GameCommon::IapPurchase {

namespace {

// One row of a table that ties a spelling in the asset to an enum value. Rows are matched by exact
// text, case included, so "succeed" does not match "Succeed".
template <class E>
struct Named {
  const char* name;
  E value;
};

// The order of the rows is the order in which OptNamed lists the accepted names in its error
// message.
constexpr Named<SandboxOutcome> kOutcomes[] = {
    {"Succeed", SandboxOutcome::Succeed}, {"Fail", SandboxOutcome::Fail}, {"Cancel", SandboxOutcome::Cancel}};
constexpr Named<SandboxSheet> kSheets[] = {
    {"Never", SandboxSheet::Never}, {"WithDisplay", SandboxSheet::WithDisplay}, {"Always", SandboxSheet::Always}};
constexpr Named<PurchaseFailureReason> kFailures[] = {
    {"PurchasingUnavailable", PurchaseFailureReason::PurchasingUnavailable},
    {"ExistingPurchasePending", PurchaseFailureReason::ExistingPurchasePending},
    {"ProductUnavailable", PurchaseFailureReason::ProductUnavailable},
    {"SignatureInvalid", PurchaseFailureReason::SignatureInvalid},
    {"UserCancelled", PurchaseFailureReason::UserCancelled},
    {"PaymentDeclined", PurchaseFailureReason::PaymentDeclined},
    {"DuplicateTransaction", PurchaseFailureReason::DuplicateTransaction},
    {"Unknown", PurchaseFailureReason::Unknown}};
// "Succeed" is no row here: it stands for the absence of a failure, and ReadData handles it before
// searching this table.
constexpr Named<InitializationFailureReason> kInitFailures[] = {
    {"PurchasingUnavailable", InitializationFailureReason::PurchasingUnavailable},
    {"NoProductsAvailable", InitializationFailureReason::NoProductsAvailable},
    {"AppNotKnown", InitializationFailureReason::AppNotKnown}};

// An optional field naming one value of a table.
template <class E, size_t N>
bool OptNamed(engine::DataReader& r, const char* key, const Named<E> (&table)[N], E& out) {
  // A missing field counts as success and leaves `out` at its default; a present one must match a
  // row. With kOutcomes, "Maybe" fails with "'Maybe' is none of Succeed, Fail, Cancel".
  std::string text;
  if (!r.Has(key)) return true;
  if (!r.Get(key, text)) return false;
  for (const Named<E>& n : table)
    if (text == n.name) {
      out = n.value;
      return true;
    }
  std::string names;
  for (const Named<E>& n : table) names += std::string(names.empty() ? "" : ", ") + n.name;
  return r.Fail(key, "'" + text + "' is none of " + names);
}

// Joins a prefix and a product identifier into a settings key: kOwnedPrefix with "coins" gives
// "StoreSandbox.owned.coins".
std::string Key(const char* prefix, const std::string& id) { return prefix + id; }

// A value of another type under the key (written by hand) is no transaction:
// it neither blocks new purchases nor is delivered.
std::string PendingTransaction(const std::string& id) {
  // An empty result means that nothing is pending; InitiatePurchase, Deliver and
  // ConfirmPendingPurchase all decide by that.
  return engine::Prefs::GetString(Key(StoreSandbox::kPendingPrefix, id));
}

}  // namespace

bool ReadData(engine::DataReader& r, SandboxProduct& v) {
  // The identifier and price are required, the title is optional; FinishInitialize shows the
  // identifier where the title is empty.
  if (!(r.Get("id", v.id) && r.Opt("title", v.title) && r.Get("price", v.price, 0.0f, 10000.0f))) return false;
  if (v.id.empty()) return r.Fail("id", "must not be empty");
  return true;
}

bool ReadData(engine::DataReader& r, StoreSandboxSettings& v) {
  // "initialization": "Succeed", or the name of the failure to report.
  std::string init = "Succeed";
  if (!r.Opt("initialization", init)) return false;
  if (init != "Succeed") {
    InitializationFailureReason reason{};
    // A separate flag is needed because the value-initialised `reason` equals
    // PurchasingUnavailable, a real reason, and so cannot show that no row matched.
    bool known = false;
    for (const auto& n : kInitFailures)
      if (init == n.name) reason = n.value, known = true;
    if (!known) return r.Fail("initialization", "'" + init + "' is neither Succeed nor a failure reason");
    v.initFailure = reason;
  }
  // Reading stops at the first field that fails, so the fields before it have already been written
  // to `v` when this returns false.
  return r.Opt("initDelay", v.initDelay, 0.0f, 600.0f) && OptNamed(r, "outcome", kOutcomes, v.outcome) &&
         OptNamed(r, "failureReason", kFailures, v.failureReason) &&
         r.Opt("answerDelay", v.answerDelay, 0.0f, 600.0f) && OptNamed(r, "sheet", kSheets, v.sheet) &&
         r.Opt("currencyCode", v.currencyCode) && r.Opt("currencySymbol", v.currencySymbol) &&
         r.Opt("catalogue", v.catalogue, 100);
}

// The defaults have an empty catalogue, so without the asset FinishInitialize finds nothing for
// sale and reports NoProductsAvailable.
StoreSandboxSettings StoreSandboxSettings::Load() {
  if (auto s = engine::Assets::Load<StoreSandboxSettings>("StoreSandbox")) return std::move(*s);
  return {};
}

StoreSandbox::StoreSandbox(StoreSandboxSettings settings) : settings_(std::move(settings)) {}

// Defined here, where StoreSandboxSheet, only forward-declared in the header, is a complete type
// for the sheet_ member.
StoreSandbox::~StoreSandbox() = default;

// listener_ is a raw pointer that is valid only while the owner lives, so test this before each
// use of it, and again after any call that could destroy the owner.
bool StoreSandbox::ListenerAlive() const { return listener_ && owner_; }

bool StoreSandbox::sheetOpen() const { return bool(sheet_); }

// The first entry wins if an identifier is listed twice. The pointer leads into
// settings_.catalogue and holds only until that list changes.
const SandboxProduct* StoreSandbox::InCatalogue(const std::string& id) const {
  for (const SandboxProduct& p : settings_.catalogue)
    if (p.id == id) return &p;
  return nullptr;
}

bool StoreSandbox::UsesSheet() const {
  return settings_.sheet == SandboxSheet::Always ||
         (settings_.sheet == SandboxSheet::WithDisplay && !engine::Application::platform().headless());
}

// Runs `step` after the delay if the store still exists. The closure holds a weak pointer, so a
// waiting step does not keep the store alive. The store must be owned by a shared_ptr, or the weak
// pointer is empty and no step ever runs.
void StoreSandbox::Later(float seconds, std::function<void(StoreSandbox&)> step) {
  std::weak_ptr<StoreSandbox> weak = weak_from_this();
  engine::Tween t = engine::Tweens::DelayedCall(seconds, [weak, step = std::move(step)] {
    if (auto self = weak.lock()) step(*self);
  });
  // Nothing is delivered to a listener that is gone; what was paid stays
  // pending in the durable records.
  if (owner_) t.SetTarget(owner_.get());
}

void StoreSandbox::Initialize(IStoreListener* listener, const engine::Object* owner,
                              const ConfigurationBuilder& builder) {
  listener_ = listener;
  owner_ = owner;
  registered_ = builder.products();
  initialized_ = false;
  // Drops the wait for an earlier purchase: an answer to it that arrives later no longer matches
  // inFlight_, and Answer records nothing.
  inFlight_.clear();
  Later(settings_.initDelay, [](StoreSandbox& s) { s.FinishInitialize(); });
}

void StoreSandbox::FinishInitialize() {
  if (!ListenerAlive()) return;
  if (settings_.initFailure) {
    listener_->OnInitializeFailed(*settings_.initFailure);
    return;
  }
  // The collection is rebuilt from the registered products, so Product pointers taken from an
  // earlier initialisation must not be used any more.
  products_ = ProductCollection();
  bool anyForSale = false;
  for (const ProductDefinition& d : registered_) {
    Product p;
    p.definition = d;
    if (const SandboxProduct* c = InCatalogue(d.id)) {
      p.availableToPurchase = true;
      p.metadata.localizedTitle = c->title.empty() ? d.id : c->title;
      p.metadata.localizedPrice = c->price;
      // Always two decimals: with the symbol "$", a price of 1.5 becomes "$1.50".
      p.metadata.localizedPriceString = settings_.currencySymbol + fmt::format("{:.2f}", c->price);
      p.metadata.isoCurrencyCode = settings_.currencyCode;
      anyForSale = true;
    }
    // The receipt state is rebuilt from the durable records. A pending transaction gives any kind
    // of product a receipt; the owned mark counts only for kinds other than Consumable.
    p.transactionID = PendingTransaction(d.id);
    p.hasReceipt = !p.transactionID.empty() ||
                   (d.type != ProductType::Consumable && engine::Prefs::GetInt(Key(kOwnedPrefix, d.id)) == 1);
    products_.all().push_back(std::move(p));
  }
  if (!anyForSale) {
    listener_->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
    return;
  }
  // Set before the listener is told, so that it can start a purchase from within OnInitialized.
  initialized_ = true;
  // One object serves as both controller and extension provider, and the listener's pointers share
  // its ownership.
  std::shared_ptr<StoreSandbox> self = shared_from_this();
  listener_->OnInitialized(self, self);
  // Paid purchases the game did not complete in an earlier run come again.
  std::vector<std::string> pending;
  // The identifiers are gathered first because Deliver runs the listener's code and may remove
  // pending keys along the way.
  for (const Product& p : products_.all())
    if (!PendingTransaction(p.definition.id).empty()) pending.push_back(p.definition.id);
  for (const std::string& id : pending) Deliver(id);
}

// Reports a refusal through Later, so that the listener is not called directly from
// InitiatePurchase.
void StoreSandbox::Fail(const std::string& id, PurchaseFailureReason reason) {
  Later(0.0f, [id, reason](StoreSandbox& s) {
    if (!s.ListenerAlive()) return;
    if (const Product* p = s.products_.WithID(id)) {
      s.listener_->OnPurchaseFailed(p, reason);
    } else {
      Product unknown;
      unknown.definition = {id, id, ProductType::Consumable};
      s.listener_->OnPurchaseFailed(&unknown, reason);
    }
  });
}

void StoreSandbox::InitiatePurchase(const Product* product) {
  const std::string id = product ? product->definition.id : std::string();
  const Product* p = products_.WithID(id);
  // The order of the checks decides the reason reported: an owned product that also has a pending
  // transaction gives ExistingPurchasePending, not DuplicateTransaction.
  if (!initialized_) return Fail(id, PurchaseFailureReason::PurchasingUnavailable);
  if (!p || !p->availableToPurchase) return Fail(id, PurchaseFailureReason::ProductUnavailable);
  // One purchase at a time for the whole store: while one product waits for its answer, a request
  // for a different one is refused too.
  if (!inFlight_.empty() || !PendingTransaction(id).empty())
    return Fail(id, PurchaseFailureReason::ExistingPurchasePending);
  if (p->definition.type != ProductType::Consumable && engine::Prefs::GetInt(Key(kOwnedPrefix, id)) == 1)
    return Fail(id, PurchaseFailureReason::DuplicateTransaction);
  // Set only after every check has passed, so a refused request does not block the next one.
  // Answer clears it.
  inFlight_ = id;
  if (UsesSheet()) {
    std::weak_ptr<StoreSandbox> weak = weak_from_this();
    // With the sheet, the player's choice replaces the Cancel setting: if the outcome is Cancel
    // and the player presses Buy, the purchase succeeds.
    sheet_ =
        StoreSandboxSheet::Open(p->metadata.localizedTitle, p->metadata.localizedPriceString, [weak, id](bool buy) {
          auto s = weak.lock();
          if (!s) return;
          // Cleared before Answer, so that sheetOpen() is already false when the listener hears
          // the outcome.
          s->sheet_ = nullptr;
          // A declining test card still fails after Buy.
          s->Answer(id, !buy                                           ? SandboxOutcome::Cancel
                        : s->settings_.outcome == SandboxOutcome::Fail ? SandboxOutcome::Fail
                                                                       : SandboxOutcome::Succeed);
        });
    return;
  }
  // The outcome is read when the delay ends, not now, so a change made through settings() during
  // the wait still applies.
  Later(settings_.answerDelay, [id](StoreSandbox& s) { s.Answer(id, s.settings_.outcome); });
}

// Ends the purchase in flight. A failure is only reported, and is dropped if the listener is gone;
// a success is recorded even then, so the next initialisation can deliver it.
void StoreSandbox::Answer(const std::string& id, SandboxOutcome outcome) {
  if (inFlight_ != id) return;
  // Cleared before the listener is called, so that it may start a new purchase from its callback.
  inFlight_.clear();
  Product* p = products_.WithID(id);
  if (!p) return;
  if (outcome != SandboxOutcome::Succeed) {
    if (!ListenerAlive()) return;
    listener_->OnPurchaseFailed(
        p, outcome == SandboxOutcome::Cancel ? PurchaseFailureReason::UserCancelled : settings_.failureReason);
    return;
  }
  // Paid: the transaction is on record before anyone hears of it.
  {
    engine::Prefs::Group together;
    // The number is shared by all products and kept across runs, so transaction identifiers do not
    // repeat: the first is "sandbox-1", the next "sandbox-2".
    const int serial = engine::Prefs::GetInt(kSerialKey, 0) + 1;
    engine::Prefs::SetInt(kSerialKey, serial);
    engine::Prefs::SetString(Key(kPendingPrefix, id), "sandbox-" + std::to_string(serial));
  }
  // Outside the block above, so the group holding the payment record has ended before the game's
  // code runs.
  Deliver(id);
}

void StoreSandbox::Deliver(const std::string& id) {
  Product* p = products_.WithID(id);
  const std::string txn = PendingTransaction(id);
  // Returning here leaves the pending key in place, so a purchase without a live listener waits
  // for the next initialisation.
  if (!p || txn.empty() || !ListenerAlive()) return;
  p->transactionID = txn;
  p->hasReceipt = true;
  p->receipt = nlohmann::json{{"Store", "StoreSandbox"}, {"TransactionID", txn}, {"Payload", id}}.dump();
  PurchaseEventArgs e;
  e.purchasedProduct = p;
  // What the game records of the purchase and the store's own completion
  // are saved together: a kill between them cannot leave one without the other.
  engine::Prefs::Group together;
  // After a Pending answer the key stays, until ConfirmPendingPurchase or another delivery
  // completes it. The product is looked up again instead of reusing `p` after the listener's code
  // has run.
  if (listener_->ProcessPurchase(e) == PurchaseProcessingResult::Complete)
    if (Product* done = products_.WithID(id)) Finish(*done);
}

void StoreSandbox::Finish(Product& p) {
  const std::string& id = p.definition.id;
  // Owned and no longer pending in one save. (Owned first all the same: a
  // store that cannot group writes leaves it pending, delivered again.)
  {
    engine::Prefs::Group together;
    // A consumable gets no owned mark, so it can be bought again and RestoreTransactions passes it
    // over.
    if (p.definition.type != ProductType::Consumable) engine::Prefs::SetInt(Key(kOwnedPrefix, id), 1);
    engine::Prefs::DeleteKey(Key(kPendingPrefix, id));
  }
  if (p.definition.type == ProductType::Consumable) {
    p.hasReceipt = false;
    p.receipt.clear();
  }
}

void StoreSandbox::ConfirmPendingPurchase(const Product* product) {
  if (!product) return;
  Product* p = products_.WithID(product->definition.id);
  // Without a pending transaction nothing happens; otherwise a stray confirmation would mark an
  // unpaid non-consumable as owned.
  if (p && !PendingTransaction(p->definition.id).empty()) Finish(*p);
}

void StoreSandbox::RestoreTransactions(std::function<void(bool)> callback) {
  Later(0.0f, [callback = std::move(callback)](StoreSandbox& s) {
    if (!s.initialized_) {
      if (callback) callback(false);
      return;
    }
    // Identifiers are copied first, as the listener's code runs during the deliveries below.
    std::vector<std::string> owned;
    for (const Product& p : s.products_.all())
      if (p.definition.type != ProductType::Consumable &&
          engine::Prefs::GetInt(Key(kOwnedPrefix, p.definition.id)) == 1)
        owned.push_back(p.definition.id);
    for (const std::string& id : owned) {
      Product* p = s.products_.WithID(id);
      // The owner may be destroyed by an earlier delivery in this loop, so the listener is tested
      // each time.
      if (!p || !s.ListenerAlive()) break;
      p->hasReceipt = true;
      PurchaseEventArgs e;
      e.purchasedProduct = p;
      // The answer is not used: the owned mark already stands, and no pending key is touched here.
      s.listener_->ProcessPurchase(e);
    }
    if (callback) callback(true);
  });
}

}  // namespace GameCommon::IapPurchase
