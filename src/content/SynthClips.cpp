// A little synthesizer for the built-in clips: notes built from a few
// harmonics with envelopes, filtered noise bursts, and a track that either
// drops what falls past its end (effects) or wraps it to the start (loops).
#include "content/SynthClips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/audio/AudioLibrary.h"

using namespace engine;

namespace content {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

double Midi(int note) { return 440.0 * std::pow(2.0, double(note - 69) / 12.0); }

// Deterministic white noise in [-1, 1] (xorshift32).
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return float(double(s_) / 2147483647.5 - 1.0);
  }

 private:
  uint32_t s_;
};

class Track {
 public:
  Track(double seconds, int channels, bool wrap)
      : channels_(channels),
        frames_(size_t(std::llround(seconds * kRate))),
        wrap_(wrap),
        data_(frames_ * size_t(channels), 0.0f) {}

  size_t frames() const { return frames_; }

  // Per-channel gains for a pan from -1 (left) to +1 (right): equal power,
  // scaled so the centre keeps the mono level.
  struct Pan {
    float left = 1, right = 1;
  };
  static Pan PanOf(float pan) {
    const float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * float(kTwoPi / 8.0);
    return {std::cos(a) * std::numbers::sqrt2_v<float>, std::sin(a) * std::numbers::sqrt2_v<float>};
  }

  // Adds a sample `frame` frames from the start.
  void Add(int64_t frame, float value, Pan pan) {
    if (wrap_) {
      if (frame < 0 || frame >= int64_t(frames_)) {
        frame %= int64_t(frames_);
        if (frame < 0) frame += int64_t(frames_);
      }
    } else if (frame < 0 || frame >= int64_t(frames_)) {
      return;
    }
    const size_t i = size_t(frame) * size_t(channels_);
    if (channels_ == 1) {
      data_[i] += value;
    } else {
      data_[i] += value * pan.left;
      data_[i + 1] += value * pan.right;
    }
  }

  // The samples, scaled so the loudest one is `peak`.
  std::vector<float> Take(float peak) {
    float top = 0;
    for (float s : data_) top = std::max(top, std::abs(s));
    if (top > 0)
      for (float& s : data_) s *= peak / top;
    return std::move(data_);
  }

 private:
  int channels_;
  size_t frames_;
  bool wrap_;
  std::vector<float> data_;
};

// How a note sounds. Times in seconds, levels 0..1.
struct Voice {
  std::array<float, 6> harmonics{1, 0, 0, 0, 0, 0};
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.8f;
  float release = 0.08f;
  // When set, the note dies away exponentially (plucked) instead of sustaining.
  float decayTau = 0;
  // Upper harmonics fade faster than the fundamental: a closing filter.
  float brightnessTau = 0;
  float vibratoDepth = 0;  // fraction of the frequency
  float vibratoRate = 5.5f;
  float vibratoDelay = 0.15f;
  // Exponential slide to freq * glideTo over glideTime.
  float glideTo = 1;
  float glideTime = 0;
};

