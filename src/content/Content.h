// The game's content built by code: the three scenes and the templates the
// game asks for by name. RegisterContent() is called once per program,
// before the first scene loads.
#pragma once

namespace content {

void RegisterContent();
/// Registers the three scenes (loading, start, game) by build index.
void RegisterScenes();
/// Registers the popup templates "CanvasFrame", "PanelConfirm", "PanelNotice", "PanelRate".
void RegisterPopupTemplates();

}  // namespace content
