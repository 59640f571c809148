// The layout of the result screens: win and loss (title, ranking board, coin
// total, video and lead-on buttons) and the bonus result.
#pragma once

namespace engine {
class GameObject;
}
class WinPanel;
class LossPanel;
class LevelBonusPanel;

namespace content {

struct ResultScreens {
  WinPanel* win = nullptr;
  LossPanel* loss = nullptr;
  LevelBonusPanel* bonus = nullptr;
};

/// Builds the three screens (hidden) under `parent`.
ResultScreens BuildResultScreens(engine::GameObject* parent);

}  // namespace content