void AddNote(Track& t, double start, double dur, double freq, float amp, float pan, const Voice& v) {
  const double total = dur + v.release;
  const int64_t first = int64_t(std::llround(start * kRate));
  const int64_t count = int64_t(total * kRate);
  const Track::Pan gains = Track::PanOf(pan);
  size_t top = v.harmonics.size();
  while (top > 1 && v.harmonics[top - 1] == 0) --top;
  const double invAttack = v.attack > 0 ? 1.0 / v.attack : 0.0;
  const double invDecay = v.decay > 0 ? 1.0 / v.decay : 0.0;
  const double invRelease = 1.0 / std::max(1e-4, double(v.release));
  // Exponential decays and glides advance by one constant factor a sample.
  const double decayStep = v.decayTau > 0 ? std::exp(-1.0 / (v.decayTau * kRate)) : 1.0;
  const double fadeStep = v.brightnessTau > 0 ? std::exp(-1.0 / (v.brightnessTau * kRate)) : 1.0;
  const double glideStep = v.glideTime > 0 ? std::pow(double(v.glideTo), 1.0 / (v.glideTime * kRate)) : 1.0;
  const int64_t glideFrames = int64_t(double(v.glideTime) * kRate);
  double decay = 1, fade = 1, glide = 1;
  // The oscillator is a rotating unit vector (cos, sin of the phase). Its
  // step follows glide and vibrato every 32 samples, far finer than either
  // can be heard, which saves a sine and a cosine per sample.
  double c = 1, sn = 0, stepC = 1, stepS = 0;
  for (int64_t i = 0; i < count; ++i) {
    const double tt = double(i) / kRate;
    if ((i & 31) == 0) {
      double f = freq * glide;
      if (v.vibratoDepth > 0 && tt > v.vibratoDelay)
        f *= 1.0 + v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * (tt - v.vibratoDelay));
      const double d = kTwoPi * f / kRate;
      stepC = std::cos(d);
      stepS = std::sin(d);
      const double norm = 1.0 / std::sqrt(c * c + sn * sn);
      c *= norm;
      sn *= norm;
    }

    double env = v.attack > 0 ? std::min(1.0, tt * invAttack) : 1.0;
    if (v.decayTau > 0) {
      env *= decay;
      decay *= decayStep;
    } else if (tt > v.attack) {
      const double d = v.decay > 0 ? std::min(1.0, (tt - v.attack) * invDecay) : 1.0;
      env *= 1.0 + (v.sustain - 1.0) * d;
    }
    if (tt > dur) env *= std::max(0.0, 1.0 - (tt - dur) * invRelease);

    // Harmonics by the recurrence sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x),
    // and the closing filter as powers of one decay factor.
    double sPrev = 0, sk = sn, weight = 1, s = 0;
    for (size_t k = 0; k < top; ++k) {
      if (k > 0) {
        const double next = 2 * c * sk - sPrev;
        sPrev = sk;
        sk = next;
        weight *= fade;
      }
      s += double(v.harmonics[k]) * weight * sk;
    }
    t.Add(first + i, float(s * env) * amp, gains);

    const double nc = c * stepC - sn * stepS;
    sn = sn * stepC + c * stepS;
    c = nc;
    fade *= fadeStep;
    if (i < glideFrames) glide *= glideStep;
  }
}

// A burst of noise through a simple band: `lowpass` and `highpass` in Hz
// (0 leaves that side open), rising over `attack` and dying with `tau`.
struct Burst {
  float attack = 0.001f;
  float tau = 0.03f;
  float length = 0.2f;
  float lowpass = 0;
  float highpass = 0;
};

void AddBurst(Track& t, double start, const Burst& b, float amp, float pan, uint32_t seed) {
  Noise noise(seed);
  const float lpA = b.lowpass > 0 ? float(1.0 - std::exp(-kTwoPi * b.lowpass / kRate)) : 1.0f;
  const float hpA = b.highpass > 0 ? float(1.0 - std::exp(-kTwoPi * b.highpass / kRate)) : 0.0f;
  const double decayStep = std::exp(-1.0 / (double(b.tau) * kRate));
  double decay = 1;
  float lp = 0, lp2 = 0, hpLow = 0;
  const int64_t first = int64_t(std::llround(start * kRate));
  const int64_t count = int64_t(double(b.length) * kRate);
  const Track::Pan gains = Track::PanOf(pan);
  for (int64_t i = 0; i < count; ++i) {
    const double tt = double(i) / kRate;
    // Two low-pass stages: a gentler, less hissy top than one.
    lp += lpA * (noise.Next() - lp);
    lp2 += lpA * (lp - lp2);
    hpLow += hpA * (lp2 - hpLow);
    const float x = lp2 - hpLow;
    double env = b.attack > 0 ? std::min(1.0, tt / b.attack) : 1.0;
    env *= decay;
    decay *= decayStep;
    // The last 5 ms close to zero so a cut burst never clicks.
    const double tail = double(b.length) - tt;
    if (tail < 0.005) env *= tail / 0.005;
    t.Add(first + i, x * float(env) * amp, gains);
  }
}

Voice Sine() { return Voice{}; }

Voice SoftSquare() {
  Voice v;
  v.harmonics = {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f};
  return v;
}

Voice Pluck(float tau) {
  Voice v;
  v.harmonics = {1.0f, 0.5f, 0.25f, 0.12f, 0.0f, 0.0f};
  v.attack = 0.003f;
  v.decayTau = tau;
  v.brightnessTau = tau * 0.6f;
  v.release = 0.05f;
  return v;
}

