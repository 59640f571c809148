// The game's own sprites for the UI: icons drawn by code into the UI atlas.
//   icon_coin, icon_play, icon_pause, icon_gear, icon_shop, icon_close,
//   icon_star, icon_sound_on, icon_sound_off, icon_music_on, icon_music_off,
//   icon_lock, icon_check, icon_arrow, icon_home, icon_replay, icon_video,
//   icon_plus.
// Texts' default sheet: 0 coin, 1 star, 2 video, 3 lock, 4 check, 5 play,
// 6 gear, 7 shop bag.
#pragma once

namespace content {

/// Adds the icons to the UI atlas and names the default sheet; call before
/// the first sprite lookup (RegisterContent does).
void RegisterGameSprites();

}  // namespace content
