// The built-in procedural sprites: drawn with anti-aliased distance fields
// into one atlas texture at start-up, so that the whole UI can share a
// texture and batch into few draw calls. All are white (tint them through
// the image colour) except the coin, which carries its own colours.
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
// Icons (128 x 128): icon_coin, icon_play, icon_pause, icon_gear, icon_shop,
//   icon_close, icon_star, icon_sound_on, icon_sound_off, icon_music_on,
//   icon_music_off, icon_lock, icon_check, icon_arrow, icon_home,
//   icon_replay, icon_video, icon_plus.
#pragma once

#include <string>
#include <vector>

namespace engine {

class SpriteLibrary;

class UiSprites {
 public:
  /// Draws every built-in sprite into one atlas and registers them; the
  /// atlas's free rows are handed to the glyph atlas (SetSharedAtlas).
  static void RegisterBuiltIns(SpriteLibrary& library);
  static const std::vector<std::string>& BuiltInNames();
};

}  // namespace engine
