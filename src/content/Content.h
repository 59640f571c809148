// The game's content built by code: the three scenes, the templates the
// game asks for by name, and its sounds and icons (GameAssets.h).
// RegisterContent() is called by every program before the first scene loads
// or sprite or clip is looked up; each simulated run calls it again after
// its engine reset.
#pragma once

namespace content {

void RegisterContent();
/// Registers the three scenes (loading, start, game) by build index.
void RegisterScenes();
/// Registers the popup templates "CanvasFrame", "PanelConfirm", "PanelNotice", "PanelRate".
void RegisterPopupTemplates();

}  // namespace content
