// AudioSystem: owns the output device and the list of sources, and hands the
// mixer a fresh description of what should sound at the end of every frame.
//
// All source state lives on the main thread and runs on the unscaled clock
// (sound keeps going at time scale 0, as music does under the pause screen),
// so game logic behaves the same with or without a device. SDL's audio
// thread only mixes: it picks up the latest MixSnapshot under a short lock
// and keeps its own play cursors. Snapshots travel in a three-slot exchange,
// so the audio thread never allocates or frees and a steady frame allocates
// nothing on the main thread either.
//
// Nothing opens the device by itself: the windowed app calls OpenDevice()
// once; headless runs and tests never do and stay silent. A machine without
// a usable device gets one info line and the same silent behaviour.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Runtime.h"

namespace engine {

class AudioSource;

class AudioSystem final : public System {
 public:
  /// Seconds a stopped or finished voice stays in the mix, so the device
  /// (which runs a little behind the main thread) can fade it or play its tail.
  static constexpr double kReleaseSeconds = 0.5;

  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  int Order() const override { return 1000; }
  void EndFrame() override;
  void OnReset() override;

  /// Opens the default output device (float stereo, 44100 Hz) and starts
  /// mixing on SDL's audio thread. Returns false, after one info line, when
  /// no device can be had; everything then carries on silently.
  bool OpenDevice();
  void CloseDevice();
  bool deviceOpen() const { return device_ != nullptr; }
  /// Stereo frames the device's thread has mixed since it opened.
  uint64_t deviceFramesMixed() const;

  /// 0..1, applied after every source's own volume.
  float masterVolume() const { return master_; }
  void masterVolume(float v);

  /// Mixes `frames` stereo frames (2 * frames floats) of what the sources
  /// play now, on the calling thread, independent of the device. Each call
  /// continues where the previous one ended. For tests and tools.
  void RenderMix(float* out, int frames);
  std::vector<float> RenderMix(int frames);

  /// Voices in the mix: clips and one-shots playing (or paused), and stopped
  /// ones still within their release time.
  int voiceCount() const;

  // Used by AudioSource.
  uint64_t NewVoiceId() { return nextVoice_++; }
  void Register(AudioSource* s);
  void Unregister(AudioSource* s);
  /// Takes over a voice its source no longer plays. `fade`: it was cut off
  /// and fades out; otherwise it finished and only its tail remains.
  void Release(MixVoice v, bool fade);

 private:
  struct Device;
  static constexpr size_t kReleasedReserve = 32;
  struct Released {
    MixVoice voice;
    double until = 0;
  };

  /// The voices to mix now. `deferLong`: a long recipe clip not made yet
  /// is left out and made on a worker (see Publish); otherwise every clip is
  /// made here.
  void BuildSnapshot(MixSnapshot& out, bool deferLong = false);
  void Publish();
  /// Waits for the clips being made on workers.
  void JoinMakers();
  void ForgetSources();

  std::unique_ptr<Device> device_;
  std::vector<AudioSource*> sources_;
  std::vector<Released> released_;
  float master_ = 1.0f;
  uint64_t nextVoice_ = 1;
  AudioMixer offlineMixer_;
  MixSnapshot offlineSnapshot_;
  /// Recipe clips at least this long are made off the main thread for the
  /// device (the home music takes about 14 ms): their voices join the mix
  /// when the samples exist, a frame or so late.
  static constexpr double kWorkerSeconds = 2.0;
  struct Maker;
  std::vector<std::unique_ptr<Maker>> makers_;
};

}  // namespace engine