void Kick(Track& t, double at, float amp) {
  Voice v = Sine();
  v.attack = 0.002f;
  v.decayTau = 0.12f;
  v.glideTo = 0.33f;
  v.glideTime = 0.08f;
  v.release = 0.04f;
  AddNote(t, at, 0.3, 150.0, amp, 0, v);
}

void Step(Track& t, double at, float amp, float tone, uint32_t seed) {
  Voice thump = Sine();
  thump.attack = 0.002f;
  thump.decayTau = 0.025f;
  thump.glideTo = 0.5f;
  thump.glideTime = 0.06f;
  thump.release = 0.02f;
  AddNote(t, at, 0.1, 110.0 * tone, amp, 0, thump);
  AddBurst(t, at, Burst{0.001f, 0.018f, 0.09f, 2200.0f * tone, 150.0f}, amp * 0.9f, 0, seed);
  // Grit under the shoe, a little later and quieter.
  AddBurst(t, at + 0.012, Burst{0.003f, 0.035f, 0.12f, 5000.0f, 1200.0f}, amp * 0.25f, 0, seed * 7 + 1);
}

// A struck resonance: a sine that dies away with `tau`.
void Ring(Track& t, double at, double freq, float amp, float tau, float pan = 0) {
  Voice v = Sine();
  v.attack = 0.0008f;
  v.decayTau = tau;
  v.release = 0.01f;
  AddNote(t, at, double(tau) * 6.0, freq, amp, pan, v);
}

// A foot on planks: a soft heel, then the board's hollow knock.
void WoodStep(Track& t, double at, float amp, float tone, uint32_t seed) {
  Voice thump = Sine();
  thump.attack = 0.002f;
  thump.decayTau = 0.03f;
  thump.glideTo = 0.6f;
  thump.glideTime = 0.05f;
  thump.release = 0.02f;
  AddNote(t, at, 0.1, 140.0 * tone, amp * 0.8f, 0, thump);
  Ring(t, at + 0.002, 390.0 * tone, amp * 0.5f, 0.045f);
  Ring(t, at + 0.002, 920.0 * tone, amp * 0.25f, 0.025f);
  Ring(t, at + 0.002, 1610.0 * tone, amp * 0.1f, 0.015f);
  AddBurst(t, at, Burst{0.0005f, 0.01f, 0.06f, 3000.0f, 600.0f}, amp * 0.45f, 0, seed);
}

// A foot on a steel plate: a dull heel and a short inharmonic clang.
void MetalStep(Track& t, double at, float amp, float tone, uint32_t seed) {
  Voice thump = Sine();
  thump.attack = 0.002f;
  thump.decayTau = 0.02f;
  thump.glideTo = 0.5f;
  thump.glideTime = 0.05f;
  thump.release = 0.02f;
  AddNote(t, at, 0.08, 120.0 * tone, amp * 0.45f, 0, thump);
  // Plate modes: not a chord, which is what makes it read as metal.
  const double modes[] = {612.0, 1587.0, 2431.0, 3712.0};
  const float amps[] = {0.4f, 0.32f, 0.22f, 0.12f};
  const float taus[] = {0.11f, 0.08f, 0.06f, 0.04f};
  for (int i = 0; i < 4; ++i) Ring(t, at + 0.001, modes[i] * tone, amp * amps[i], taus[i]);
  AddBurst(t, at, Burst{0.0003f, 0.004f, 0.03f, 0.0f, 3000.0f}, amp * 0.35f, 0, seed);
}

// A foot through shallow water: a splash of noise and a few bubbles.
void WaterStep(Track& t, double at, float amp, float tone, uint32_t seed) {
  AddBurst(t, at, Burst{0.008f, 0.07f, 0.28f, 3800.0f * tone, 350.0f}, amp, 0, seed);
  AddBurst(t, at + 0.02, Burst{0.01f, 0.05f, 0.2f, 8000.0f, 2500.0f}, amp * 0.35f, 0, seed * 5 + 3);
  Voice drop = Sine();
  drop.attack = 0.001f;
  drop.decayTau = 0.018f;
  drop.glideTo = 1.7f;
  drop.glideTime = 0.03f;
  drop.release = 0.01f;
  const double at3[] = {0.035, 0.07, 0.11};
  const double f3[] = {720.0, 1040.0, 860.0};
  for (int i = 0; i < 3; ++i) AddNote(t, at + at3[i], 0.05, f3[i] * tone, amp * 0.22f, 0, drop);
}

using StepFn = void (*)(Track&, double, float, float, uint32_t);

