#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// What the device's thread shares with the main thread. `pending` is the
// only slot both touch, always under `lock`: the main thread puts a new
// snapshot there; the audio thread swaps it with its `current`, which hands
// the retired one back for the main thread to reuse.
struct AudioSystem::Device {
  SDL_AudioDeviceID id = 0;
  std::mutex lock;
  std::unique_ptr<MixSnapshot> pending;
  bool fresh = false;
  // Audio thread only.
  std::unique_ptr<MixSnapshot> current;
  AudioMixer mixer;
  std::atomic<uint64_t> framesMixed{0};
  // Main thread only.
  std::unique_ptr<MixSnapshot> spare;

  static void Callback(void* user, Uint8* stream, int len) {
    auto* d = static_cast<Device*>(user);
    // A busy lock means the main thread is handing over: the old snapshot
    // serves one more buffer rather than the audio thread waiting.
    if (d->lock.try_lock()) {
      if (d->fresh) {
        std::swap(d->current, d->pending);
        d->fresh = false;
      }
      d->lock.unlock();
    }
    const int frames = len / int(2 * sizeof(float));
    d->mixer.Render(d->current.get(), reinterpret_cast<float*>(stream), frames);
    d->framesMixed.fetch_add(uint64_t(frames), std::memory_order_relaxed);
  }
};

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

bool AudioSystem::OpenDevice() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info("Audio: no sound device ({}); playing silently", SDL_GetError());
    return false;
  }
  // Asking the default device to open on a machine without a sound card
  // makes some backends print their own errors; an empty list says enough.
  if (SDL_GetNumAudioDevices(0) == 0) {
    Log::Info("Audio: no sound device (no output devices); playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  auto d = std::make_unique<Device>();
  SDL_AudioSpec want{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 23 ms: short enough for a tap's click
  want.callback = &Device::Callback;
  want.userdata = d.get();
  SDL_AudioSpec have{};
  d->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d->id == 0) {
    Log::Info("Audio: no sound device ({}); playing silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_ = std::move(d);
  Publish();
  SDL_PauseAudioDevice(device_->id, 0);
  return true;
}

void AudioSystem::CloseDevice() {
  if (!device_) return;
  // Waits for a callback in progress; after it the audio thread is gone.
  SDL_CloseAudioDevice(device_->id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_.reset();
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
