// The daily-reward calendar's object for the start scene's screens.
#pragma once

namespace engine {
class GameObject;
}
class DailyRewardsWindow;

namespace content {

/// Builds the inactive "DailyReward" object under `parent`: the calendar
/// (DailyRewards), its window with seven day cells, the reward popup and the
/// reward camera. The caller sets the window's uiManager.
DailyRewardsWindow* BuildDailyReward(engine::GameObject* parent);

}  // namespace content
