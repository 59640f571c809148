// The world every level sits in: camera, sun, sky, fog and water, and the
// theme manager that dresses them (and the roads) for each load.
#pragma once

#include "engine/camera/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "world/ThemeManager.h"

#include <string>

namespace content {

struct Backdrop {
  engine::Camera* camera = nullptr;
  engine::MeshRenderer* water = nullptr;
  /// Draws the load's theme at once and applies it at its first frame; the
  /// level builder links the roads it lays.
  ThemeManager* themes = nullptr;
};

/// Builds the backdrop in the active scene, with the theme manager of the
/// load (on the themes of `themeAsset`; none found: the default look stays).
Backdrop BuildBackdrop(const std::string& themeAsset = ThemeData::kAsset);

}  // namespace content
