#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kRampStep = 1.0f / float(AudioMixer::kRampFrames);

float StepToward(float g, float target) {
  if (g < target) return std::min(target, g + kRampStep);
  return std::max(target, g - kRampStep);
}

}  // namespace

AudioMixer::AudioMixer() { cursors_.reserve(kMaxVoices); }

AudioMixer::Cursor* AudioMixer::Find(uint64_t id) {
  for (auto& c : cursors_)
    if (c.id == id) return &c;
  return nullptr;
}

void AudioMixer::Render(const MixSnapshot* snapshot, float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + size_t(frames) * 2, 0.0f);
  for (auto& c : cursors_) c.seen = false;

  if (snapshot) {
    for (const MixVoice& v : snapshot->voices) {
      if (!v.clip || v.clip->empty()) continue;
      Cursor* c = Find(v.id);
      if (!c) {
        if (int(cursors_.size()) >= kMaxVoices) continue;
        Cursor fresh;
        fresh.id = v.id;
        // The main thread runs up to a frame and a device buffer ahead, so a
        // voice met that soon after its start plays from the top, a little
        // late rather than with its attack cut off. One met later (the device
        // opened while it played) joins where the main clock is.
        fresh.position = v.startFrame < kLateJoinFrames ? 0.0 : std::min(v.startFrame, double(v.clip->frames()));
        // A clip begins at its own silent start; joining one part-way through
        // fades in instead of clicking.
        const bool audible = !v.paused && !v.stopping;
        fresh.gain = (fresh.position == 0 && audible) ? v.gain : 0.0f;
        cursors_.push_back(fresh);
        c = &cursors_.back();
      }
      c->seen = true;
      RenderVoice(v, *c, out, frames);
    }
  }

  // Voices gone from the snapshot are forgotten (swap-remove; no allocation).
  for (size_t i = 0; i < cursors_.size();) {
    if (!cursors_[i].seen) {
      cursors_[i] = cursors_.back();
      cursors_.pop_back();
    } else {
      ++i;
    }
  }

  const float target = snapshot ? std::clamp(snapshot->masterVolume, 0.0f, 1.0f) : 0.0f;
  if (master_ < 0) master_ = target;
  for (int i = 0; i < frames; ++i) {
    if (master_ != target) master_ = StepToward(master_, target);
    for (int ch = 0; ch < 2; ++ch) {
      float& s = out[size_t(i) * 2 + size_t(ch)];
      s = std::clamp(s * master_, -1.0f, 1.0f);
    }
  }
}

void AudioMixer::RenderVoice(const MixVoice& v, Cursor& c, float* out, int frames) {
  if (c.finished) return;
  const AudioClip& clip = *v.clip;
  const size_t n = clip.frames();
  const double len = double(n);
  const double pitch = std::clamp(double(v.pitch), 0.05, 4.0);
  const bool hold = v.paused || v.stopping;
  const float target = hold ? 0.0f : std::max(0.0f, v.gain);
  const float* data = clip.samples().data();
  const bool stereo = clip.channels() == 2;
  float g = c.gain;

  for (int i = 0; i < frames; ++i) {
    if (g != target) {
      g = StepToward(g, target);
    } else if (g == 0.0f) {
      if (hold) break;
      // Muted or at volume 0: keep time without computing samples.
      c.position += double(frames - i) * pitch;
      if (c.position >= len) {
        if (v.loop)
          c.position = std::fmod(c.position, len);
        else
          c.finished = true;
      }
      break;
    }

    const size_t i0 = std::min(size_t(c.position), n - 1);
    const float f = float(c.position - double(i0));
    size_t i1 = i0 + 1;
    if (i1 >= n) i1 = v.loop ? 0 : i0;
    float l, r;
    if (stereo) {
      const float l0 = data[i0 * 2], l1 = data[i1 * 2];
      const float r0 = data[i0 * 2 + 1], r1 = data[i1 * 2 + 1];
      l = l0 + (l1 - l0) * f;
      r = r0 + (r1 - r0) * f;
    } else {
      const float a0 = data[i0], a1 = data[i1];
      l = r = a0 + (a1 - a0) * f;
    }
    out[size_t(i) * 2] += l * g;
    out[size_t(i) * 2 + 1] += r * g;

    c.position += pitch;
    if (c.position >= len) {
      if (v.loop) {
        c.position -= len;
        if (c.position >= len) c.position = std::fmod(c.position, len);
      } else {
        c.finished = true;
        break;
      }
    }
  }
  c.gain = g;
}

}  // namespace engine