// Two steps a loop, the second a little softer and lower, as feet differ.
void TwoSteps(Track& t, StepFn step) {
  step(t, 0.004, 1.0f, 1.0f, 11);
  step(t, 0.334, 0.85f, 0.92f, 23);
}

void BuildFootstep(Track& t) { TwoSteps(t, Step); }
void BuildFootstepWood(Track& t) { TwoSteps(t, WoodStep); }
void BuildFootstepMetal(Track& t) { TwoSteps(t, MetalStep); }
void BuildFootstepWater(Track& t) { TwoSteps(t, WaterStep); }

void BuildHit(Track& t) {
  AddBurst(t, 0.0, Burst{0.0005f, 0.03f, 0.15f, 6000.0f, 80.0f}, 0.8f, 0, 5);
  Voice body = Sine();
  body.attack = 0.002f;
  body.decayTau = 0.12f;
  body.glideTo = 0.3f;
  body.glideTime = 0.15f;
  body.release = 0.05f;
  AddNote(t, 0.0, 0.4, 220.0, 1.0f, 0, body);
  Voice bonk = SoftSquare();
  bonk.attack = 0.004f;
  bonk.decayTau = 0.14f;
  bonk.brightnessTau = 0.08f;
  bonk.glideTo = 0.4f;
  bonk.glideTime = 0.3f;
  bonk.release = 0.05f;
  AddNote(t, 0.01, 0.45, 330.0, 0.35f, 0, bonk);
}

void BuildWin(Track& t) {
  Voice lead = SoftSquare();
  lead.attack = 0.004f;
  lead.decay = 0.06f;
  lead.sustain = 0.6f;
  lead.release = 0.05f;
  const int run[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) AddNote(t, 0.1 * i, 0.09, Midi(run[i]), 0.5f, 0, lead);
  Voice chord = SoftSquare();
  chord.attack = 0.01f;
  chord.decay = 0.3f;
  chord.sustain = 0.55f;
  chord.release = 0.35f;
  chord.brightnessTau = 0.6f;
  chord.vibratoDepth = 0.004f;
  chord.vibratoDelay = 0.2f;
  const int top[] = {72, 76, 79, 84};
  for (int n : top) AddNote(t, 0.42, 0.75, Midi(n), 0.3f, 0, chord);
  // A bass root under the chord, so the sting lands with weight.
  Voice bass = Pluck(0.4f);
  AddNote(t, 0.42, 0.8, Midi(48), 0.45f, 0, bass);
  // A sparkle above the chord.
  Voice bell = Pluck(0.25f);
  bell.harmonics = {1.0f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f};
  const int sparkle[] = {91, 96, 100};
  for (int i = 0; i < 3; ++i) AddNote(t, 0.45 + 0.07 * i, 0.2, Midi(sparkle[i]), 0.15f, 0, bell);
}

void BuildLoss(Track& t) {
  Voice wah;
  wah.harmonics = {1.0f, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f};
  wah.attack = 0.03f;
  wah.decay = 0.15f;
  wah.sustain = 0.7f;
  wah.release = 0.08f;
  wah.brightnessTau = 0.25f;
  const int notes[] = {67, 66, 65};  // G4 F#4 F4
  for (int i = 0; i < 3; ++i) AddNote(t, 0.33 * i, 0.26, Midi(notes[i]), 0.5f, 0, wah);
  Voice last = wah;
  last.brightnessTau = 0.5f;
  last.vibratoDepth = 0.012f;
  last.vibratoDelay = 0.25f;
  last.glideTo = 0.94f;
  last.glideTime = 1.0f;
  last.release = 0.3f;
  AddNote(t, 0.99, 0.75, Midi(64), 0.5f, 0, last);  // E4, drooping
}

void BuildCoin(Track& t) {
  Voice v = SoftSquare();
  v.attack = 0.002f;
  v.decay = 0.02f;
  v.sustain = 0.9f;
  v.release = 0.01f;
  AddNote(t, 0.0, 0.065, Midi(83), 0.5f, 0, v);  // B5
  Voice ring = SoftSquare();
  ring.attack = 0.002f;
  ring.decayTau = 0.09f;
  ring.brightnessTau = 0.12f;
  ring.release = 0.03f;
  AddNote(t, 0.07, 0.3, Midi(88), 0.5f, 0, ring);  // E6
}

