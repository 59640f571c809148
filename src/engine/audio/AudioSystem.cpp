#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

struct AudioSystem::Maker {
  AudioClipPtr clip;
#ifndef __EMSCRIPTEN__
  std::thread worker;
#endif
};

AudioSystem::AudioSystem() {
  // Released voices linger for kReleaseSeconds; a race stops far fewer than
  // this within that time, so the list never grows while playing.
  released_.reserve(kReleasedReserve);
}

AudioSystem::~AudioSystem() {
  JoinMakers();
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

void AudioSystem::BuildSnapshot(MixSnapshot& out, bool deferLong) {
  const double now = Time::unscaledTimeAsDouble();
  out.masterVolume = master_;
  out.voices.clear();
  for (const AudioSource* s : sources_) s->AppendVoices(out.voices, now);
  for (const Released& r : released_) out.voices.push_back(r.voice);
    // Recipe clips are made on the main thread the first time they are mixed
    // (the device's thread must never stop to synthesize), long ones for the
    // device on a worker of their own, so that no frame waits for the music.
#ifndef __EMSCRIPTEN__
  if (deferLong) {
    std::erase_if(makers_, [](const std::unique_ptr<Maker>& m) {
      if (!m->clip->prepared()) return false;
      m->worker.join();
      return true;
    });
    std::erase_if(out.voices, [this](const MixVoice& v) {
      if (!v.clip || v.clip->prepared() || double(v.clip->length()) < kWorkerSeconds) return false;
      const bool started = std::any_of(makers_.begin(), makers_.end(),
                                       [&](const std::unique_ptr<Maker>& m) { return m->clip == v.clip; });
      if (!started) {
        auto m = std::make_unique<Maker>();
        m->clip = v.clip;
        m->worker = std::thread([clip = v.clip] { clip->Prepare(); });
        makers_.push_back(std::move(m));
      }
      return true;
    });
  }
#else
  (void)deferLong;
#endif
  for (const MixVoice& v : out.voices)
    if (v.clip) v.clip->Prepare();
}

void AudioSystem::JoinMakers() {
#ifndef __EMSCRIPTEN__
  for (auto& m : makers_) m->worker.join();
#endif
  makers_.clear();
}

void AudioSystem::Publish() {
  Device& d = *device_;
  std::unique_ptr<MixSnapshot> next = d.spare ? std::move(d.spare) : std::make_unique<MixSnapshot>();
  BuildSnapshot(*next, true);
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
