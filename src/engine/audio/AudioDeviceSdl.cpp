// The desktop's output device: SDL audio, mixing on SDL's audio thread.
#include <SDL.h>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace engine {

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
  want.callback = [](void* user, Uint8* stream, int len) {
    static_cast<Device*>(user)->Mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
  };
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

}  // namespace engine
