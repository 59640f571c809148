// The world every level sits in: camera, sun, sky, fog and water.
#pragma once

#include "engine/camera/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace content {

struct Backdrop {
  engine::Camera* camera = nullptr;
  engine::MeshRenderer* water = nullptr;
};

/// Builds the backdrop in the active scene.
Backdrop BuildBackdrop();

}  // namespace content
