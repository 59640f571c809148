// StaticBatch: merges the still geometry under a root (a built course, say)
// into one mesh per material, so it costs one draw per material. Opaque Lit
// and Unlit materials merge; a renderer with any other material is left as
// it is. The merged meshes sit on new children of the root, in the root's
// space, so moving the root moves them; the original renderers are disabled.
// Call again after changing the geometry (re-enable the originals first).
#pragma once

#include <vector>

namespace engine {

class GameObject;
class MeshRenderer;

class StaticBatch {
 public:
  /// Returns the renderers of the merged meshes (none if nothing merged).
  static std::vector<MeshRenderer*> Combine(GameObject* root);
};

}  // namespace engine