void BuildClick(Track& t) {
  Voice v = Sine();
  v.attack = 0.0003f;
  v.decayTau = 0.005f;
  v.release = 0.004f;
  AddNote(t, 0.0, 0.035, 1500.0, 1.0f, 0, v);
  AddBurst(t, 0.0, Burst{0.0002f, 0.0015f, 0.02f, 8000.0f, 2000.0f}, 0.4f, 0, 3);
}

// A clean beep with a woody attack: heard over the music, never shrill.
void BuildCountdownTick(Track& t) {
  Voice v = SoftSquare();
  v.attack = 0.002f;
  v.decayTau = 0.09f;
  v.brightnessTau = 0.05f;
  v.release = 0.03f;
  AddNote(t, 0.0, 0.16, Midi(81), 0.55f, 0, v);  // A5
  Ring(t, 0.0, Midi(69), 0.3f, 0.05f);           // A4 underneath
  AddBurst(t, 0.0, Burst{0.0003f, 0.003f, 0.02f, 6000.0f, 1500.0f}, 0.2f, 0, 7);
}

// The go: the tick's note an octave up as a bright major chord that rings.
void BuildCountdownGo(Track& t) {
  Voice v = SoftSquare();
  v.attack = 0.003f;
  v.decay = 0.12f;
  v.sustain = 0.6f;
  v.release = 0.25f;
  v.brightnessTau = 0.35f;
  v.vibratoDepth = 0.003f;
  v.vibratoDelay = 0.15f;
  for (int n : {81, 85, 88, 93}) AddNote(t, 0.0, 0.35, Midi(n), 0.28f, 0, v);  // A major
  Voice bass = Pluck(0.25f);
  AddNote(t, 0.0, 0.4, Midi(57), 0.4f, 0, bass);
  AddBurst(t, 0.0, Burst{0.0005f, 0.05f, 0.3f, 9000.0f, 3000.0f}, 0.12f, 0, 9);
}

void BuildMusicHome(Track& t) {
  constexpr double beat = 60.0 / 100.0;
  // C, Am, F, G: root for the bass, three notes for the pad.
  const int roots[4] = {48, 45, 41, 43};
  const int pads[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};

  Voice pad;
  pad.harmonics = {1.0f, 0.0f, 0.11f, 0.0f, 0.04f, 0.0f};
  pad.attack = 0.35f;
  pad.decay = 0.5f;
  pad.sustain = 0.8f;
  pad.release = 0.6f;
  pad.vibratoDepth = 0.002f;
  pad.vibratoRate = 4.0f;
  Voice bass = Pluck(0.35f);
  bass.harmonics = {1.0f, 0.35f, 0.1f, 0.0f, 0.0f, 0.0f};
  Voice bell = Pluck(0.4f);
  bell.harmonics = {1.0f, 0.0f, 0.2f, 0.0f, 0.05f, 0.0f};

  for (int bar = 0; bar < 4; ++bar) {
    const double b0 = bar * 4 * beat;
    for (int k = 0; k < 3; ++k) AddNote(t, b0, 4 * beat - 0.1, Midi(pads[bar][k]), 0.1f, -0.4f + 0.4f * float(k), pad);
    AddNote(t, b0, beat * 1.4, Midi(roots[bar]), 0.4f, 0, bass);
    AddNote(t, b0 + 1.5 * beat, beat * 0.4, Midi(roots[bar] + 7), 0.3f, 0, bass);
    AddNote(t, b0 + 2 * beat, beat * 1.4, Midi(roots[bar]), 0.35f, 0, bass);
    // A soft shaker on the off-beats.
    for (int e = 0; e < 4; ++e)
      AddBurst(t, b0 + (e + 0.5) * beat, Burst{0.004f, 0.02f, 0.08f, 9000.0f, 4000.0f}, 0.06f, e % 2 ? 0.5f : -0.5f,
               uint32_t(100 + bar * 4 + e));
  }

  struct Note {
    double beat;
    int midi;
    double length;
  };
  const Note melody[] = {
      {0, 76, 1},    {1, 79, 0.5},    {1.5, 76, 0.5}, {2, 74, 1},     {3, 72, 1},   // C
      {4, 72, 1},    {5, 76, 1},      {6, 81, 1.5},   {7.5, 79, 0.5},               // Am
      {8, 81, 1},    {9, 79, 0.5},    {9.5, 77, 0.5}, {10, 76, 1},    {11, 72, 1},  // F
      {12, 74, 1.5}, {13.5, 76, 0.5}, {14, 74, 1},    {15, 71, 1},                  // G
  };
  for (const Note& n : melody) AddNote(t, n.beat * beat, n.length * beat, Midi(n.midi), 0.22f, 0.25f, bell);
}

