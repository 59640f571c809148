// The products the game sells: what each one is, its store identifier (also
// its settings-store key), a display price and the store's product kind. The
// list comes from the data asset "IAPKeys"; its first entry is the remove-ads
// product.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/DataReader.h"
#include "services/StorePurchasing.h"

namespace GameCommon::IapPurchase {

enum class IapProductTag { none = 0, removeAds = 1, skinProduct = 2 };

class IAPProduct {
 public:
  IapProductTag tag = IapProductTag::none;
  std::string key;
  float price = 0.0f;
  ProductType type = ProductType::Consumable;

  IAPProduct() = default;
  IAPProduct(std::string key, float price, IapProductTag tag, ProductType type)
      : tag(tag), key(std::move(key)), price(price), type(type) {}
};

class IAPKeys {
 public:
  /// More than a store listing could hold is refused as a broken asset.
  static constexpr size_t kMaxProducts = 100;
  static constexpr size_t kMaxKeyLength = 150;

  std::vector<IAPProduct> ListProduct;
};

/// Fields: "key" (required, 1 to kMaxKeyLength characters), "price" (0 to
/// 10000, default 0), "tag" (0 to 2, default 0), "type" (0 to 2, default 0).
bool ReadData(engine::DataReader& r, IAPProduct& v);
/// "ListProduct": at most kMaxProducts entries, keys unique.
bool ReadData(engine::DataReader& r, IAPKeys& v);

}  // namespace GameCommon::IapPurchase
