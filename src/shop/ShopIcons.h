// The item icons of the shop: each drawn once from the item's own model
// (a body in its material, a hat, a body in a dance pose) into a render
// target, read back and kept for the whole process, so later builds of the
// shop (another engine start, a second shop) cost nothing. Without a GL
// context nothing is drawn and an item has no icon (the button then shows
// its `imgNull` colour), unless its `imgDestion` names a registered sprite.
#pragma once

#include "engine/ui/Sprite.h"
#include "shop/ShopTypes.h"

struct ShopData;

namespace ShopIcons {

/// Edge of an icon in pixels.
inline constexpr int kIconPixels = 192;

/// Draws the icons of the catalogue that are not cached yet (GL only), at
/// most `maxDraws` of them (negative: all). Returns how many looks still
/// wait to be drawn (0 headless: nothing is ever drawn there).
int Prepare(const ShopData& data, int maxDraws = -1);
/// Looks of the catalogue without a drawn icon yet (0 headless).
int Pending(const ShopData& data);
/// The item's icon: the drawn one, else the sprite `imgDestion` names, else none.
engine::SpritePtr Icon(const ShopItem& item);
/// Icons drawn since the process started (a cached icon is not drawn again).
int DrawnCount();
/// Forgets every drawn icon (benchmarks measure a cold start with it).
void ClearCache();

}  // namespace ShopIcons
