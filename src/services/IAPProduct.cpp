// Reading the product list asset.
#include "services/IAPProduct.h"

#include <set>

namespace GameCommon::IapPurchase {

bool ReadData(engine::DataReader& r, IAPProduct& v) {
  if (!(r.Get("key", v.key) && r.Opt("price", v.price, 0.0f, 10000.0f) &&
        r.Opt("tag", v.tag, IapProductTag::none, IapProductTag::skinProduct) &&
        r.Opt("type", v.type, ProductType::Consumable, ProductType::Subscription)))
    return false;
  if (v.key.empty() || v.key.size() > IAPKeys::kMaxKeyLength)
    return r.Fail("key", "must hold 1 to " + std::to_string(IAPKeys::kMaxKeyLength) + " characters");
  return true;
}

bool ReadData(engine::DataReader& r, IAPKeys& v) {
  if (!r.Get("ListProduct", v.ListProduct, IAPKeys::kMaxProducts)) return false;
  // A key names one settings-store entry and one store product: a second
  // product under it would share the first one's purchase.
  std::set<std::string> seen;
  for (size_t i = 0; i < v.ListProduct.size(); ++i)
    if (!seen.insert(v.ListProduct[i].key).second)
      return r.Fail("ListProduct[" + std::to_string(i) + "].key", "'" + v.ListProduct[i].key + "' appears twice");
  return true;
}

}  // namespace GameCommon::IapPurchase
