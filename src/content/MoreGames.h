// The cross-promotion screens: the more-games list (rows copied from a
// template row, five looks per list) and the full-screen promotion, with the
// loader that fills them from the catalogue named by the asset "MoreGamesData".
#pragma once

namespace engine {
class GameObject;
}
namespace GameCommon::UI {
class FrameBase;
}
class GetAppData;
struct MoreGamesData;

namespace content {

struct MoreGamesScreens {
  GameCommon::UI::FrameBase* list = nullptr;
  GameCommon::UI::FrameBase* full = nullptr;
  GetAppData* loader = nullptr;
};

/// Builds both screens (hidden) under `parent`, and the loader on an active
/// object of its own there; the loader starts its connectivity check at once.
/// Addresses and timeouts come from `data`, or the asset "MoreGamesData" when null.
MoreGamesScreens BuildMoreGames(engine::GameObject* parent, const MoreGamesData* data = nullptr);

}  // namespace content
