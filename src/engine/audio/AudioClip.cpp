/*
 * Holds samples given up front, or has Make run a recipe for them once. Either way ready_ is set
 * with release order only after the other fields are final, so a thread whose acquire load sees
 * true can read the samples without a lock.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
  if (channels_ != 1 && channels_ != 2) {
    Log::Error("AudioClip '{}': {} channels given, only mono and stereo are supported", name_, channels_);
    // One channel keeps the division below from dividing by zero.
    channels_ = 1;
    samples_.clear();
  }
  frames_ = samples_.size() / size_t(channels_);
  // Drops a partial last frame: 5 stereo samples give 2 frames, so 4 samples stay.
  samples_.resize(frames_ * size_t(channels_));
  ready_.store(true, std::memory_order_release);
}

AudioClip::AudioClip(std::string name, int channels, size_t frames, Recipe recipe)
    : name_(std::move(name)), channels_(channels), frames_(frames), recipe_(std::move(recipe)) {
  if (channels_ != 1 && channels_ != 2) {
    Log::Error("AudioClip '{}': {} channels given, only mono and stereo are supported", name_, channels_);
    channels_ = 1;
    frames_ = 0;
    recipe_ = nullptr;
  }
  if (!recipe_) ready_.store(true, std::memory_order_release);
}

void AudioClip::Make() const {
  std::call_once(once_, [this] {
    if (recipe_) samples_ = recipe_();
    // The length was promised before the samples existed: keep to it.
    samples_.resize(frames_ * size_t(channels_), 0.0f);
    recipe_ = nullptr;
    ready_.store(true, std::memory_order_release);
  });
}

}  // namespace engine
