// The game's built-in sounds, made by code: running footsteps for each kind
// of ground, the knock-down hit, win and loss stings, the coin pick-up, the
// button click, the count-down's tick and go, and three music loops. Effects
// are mono, music is stereo; every clip peaks below 1.
//
// Make() hands out recipe clips: name, channels and length at once, samples
// on first read (see AudioClip), so a run that never mixes never synthesizes.
// Synthesis uses its own noise generator, never the game's random source, so
// making clips changes no seeded run and gives the same samples every time.
// Loops wrap their tails around to the start, so the end flows into the
// beginning without a seam.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace content {

class SynthClips {
 public:
  /// The built-in clip of that name (samples made on first read), or null.
  ///   footstep, footstep_wood, footstep_metal, footstep_water: two steps of
  ///     a running racer (about 180 a minute) on road, planks, plate, shallow water; loops.
  ///   hit: a cartoon thump for a racer knocked down.
  ///   win: a rising arpeggio into a bright chord. loss: falling notes, the last drooping.
  ///   coin: two quick bright notes. click: a short tick for buttons.
  ///   countdown_tick: one digit of the count-down. countdown_go: the race starts.
  ///   music_home: calm loop, 100 beats a minute. music_race: driving loop, 140.
  ///   music_bonus: bouncy major loop for bonus levels, 150.
  static engine::AudioClipPtr Make(std::string_view name);
  /// Every built-in name, in a fixed order.
  static const std::vector<std::string>& Names();
  /// Whether the named built-in clip is meant to loop.
  static bool IsLoop(std::string_view name);
  /// Hands every built-in clip to the audio library, so lookups by name find them.
  static void Register();
};

}  // namespace content
