// The mixer: turns a snapshot of playing voices into stereo float frames.
//
// The main thread describes what should sound (MixSnapshot: one MixVoice per
// playing clip or one-shot); the mixer keeps its own play cursors, keyed by
// voice id, so it can run on the device's thread and never touch game
// objects. Render allocates nothing: cursors live in a fixed-capacity list.
// Gain changes, pauses and stops ramp over a few milliseconds to avoid clicks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

struct MixVoice {
  uint64_t id = 0;
  AudioClipPtr clip;
  /// How far into the clip the main thread's clock is. The mixer reads it
  /// only when it first meets the voice (see kLateJoinFrames).
  double startFrame = 0;
  /// Linear gain before the master volume: source volume times one-shot
  /// scale, 0 when muted.
  float gain = 1.0f;
  /// Playback speed factor; 1 plays the clip as recorded.
  float pitch = 1.0f;
  bool loop = false;
  /// Held in place, silent, until unpaused.
  bool paused = false;
  /// Fading out for good: the source stopped it.
  bool stopping = false;
};

struct MixSnapshot {
  float masterVolume = 1.0f;
  std::vector<MixVoice> voices;
};

class AudioMixer {
 public:
  /// Voices beyond this many in one snapshot stay silent.
  static constexpr int kMaxVoices = 128;
  /// Frames over which a gain change, pause or stop takes effect (about 6 ms).
  static constexpr int kRampFrames = 256;
  /// A voice first met less than this far into its clip starts from the top.
  static constexpr double kLateJoinFrames = 0.2 * AudioClip::kSampleRate;

  AudioMixer();

  /// Writes `frames` interleaved stereo frames (2 * frames floats) of the
  /// snapshot's voices, advancing their cursors. A null snapshot is silence.
  /// The output is clamped to [-1, 1].
  void Render(const MixSnapshot* snapshot, float* out, int frames);

  /// Voices the mixer is tracking (including finished ones still in the snapshot).
  int cursorCount() const { return int(cursors_.size()); }

 private:
  struct Cursor {
    uint64_t id = 0;
    double position = 0;  // clip frames
    float gain = 0;
    bool finished = false;
    bool seen = false;
  };
  Cursor* Find(uint64_t id);
  void RenderVoice(const MixVoice& v, Cursor& c, float* out, int frames);

  std::vector<Cursor> cursors_;
  float master_ = -1.0f;  // negative until the first snapshot sets it
};

}  // namespace engine
