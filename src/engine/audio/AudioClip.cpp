#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
  if (channels_ != 1 && channels_ != 2) {
    Log::Error("AudioClip '{}': {} channels given, only mono and stereo are supported", name_, channels_);
    channels_ = 1;
    samples_.clear();
  }
  frames_ = samples_.size() / size_t(channels_);
  samples_.resize(frames_ * size_t(channels_));
}

}  // namespace engine
