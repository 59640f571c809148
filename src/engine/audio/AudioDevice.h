// What the output device's side shares with the main thread (AudioSystem's
// private Device). Each platform's file (AudioDeviceSdl.cpp, AudioDeviceWeb.cpp)
// opens its device and calls Mix from wherever that device asks for sound.
// `pending` is the only slot both sides touch, always under `lock`: the main
// thread puts a new snapshot there; the device side swaps it with its
// `current`, which hands the retired one back for the main thread to reuse.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

struct AudioSystem::Device {
  uint32_t id = 0;  // the platform's handle for the open device
  std::mutex lock;
  std::unique_ptr<MixSnapshot> pending;
  bool fresh = false;
  // Device side only.
  std::unique_ptr<MixSnapshot> current;
  AudioMixer mixer;
  std::atomic<uint64_t> framesMixed{0};
  // Main thread only.
  std::unique_ptr<MixSnapshot> spare;

  /// Fills `frames` stereo float frames with the latest snapshot's sound.
  void Mix(float* out, int frames) {
    // A busy lock means the main thread is handing over: the old snapshot
    // serves one more buffer rather than the device side waiting.
    if (lock.try_lock()) {
      if (fresh) {
        std::swap(current, pending);
        fresh = false;
      }
      lock.unlock();
    }
    mixer.Render(current.get(), out, frames);
    framesMixed.fetch_add(uint64_t(frames), std::memory_order_relaxed);
  }
};

}  // namespace engine
