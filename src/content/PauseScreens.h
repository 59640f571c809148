// The layout of the settings, pause and developer screens, the quit
// question's keeper, and the game scene's music.
#pragma once

namespace engine {
class GameObject;
}
class HomePanel;
class PausePanel;
class SettingPanel;
class PanelDebug;

namespace content {

struct PauseScreens {
  SettingPanel* setting = nullptr;
  PausePanel* pause = nullptr;
  PanelDebug* debug = nullptr;
};

/// Builds the settings and pause screens and the developer panel (all
/// hidden) under `parent`, with its ways in (F2, a long press on the home
/// screen's coin counter of `home`) and the quit question on Escape and the
/// window's close button.
PauseScreens BuildPauseScreens(engine::GameObject* parent, HomePanel* home);

/// The game scene's music: the sound manager with the two built-in loops.
void BuildSoundManager();

}  // namespace content
