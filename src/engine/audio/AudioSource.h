// AudioSource: a component that plays clips through the AudioSystem.
//
// One main clip (Play, Stop, Pause, UnPause; looping or not) plus any number
// of overlapping one-shots. Volume, mute and pitch apply to both. Playback
// runs on the unscaled clock, so isPlaying() turns false once a non-looping
// clip's length has elapsed whether or not a device is open. Deactivating
// the object, disabling the component or destroying it stops everything;
// playOnAwake starts the clip at every activation, as designers expect.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  /// Copies the designer-set fields; the copy is silent until played.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  const AudioClipPtr& clip() const { return clip_; }
  /// A different clip stops the one playing.
  void clip(AudioClipPtr c);
  bool loop() const { return loop_; }
  void loop(bool on);
  /// 0..1.
  float volume() const { return volume_; }
  void volume(float v);
  bool mute() const { return mute_; }
  void mute(bool on) { mute_ = on; }
  /// Playback speed factor, 0.05..4 (1 plays the clip as recorded; pitch
  /// and speed change together).
  float pitch() const { return pitch_; }
  void pitch(float p);
  bool playOnAwake() const { return playOnAwake_; }
  void playOnAwake(bool on) { playOnAwake_ = on; }

  /// Plays the clip from its start, replacing whatever the main clip was
  /// doing. Ignored without a clip or while inactive or disabled.
  void Play();
  /// Stops the main clip and every one-shot.
  void Stop();
  /// Holds the main clip and the one-shots where they are; one-shots
  /// started while paused wait too. Nothing playing: nothing to pause.
  void Pause();
  void UnPause();
  /// Plays `c` once over whatever else the source plays, at
  /// volume() * volumeScale. Ignored while inactive or disabled.
  void PlayOneShot(AudioClipPtr c, float volumeScale = 1.0f);

  /// The main clip is playing (started, not paused, not run out).
  bool isPlaying() const;
  /// Paused with something to resume (the main clip or a one-shot).
  bool isPaused() const { return paused_; }
  /// Seconds into the main clip; 0 when none plays.
  float time() const;
  /// One-shots still sounding.
  int oneShotCount() const;

  void OnEnable() override;
  void OnDisable() override;

  // Used by the AudioSystem.
  /// Moves every playback to the clock `now` and hands finished ones over.
  void AdvanceTo(double now);
  void AppendVoices(std::vector<MixVoice>& out, double now) const;
  int voiceCount() const { return (main_.voice ? 1 : 0) + int(oneShots_.size()); }
  void ForgetSystem() { system_ = nullptr; }

 private:
  struct Playback {
    uint64_t voice = 0;  // 0: none
    AudioClipPtr clip;
    double position = 0;  // clip frames at clockAt
    double clockAt = 0;   // unscaled seconds
    float scale = 1.0f;
    bool loop = false;
  };

  bool EnsureRegistered();
  double PositionAt(const Playback& p, double now) const;
  bool Ended(const Playback& p, double now) const;
  MixVoice VoiceOf(const Playback& p, double now) const;
  void ReleaseMain(bool fade);

  // Designer-set.
  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  bool mute_ = false;
  float pitch_ = 1.0f;
  bool playOnAwake_ = true;

  static constexpr size_t kOneShotRoom = 4;

  // Playback state.
  AudioSystem* system_ = nullptr;
  Playback main_;
  std::vector<Playback> oneShots_;
  bool paused_ = false;
};

}  // namespace engine