void BuildMusicRace(Track& t) {
  constexpr double beat = 60.0 / 140.0;
  // Am, F, C, G.
  const int roots[4] = {45, 41, 48, 43};
  const int tones[4][5] = {{57, 60, 64, 69, 72}, {53, 57, 60, 65, 69}, {60, 64, 67, 72, 76}, {55, 59, 62, 67, 71}};
  const int arp[16] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 3, 2, 1, 2, 3};

  Voice bass = SoftSquare();
  bass.attack = 0.004f;
  bass.decayTau = 0.12f;
  bass.brightnessTau = 0.06f;
  bass.release = 0.03f;
  Voice lead = Pluck(0.09f);
  lead.harmonics = {1.0f, 0.0f, 0.3f, 0.0f, 0.15f, 0.0f};
  Voice snareTone = Sine();
  snareTone.attack = 0.001f;
  snareTone.decayTau = 0.04f;
  snareTone.release = 0.02f;

  for (int bar = 0; bar < 4; ++bar) {
    const double b0 = bar * 4 * beat;
    for (int q = 0; q < 4; ++q) {
      const double at = b0 + q * beat;
      Kick(t, at, 0.55f);
      if (q % 2 == 1) {
        AddBurst(t, at, Burst{0.001f, 0.05f, 0.18f, 7000.0f, 900.0f}, 0.35f, 0.1f, uint32_t(200 + bar * 4 + q));
        AddNote(t, at, 0.08, 190.0, 0.2f, 0.1f, snareTone);
      }
    }
    for (int e = 0; e < 8; ++e) {
      const double at = b0 + e * beat * 0.5;
      // Hats on the off-beat eighths, bass on every eighth with an octave jump.
      if (e % 2 == 1)
        AddBurst(t, at, Burst{0.001f, 0.012f, 0.05f, 0.0f, 6000.0f}, 0.12f, 0.4f, uint32_t(300 + bar * 8 + e));
      const int note = roots[bar] + (e % 4 == 3 ? 12 : 0);
      AddNote(t, at, beat * 0.4, Midi(note), 0.3f, 0, bass);
    }
    for (int s = 0; s < 16; ++s) {
      const double at = b0 + s * beat * 0.25;
      AddNote(t, at, beat * 0.2, Midi(tones[bar][arp[s]] + 12), 0.1f, s % 2 ? 0.45f : -0.45f, lead);
    }
  }
}

