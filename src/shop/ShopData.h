// The shop catalogue (data asset): body skins, whole characters, hats and
// dances. Ids should be unique across all four lists: the state of an item
// is stored under its id alone, so entries sharing an id share a state.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/DataReader.h"
#include "shop/ShopTypes.h"

struct ShopData {
  std::vector<SkinInfo> skinInfos;
  std::vector<SkinInfo> characterInfos;
  std::vector<Hat> hatInfors;
  std::vector<DanceInfor> danceInfos;

  /// The catalogue in the asset `name` of the current asset folder, loaded
  /// once and kept for the run (items are referred to by pointer); none if
  /// it fails to load.
  static const ShopData* Load(const std::string& name);

  /// Every item, in tab order.
  std::vector<const ShopItem*> AllItems() const;
  const ShopItem* FindItem(int id) const;
};

bool ReadData(engine::DataReader& r, SkinInfo& v);
bool ReadData(engine::DataReader& r, Hat& v);
bool ReadData(engine::DataReader& r, DanceInfor& v);
bool ReadData(engine::DataReader& r, ShopData& v);
