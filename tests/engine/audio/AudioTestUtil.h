// Small helpers shared by the audio tests: test clips with known samples,
// and measurements over rendered stereo buffers.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace audiotest {

using engine::AudioClip;
using engine::AudioClipPtr;

/// A clip holding one value throughout: mixed output is then exact to check.
inline AudioClipPtr ConstClip(float value, double seconds, int channels = 1, float right = 0.0f) {
  const size_t frames = size_t(seconds * AudioClip::kSampleRate);
  std::vector<float> s;
  for (size_t i = 0; i < frames; ++i) {
    s.push_back(value);
    if (channels == 2) s.push_back(right);
  }
  return std::make_shared<const AudioClip>("const", channels, std::move(s));
}

inline AudioClipPtr SineClip(float amplitude, double seconds, double hz = 441.0) {
  const size_t frames = size_t(seconds * AudioClip::kSampleRate);
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i)
    s[i] = amplitude * float(std::sin(6.283185307179586 * hz * double(i) / AudioClip::kSampleRate));
  return std::make_shared<const AudioClip>("sine", 1, std::move(s));
}

/// Largest absolute sample over stereo frames [from, to).
inline float Peak(const std::vector<float>& buf, size_t from = 0, size_t to = size_t(-1)) {
  to = std::min(to, buf.size() / 2);
  float p = 0;
  for (size_t i = from * 2; i < to * 2; ++i) p = std::max(p, std::abs(buf[i]));
  return p;
}

/// An object with a source that waits to be told to play.
inline engine::AudioSource* MakeSource(AudioClipPtr clip, bool loop = false, const char* name = "speaker") {
  auto* go = engine::GameObject::Create(name);
  return go->AddComponentWith<engine::AudioSource>([&](engine::AudioSource& s) {
    s.clip(std::move(clip));
    s.loop(loop);
    s.playOnAwake(false);
  });
}

}  // namespace audiotest
