// Shop item kinds, ownership states and the item records. The enumeration
// values are a stored format (the player data keeps a state per item id).
#pragma once

#include <cstdint>
#include <string>

enum class StateSkin : int32_t { block = 0, open = 1, select = 2 };

enum class TypeSkin : int32_t { Skin = 0, Hat = 1, Glass = 2, Dance = 3 };

/// An item of the catalogue. Items live in the catalogue for the whole run;
/// others hold pointers to them.
struct ShopItem {
  int id = 0;
  int price = 1000;
  TypeSkin typeSkin = TypeSkin::Skin;
  std::string imgDestion;  // sprite name of the shop button's icon; may be empty
  virtual ~ShopItem() = default;
};

struct SkinInfo : ShopItem {
  std::string model;     // template name of the racer body
  std::string material;  // material (colour) name of the body
};

struct Hat : ShopItem {
  std::string deco;  // template name of the hat
  Hat() { typeSkin = TypeSkin::Hat; }
};

struct DanceInfor : ShopItem {
  std::string danceName = "Dance";
  DanceInfor() { typeSkin = TypeSkin::Dance; }
};
