#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

AudioSystem::AudioSystem() {
  // Released voices linger for kReleaseSeconds; a race stops far fewer than
  // this within that time, so the list never grows while playing.
  released_.reserve(kReleasedReserve);
}

AudioSystem::~AudioSystem() {
  CloseDevice();
  ForgetSources();
}

void AudioSystem::ForgetSources() {
  for (AudioSource* s : sources_) s->ForgetSystem();
  sources_.clear();
}

void AudioSystem::OnReset() {
  ForgetSources();
  released_.clear();
}

uint64_t AudioSystem::deviceFramesMixed() const {
  return device_ ? device_->framesMixed.load(std::memory_order_relaxed) : 0;
}

void AudioSystem::masterVolume(float v) { master_ = std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f); }

void AudioSystem::Register(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::Unregister(AudioSource* s) { std::erase(sources_, s); }

void AudioSystem::Release(MixVoice v, bool fade) {
  v.stopping = fade;
  released_.push_back({std::move(v), Time::unscaledTimeAsDouble() + kReleaseSeconds});
}

int AudioSystem::voiceCount() const {
  int n = int(released_.size());
  for (const AudioSource* s : sources_) n += s->voiceCount();
  return n;
}

void AudioSystem::BuildSnapshot(MixSnapshot& out) const {
  const double now = Time::unscaledTimeAsDouble();
  out.masterVolume = master_;
  out.voices.clear();
  for (const AudioSource* s : sources_) s->AppendVoices(out.voices, now);
  for (const Released& r : released_) out.voices.push_back(r.voice);
  // Recipe clips are made here, on the main thread, the first time they are
  // mixed: the device's thread must never stop to synthesize.
  for (const MixVoice& v : out.voices)
    if (v.clip) v.clip->Prepare();
}

void AudioSystem::Publish() {
  Device& d = *device_;
  std::unique_ptr<MixSnapshot> next = d.spare ? std::move(d.spare) : std::make_unique<MixSnapshot>();
  BuildSnapshot(*next);
  std::unique_ptr<MixSnapshot> back;
  {
    std::lock_guard<std::mutex> g(d.lock);
    back = std::move(d.pending);
    d.pending = std::move(next);
    d.fresh = true;
  }
  // Clip references die here, on the main thread; the vector keeps its capacity.
  if (back) back->voices.clear();
  d.spare = std::move(back);
}

void AudioSystem::EndFrame() {
  const double now = Time::unscaledTimeAsDouble();
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->AdvanceTo(now);
  std::erase_if(released_, [&](const Released& r) { return r.until < now; });
  if (device_) Publish();
}

void AudioSystem::RenderMix(float* out, int frames) {
  BuildSnapshot(offlineSnapshot_);
  offlineMixer_.Render(&offlineSnapshot_, out, frames);
}

std::vector<float> AudioSystem::RenderMix(int frames) {
  std::vector<float> out(size_t(std::max(frames, 0)) * 2);
  RenderMix(out.data(), frames);
  return out;
}

}  // namespace engine
