#include "shop/ShopData.h"

#include <map>
#include <memory>
#include <set>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

using engine::DataReader;

namespace {
bool ItemFields(DataReader& r, ShopItem& v) {
  return r.Get("id", v.id, 0, 1000000) && r.Opt("price", v.price, 0, 100000000) && r.Opt("imgDestion", v.imgDestion);
}
}  // namespace

bool ReadData(DataReader& r, SkinInfo& v) {
  v.typeSkin = TypeSkin::Skin;
  return ItemFields(r, v) && r.Opt("model", v.model) && r.Opt("material", v.material);
}
bool ReadData(DataReader& r, Hat& v) { return ItemFields(r, v) && r.Opt("deco", v.deco); }
bool ReadData(DataReader& r, DanceInfor& v) { return ItemFields(r, v) && r.Opt("danceName", v.danceName); }

bool ReadData(DataReader& r, ShopData& v) {
  if (!(r.Opt("skinInfos", v.skinInfos) && r.Opt("characterInfos", v.characterInfos) &&
        r.Opt("hatInfors", v.hatInfors) && r.Opt("danceInfos", v.danceInfos)))
    return false;
  // Ownership is kept by id alone, so entries sharing an id share one state
  // (buying one owns both). Worth a line for the designer, not a lost shop.
  std::set<int> ids;
  for (const ShopItem* item : v.AllItems())
    if (!ids.insert(item->id).second)
      engine::Log::Info("ShopData: item id {} is used more than once; those entries share one state", item->id);
  return true;
}

std::vector<const ShopItem*> ShopData::AllItems() const {
  std::vector<const ShopItem*> out;
  for (auto& i : skinInfos) out.push_back(&i);
  for (auto& i : characterInfos) out.push_back(&i);
  for (auto& i : hatInfors) out.push_back(&i);
  for (auto& i : danceInfos) out.push_back(&i);
  return out;
}

const ShopItem* ShopData::FindItem(int id) const {
  for (const ShopItem* i : AllItems())
    if (i->id == id) return i;
  return nullptr;
}

const ShopData* ShopData::Load(const std::string& name) {
  // Per asset folder: a test or tool that changes the folder gets that folder's catalogue.
  static std::map<std::string, std::unique_ptr<ShopData>> loaded;
  const std::string key = engine::Assets::Root() + "\n" + name;
  auto it = loaded.find(key);
  if (it != loaded.end()) return it->second.get();
  auto data = engine::Assets::Load<ShopData>(name);
  if (!data) return nullptr;
  return (loaded[key] = std::make_unique<ShopData>(std::move(*data))).get();
}
