// The game's built-in sounds, made by code at start: running footsteps,
// knock-down hit, win jingle, loss tune, coin pick-up, button click and two
// music loops. Effects are mono, music is stereo; every clip peaks below 1.
// Synthesis uses its own noise generator, never the game's random source, so
// making clips changes no seeded run and gives the same samples every time.
// Loops ("footstep", "music_home", "music_race") wrap their tails around to
// the start, so the end flows into the beginning without a seam.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class SynthClips {
 public:
  /// Two steps of a running racer (about 180 steps a minute); loops.
  static AudioClipPtr Footstep();
  /// A cartoon thump for a racer knocked down.
  static AudioClipPtr Hit();
  /// A rising arpeggio into a bright chord.
  static AudioClipPtr Win();
  /// Four falling notes, the last one drooping.
  static AudioClipPtr Loss();
  /// Two quick bright notes.
  static AudioClipPtr Coin();
  /// A short tick for buttons.
  static AudioClipPtr Click();
  /// Calm four-bar loop for the menus, 100 beats a minute.
  static AudioClipPtr MusicHome();
  /// Driving four-bar loop for races, 140 beats a minute.
  static AudioClipPtr MusicRace();

  /// The built-in clip of that name, or null.
  static AudioClipPtr Make(std::string_view name);
  /// Every built-in name, in a fixed order.
  static const std::vector<std::string>& Names();
  /// Whether the named built-in clip is meant to loop.
  static bool IsLoop(std::string_view name);
};

}  // namespace engine