// Bonus levels: coins along the road, no rivals. A bouncy major loop with
// an off-beat pluck, a walking bass and a bell tune that answers itself.
void BuildMusicBonus(Track& t) {
  constexpr double beat = 60.0 / 150.0;
  // F, G, Em, Am, then F, G, C, C.
  const int roots[8] = {41, 43, 40, 45, 41, 43, 48, 48};
  const int chords[8][3] = {{65, 69, 72}, {67, 71, 74}, {64, 67, 71}, {64, 69, 72},
                            {65, 69, 72}, {67, 71, 74}, {64, 67, 72}, {64, 67, 72}};
  Voice bass = Pluck(0.2f);
  bass.harmonics = {1.0f, 0.5f, 0.2f, 0.08f, 0.0f, 0.0f};
  Voice stab = Pluck(0.07f);
  stab.harmonics = {1.0f, 0.4f, 0.3f, 0.1f, 0.05f, 0.0f};
  Voice bell = Pluck(0.3f);
  bell.harmonics = {1.0f, 0.0f, 0.25f, 0.0f, 0.08f, 0.0f};
  for (int bar = 0; bar < 8; ++bar) {
    const double b0 = bar * 4 * beat;
    for (int q = 0; q < 4; ++q) {
      const double at = b0 + q * beat;
      Kick(t, at, q % 2 ? 0.3f : 0.45f);
      // Root on the beat, fifth on the third, for a bouncing walk.
      AddNote(t, at, beat * 0.6, Midi(roots[bar] + (q == 2 ? 7 : 0)), 0.32f, 0, bass);
      // Chord stabs on the off-beats, spread across the stereo field.
      for (int k = 0; k < 3; ++k)
        AddNote(t, at + beat * 0.5, beat * 0.25, Midi(chords[bar][k]), 0.08f, -0.5f + 0.5f * float(k), stab);
      AddBurst(t, at + beat * 0.5, Burst{0.001f, 0.015f, 0.06f, 0.0f, 7000.0f}, 0.1f, 0.35f,
               uint32_t(400 + bar * 4 + q));
      if (q % 2 == 1)
        AddBurst(t, at, Burst{0.001f, 0.03f, 0.12f, 9000.0f, 1500.0f}, 0.16f, -0.1f, uint32_t(500 + bar * 4 + q));
    }
  }
  struct Note {
    double beat;
    int midi;
    double length;
  };
  // Bars 1-4 ask, bars 5-8 answer and come home to C.
  const Note tune[] = {
      {0, 81, 0.5},    {0.5, 84, 0.5},  {1, 81, 1},      {2.5, 77, 0.5}, {3, 79, 1},    {4, 83, 0.5},
      {4.5, 86, 0.5},  {5, 83, 1},      {6.5, 79, 0.5},  {7, 81, 1},     {8, 79, 1},    {9, 76, 0.5},
      {9.5, 79, 0.5},  {10, 83, 2},     {12, 81, 1},     {13, 84, 1},    {14, 88, 2},   {16, 81, 0.5},
      {16.5, 84, 0.5}, {17, 81, 1},     {18.5, 77, 0.5}, {19, 79, 1},    {20, 83, 0.5}, {20.5, 86, 0.5},
      {21, 83, 1},     {22.5, 86, 0.5}, {23, 88, 1},     {24, 84, 1},    {25, 79, 0.5}, {25.5, 84, 0.5},
      {26, 88, 1.5},   {27.5, 86, 0.5}, {28, 84, 3},
  };
  for (const Note& n : tune) AddNote(t, n.beat * beat, n.length * beat, Midi(n.midi), 0.2f, 0.2f, bell);
}

struct Recipe {
  const char* name;
  double seconds;
  int channels;
  bool loop;
  float peak;
  void (*build)(Track&);
};

// Footstep loops are quieter than stings: they play for the whole race.
const Recipe kRecipes[] = {
    {"footstep", 0.66, 1, true, 0.6f, BuildFootstep},
    {"footstep_wood", 0.66, 1, true, 0.6f, BuildFootstepWood},
    {"footstep_metal", 0.66, 1, true, 0.55f, BuildFootstepMetal},
    {"footstep_water", 0.66, 1, true, 0.6f, BuildFootstepWater},
    {"hit", 0.6, 1, false, 0.85f, BuildHit},
    {"win", 1.6, 1, false, 0.8f, BuildWin},
    {"loss", 2.1, 1, false, 0.8f, BuildLoss},
    {"coin", 0.42, 1, false, 0.75f, BuildCoin},
    {"click", 0.045, 1, false, 0.6f, BuildClick},
    {"countdown_tick", 0.3, 1, false, 0.7f, BuildCountdownTick},
    {"countdown_go", 0.85, 1, false, 0.8f, BuildCountdownGo},
    {"music_home", 16 * 60.0 / 100.0, 2, true, 0.6f, BuildMusicHome},
    {"music_race", 16 * 60.0 / 140.0, 2, true, 0.65f, BuildMusicRace},
    {"music_bonus", 32 * 60.0 / 150.0, 2, true, 0.6f, BuildMusicBonus},
};

const Recipe* Find(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& SynthClips::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Recipe& r : kRecipes) n.emplace_back(r.name);
    return n;
  }();
  return names;
}

bool SynthClips::IsLoop(std::string_view name) {
  const Recipe* r = Find(name);
  return r && r->loop;
}

AudioClipPtr SynthClips::Make(std::string_view name) {
  const Recipe* r = Find(name);
  if (!r) return nullptr;
  const size_t frames = size_t(std::llround(r->seconds * kRate));
  return std::make_shared<const AudioClip>(r->name, r->channels, frames, [r] {
    Track t(r->seconds, r->channels, r->loop);
    r->build(t);
    return t.Take(r->peak);
  });
}

void SynthClips::Register() {
  for (const std::string& n : Names()) AudioLibrary::AddBuiltIn(n, [n] { return Make(n); });
}

}  // namespace content
