// The shop screen laid out in code: coins, the turning preview on its
// stage, Buy and video buttons, four tabs over a grid of item cards.
#pragma once

namespace engine {
class GameObject;
}
class ShopPanel;

namespace content {

/// Builds the (hidden) shop screen under `parent` and its preview stage in
/// the scene (kept across loads with the screen).
ShopPanel* BuildShop(engine::GameObject* parent);
/// Registers the item card template "ShopItemButton".
void RegisterShopTemplates();

}  // namespace content
