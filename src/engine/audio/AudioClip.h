// AudioClip: an immutable block of float samples at the engine's one sample
// rate, mono or interleaved stereo. Clips are shared between sources and the
// mixing thread through AudioClipPtr, so their samples never change once made.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  /// Every clip and the output device run at this rate; nothing resamples.
  static constexpr int kSampleRate = 44100;

  /// `samples` are interleaved when `channels` is 2. A channel count other
  /// than 1 or 2 is a programmer's mistake: it is logged and the clip is empty.
  AudioClip(std::string name, int channels, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return kSampleRate; }
  /// Samples per channel.
  size_t frames() const { return frames_; }
  /// Seconds.
  float length() const { return float(double(frames_) / kSampleRate); }
  bool empty() const { return frames_ == 0; }
  /// Interleaved samples, frames() * channels() of them.
  const std::vector<float>& samples() const { return samples_; }
  /// One channel of one frame; mono clips answer the same for both channels.
  float Sample(size_t frame, int channel) const {
    return samples_[frame * size_t(channels_) + (channels_ == 2 ? size_t(channel & 1) : 0)];
  }

 private:
  std::string name_;
  int channels_ = 1;
  size_t frames_ = 0;
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
