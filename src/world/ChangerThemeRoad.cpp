/*
 * Puts the current theme's road materials on the mesh once; without a mesh, manager or road
 * materials it keeps its own.
 */
#include "world/ChangerThemeRoad.h"

#include "engine/render/MeshRenderer.h"
#include "world/ThemeManager.h"

void ChangerThemeRoad::Start() {
  if (!mesh) mesh = gameObject()->GetComponent<engine::MeshRenderer>();
  ThemeManager* themes = ThemeManager::Instance();
  if (!mesh || !themes) return;
  const ThemeInfo& theme = themes->GetCurrentThemeInfor();
  if (!theme.matRoads.empty()) mesh->materials(theme.matRoads);
}
