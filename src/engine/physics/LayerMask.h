// Collision layers by name. There are 32 layers (0..31); a layer mask has
// bit i set for layer i. The names live in the physics world, so a fresh
// engine (Runtime::Reset) starts again from the built-in names:
// 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI",
// every other layer unnamed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;

  /// The layer with this name, or -1 if no layer has it (an empty name matches none).
  static int NameToLayer(std::string_view name);
  /// The name of layer i; empty for an unnamed layer or an index outside 0..31.
  static std::string LayerToName(int layer);
  /// Mask of the named layers; names that match no layer add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int GetMask(const std::vector<std::string>& names);
  /// Names a layer (the game's own layers are named at start-up).
  static void SetLayerName(int layer, std::string name);
};

}  // namespace engine
