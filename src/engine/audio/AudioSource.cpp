/*
 * Keeps the play state of one main clip and any number of one-shots by arithmetic on the unscaled
 * clock; it produces no samples itself. Each Playback holds a position in frames and the time it
 * was taken (clockAt), PositionAt extrapolates from them, and AdvanceTo moves both up to now.
 * Whatever changes speed, looping or pause must call AdvanceTo first. AppendVoices describes the
 * voices for the mixer, and voices that stop or run out go to the system's Release.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

// Only settings are copied; playing voices, the pause state and the registration stay with the
// original.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip_(o.clip_),
      loop_(o.loop_),
      volume_(o.volume_),
      mute_(o.mute_),
      pitch_(o.pitch_),
      playOnAwake_(o.playOnAwake_) {}

AudioSource::~AudioSource() {
  if (system_) system_->Unregister(this);
}

void AudioSource::clip(AudioClipPtr c) {
  if (c == clip_) return;
  ReleaseMain(true);
  clip_ = std::move(c);
}

void AudioSource::loop(bool on) {
  // Folds the position under the old setting first. A looping 1 s clip at pitch 1, started 2.5 s
  // ago, goes from frame 110250 to 22050, so turning the loop off lets the last half second play;
  // unfolded, it would count as ended at once.
  AdvanceTo(Time::unscaledTimeAsDouble());
  loop_ = on;
  main_.loop = on;
}

void AudioSource::volume(float v) { volume_ = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }

void AudioSource::pitch(float p) {
  // The clock runs at the old speed up to now, at the new one after.
  AdvanceTo(Time::unscaledTimeAsDouble());
  // The same range RenderVoice clamps to, so clock and mixer agree. Staying above 0 means an
  // unlooped clip still reaches its end.
  pitch_ = std::clamp(std::isfinite(p) ? p : 1.0f, 0.05f, 4.0f);
}

bool AudioSource::EnsureRegistered() {
  if (!isActiveAndEnabled()) return false;
  if (!system_) {
    system_ = &Runtime::GetSystem<AudioSystem>();
    system_->Register(this);
  }
  return true;
}

void AudioSource::Play() {
  if (!clip_ || clip_->empty()) return;
  if (!EnsureRegistered()) {
    Log::Debug("AudioSource on '{}' cannot play while inactive", gameObject() ? gameObject()->name() : name());
    return;
  }
  const double now = Time::unscaledTimeAsDouble();
  AdvanceTo(now);
  ReleaseMain(true);
  // The mixer keys its cursors by id, so a fresh id starts from the top while the old voice can
  // fade out beside it.
  main_.voice = system_->NewVoiceId();
  main_.clip = clip_;
  main_.position = 0;
  main_.clockAt = now;
  main_.scale = 1.0f;
  main_.loop = loop_;
  // The flag is shared, so this also resumes paused one-shots; AdvanceTo has just set their
  // clockAt to now, so they go on from where they were held.
  paused_ = false;
}

void AudioSource::PlayOneShot(AudioClipPtr c, float volumeScale) {
  if (!c || c->empty()) return;
  if (!EnsureRegistered()) {
    Log::Debug("AudioSource on '{}' cannot play while inactive", gameObject() ? gameObject()->name() : name());
    return;
  }
  const double now = Time::unscaledTimeAsDouble();
  AdvanceTo(now);
  Playback p;
  p.voice = system_->NewVoiceId();
  p.clip = std::move(c);
  p.clockAt = now;
  p.scale = std::max(0.0f, std::isfinite(volumeScale) ? volumeScale : 0.0f);
  oneShots_.push_back(std::move(p));
}

// `fade` is true for a voice cut short and false for one that ran out. The pause flag survives
// while one-shots still depend on it.
void AudioSource::ReleaseMain(bool fade) {
  if (!main_.voice) return;
  if (system_) system_->Release(VoiceOf(main_, Time::unscaledTimeAsDouble()), fade);
  main_ = Playback{};
  if (oneShots_.empty()) paused_ = false;
}

void AudioSource::Stop() {
  AdvanceTo(Time::unscaledTimeAsDouble());
  ReleaseMain(true);
  for (auto& p : oneShots_)
    if (system_) system_->Release(VoiceOf(p, Time::unscaledTimeAsDouble()), true);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_) return;
  // Must run before paused_ is set, because PositionAt then returns only the stored position.
  // Started at 10 s and paused at 10.5 s, a clip stores frame 22050; UnPause at 13 s resets
  // clockAt, so the 2.5 s held are not counted.
  AdvanceTo(Time::unscaledTimeAsDouble());
  // Nothing to hold: a later one-shot must not start out paused.
  paused_ = main_.voice != 0 || !oneShots_.empty();
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  const double now = Time::unscaledTimeAsDouble();
  main_.clockAt = now;
  for (auto& p : oneShots_) p.clockAt = now;
}

// The result may lie past the clip's end; callers fold it for loops or test it with Ended.
double AudioSource::PositionAt(const Playback& p, double now) const {
  if (!p.voice) return 0;
  if (paused_) return p.position;
  return p.position + std::max(0.0, now - p.clockAt) * double(AudioClip::kSampleRate) * double(pitch_);
}

bool AudioSource::Ended(const Playback& p, double now) const {
  return !p.loop && PositionAt(p, now) >= double(p.clip->frames());
}

bool AudioSource::isPlaying() const { return main_.voice && !paused_ && !Ended(main_, Time::unscaledTimeAsDouble()); }

float AudioSource::time() const {
  if (!main_.voice) return 0;
  double pos = PositionAt(main_, Time::unscaledTimeAsDouble());
  const double len = double(main_.clip->frames());
  if (main_.loop)
    pos = std::fmod(pos, len);
  else if (pos >= len)
    return 0;
  return float(pos / AudioClip::kSampleRate);
}

int AudioSource::oneShotCount() const {
  const double now = Time::unscaledTimeAsDouble();
  // Counted by the clock, since ended one-shots stay in the list until the next AdvanceTo.
  return int(std::count_if(oneShots_.begin(), oneShots_.end(), [&](const Playback& p) { return !Ended(p, now); }));
}

MixVoice AudioSource::VoiceOf(const Playback& p, double now) const {
  MixVoice v;
  v.id = p.voice;
  v.clip = p.clip;
  v.startFrame = PositionAt(p, now);
  if (p.loop) v.startFrame = std::fmod(v.startFrame, double(p.clip->frames()));
  // Muting sends gain 0 rather than dropping the voice, so the mixer keeps its place in the clip.
  v.gain = mute_ ? 0.0f : volume_ * p.scale;
  v.pitch = pitch_;
  v.loop = p.loop;
  v.paused = paused_;
  return v;
}

void AudioSource::AdvanceTo(double now) {
  if (main_.voice) {
    if (Ended(main_, now)) {
      ReleaseMain(false);
    } else {
      main_.position = PositionAt(main_, now);
      if (main_.loop) main_.position = std::fmod(main_.position, double(main_.clip->frames()));
      main_.clockAt = now;
    }
  }
  for (size_t i = 0; i < oneShots_.size();) {
    Playback& p = oneShots_[i];
    if (Ended(p, now)) {
      if (system_) system_->Release(VoiceOf(p, now), false);
      // The next element slides into slot i, so i is not advanced.
      oneShots_.erase(oneShots_.begin() + std::ptrdiff_t(i));
    } else {
      p.position = PositionAt(p, now);
      p.clockAt = now;
      ++i;
    }
  }
}

void AudioSource::AppendVoices(std::vector<MixVoice>& out, double now) const {
  if (main_.voice) out.push_back(VoiceOf(main_, now));
  for (auto& p : oneShots_) out.push_back(VoiceOf(p, now));
}

void AudioSource::OnEnable() {
  // Room for a few overlapping one-shots made at activation, not when a
  // second one starts over the first in play (coins picked up in a row).
  if (oneShots_.capacity() < kOneShotRoom) oneShots_.reserve(kOneShotRoom);
  EnsureRegistered();
  if (playOnAwake_ && clip_ && !isPlaying()) Play();
}

void AudioSource::OnDisable() {
  // Stop needs system_ to release the voices, so it comes before unregistering. Clearing system_
  // lets EnsureRegistered register again later.
  Stop();
  if (system_) {
    system_->Unregister(this);
    system_ = nullptr;
  }
}

}  // namespace engine
