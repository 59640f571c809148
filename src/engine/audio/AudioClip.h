// AudioClip: an immutable block of float samples at the engine's one sample
// rate, mono or interleaved stereo. Clips are shared between sources and the
// mixing thread through AudioClipPtr, so their samples never change once made.
//
// A clip may also be made from a recipe: its name, channels and length are
// known at once, its samples are made the first time they are read. Sources
// and game logic only need the length, so a run that never mixes (headless,
// the simulator) never pays for synthesis. The audio system prepares every
// clip it hands to the mixer on the main thread, so the device's thread
// never synthesizes.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  /// Every clip and the output device run at this rate; nothing resamples.
  static constexpr int kSampleRate = 44100;

  /// Makes the interleaved samples of a recipe clip.
  using Recipe = std::function<std::vector<float>()>;

  /// `samples` are interleaved when `channels` is 2. A channel count other
  /// than 1 or 2 is a programmer's mistake: it is logged and the clip is empty.
  AudioClip(std::string name, int channels, std::vector<float> samples);
  /// A clip of `frames` frames whose samples `recipe` makes on first read.
  /// What the recipe returns is cut or padded with silence to that length.
  AudioClip(std::string name, int channels, size_t frames, Recipe recipe);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return kSampleRate; }
  /// Samples per channel.
  size_t frames() const { return frames_; }
  /// Seconds.
  float length() const { return float(double(frames_) / kSampleRate); }
  bool empty() const { return frames_ == 0; }
  /// Interleaved samples, frames() * channels() of them (made now if needed).
  const std::vector<float>& samples() const {
    Prepare();
    return samples_;
  }
  /// One channel of one frame; mono clips answer the same for both channels.
  float Sample(size_t frame, int channel) const {
    return samples()[frame * size_t(channels_) + (channels_ == 2 ? size_t(channel & 1) : 0)];
  }
  /// Makes a recipe clip's samples now; nothing for a clip that has them.
  /// Safe from any thread; the first caller does the work.
  void Prepare() const {
    if (!ready_.load(std::memory_order_acquire)) Make();
  }
  /// Whether the samples exist yet.
  bool prepared() const { return ready_.load(std::memory_order_acquire); }

 private:
  void Make() const;

  std::string name_;
  int channels_ = 1;
  size_t frames_ = 0;
  mutable std::vector<float> samples_;
  mutable Recipe recipe_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> ready_{false};
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
