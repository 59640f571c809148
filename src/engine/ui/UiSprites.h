// The UI toolkit's procedural sprites: drawn with anti-aliased distance
// fields into one atlas texture, so that the whole UI can share a texture and
// batch into few draw calls. The game adds its own drawings (icons) at
// start-up and they join the same atlas, after the toolkit's shapes. The
// toolkit's shapes are white (tint them through the image colour).
//
// Shapes (9-sliced where it says so):
//   white           opaque square for plain rectangles
//   panel           rounded panel, radius 40 (sliced)
//   panel_small     rounded panel, radius 16 (sliced)
//   button          rounded button with a darker lower lip (sliced)
//   pill            fully rounded bar (sliced); progress fills
//   bar_frame       outline of a pill (sliced); progress frames
//   circle, ring    disc and circle outline; slider handles, radial fills
//   soft_shadow     blurred rounded rect for drop shadows (sliced)
//   gradient        vertical fade, opaque at the top
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/SpritePaint.h"

namespace engine {

class SpriteLibrary;

class UiSprites {
 public:
  /// Places every built-in sprite (the toolkit's and the added ones) in one
  /// atlas and registers them; the atlas's free rows are handed to the glyph
  /// atlas (SetSharedAtlas). Pixels are drawn on the atlas's first read.
  static void RegisterBuiltIns(SpriteLibrary& library);
  static std::vector<std::string> BuiltInNames();

  /// Adds a drawing to the atlas for the whole process, after those added
  /// before it; replaces a drawing of the same name. Libraries made before
  /// pick it up on their next lookup.
  static void Add(SpriteDrawing drawing);
  /// Names the sprites of the default sheet texts draw <sprite=N> icons
  /// from (SpriteLibrary::defaultSheet), index by index.
  static void DefaultSheet(std::vector<std::string> names);
  static const std::vector<std::string>& DefaultSheetNames();
  /// Changes whenever a drawing or the default sheet is added.
  static uint64_t Generation();
};

}  // namespace engine
