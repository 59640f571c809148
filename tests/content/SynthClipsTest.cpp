// The game's synthesized clips: found by name once registered, audible,
// finite, in range, seamless where they loop, the same every time, made
// without touching the game's random source, and made only when first read.
#include <gtest/gtest.h>

#include <cmath>

#include "content/GameAssets.h"
#include "content/SynthClips.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/TestWorld.h"

using namespace engine;
using namespace content;

namespace {

struct Expect {
  const char* name;
  int channels;
  float minSeconds, maxSeconds;
  bool loop;
};

const Expect kClips[] = {
    {"footstep", 1, 0.3f, 1.0f, true},       {"footstep_wood", 1, 0.3f, 1.0f, true},
    {"footstep_metal", 1, 0.3f, 1.0f, true}, {"footstep_water", 1, 0.3f, 1.0f, true},
    {"hit", 1, 0.2f, 1.0f, false},           {"win", 1, 0.8f, 3.0f, false},
    {"loss", 1, 0.8f, 3.0f, false},          {"coin", 1, 0.1f, 0.8f, false},
    {"click", 1, 0.01f, 0.15f, false},       {"countdown_tick", 1, 0.1f, 0.6f, false},
    {"countdown_go", 1, 0.3f, 1.5f, false},  {"music_home", 2, 4.0f, 20.0f, true},
    {"music_race", 2, 4.0f, 20.0f, true},    {"music_bonus", 2, 4.0f, 20.0f, true},
};

const char* const kFootsteps[] = {"footstep", "footstep_wood", "footstep_metal", "footstep_water"};

double Rms(const AudioClip& c, size_t from, size_t to, int ch) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(c.Sample(i, ch)) * c.Sample(i, ch);
  return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}

TEST(SynthClips, EveryBuiltInClipIsAudibleFiniteAndInRange) {
  TestWorld world;
  RegisterGameAssets();
  ASSERT_EQ(SynthClips::Names().size(), std::size(kClips));
  for (const Expect& e : kClips) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(AudioLibrary::Has(e.name));
    AudioClipPtr c = AudioLibrary::Get(e.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), e.name);
    EXPECT_EQ(c->channels(), e.channels);
    EXPECT_EQ(SynthClips::IsLoop(e.name), e.loop);
    EXPECT_GE(c->length(), e.minSeconds);
    EXPECT_LE(c->length(), e.maxSeconds);
    float peak = 0;
    for (float s : c->samples()) {
      ASSERT_TRUE(std::isfinite(s));
      peak = std::max(peak, std::abs(s));
    }
    // Headroom for two clips at once, yet loud enough to hear.
    EXPECT_LE(peak, 0.9f);
    EXPECT_GT(peak, 0.3f);
    for (int ch = 0; ch < e.channels; ++ch) EXPECT_GT(Rms(*c, 0, c->frames(), ch), 0.02) << "channel " << ch;
    // Effects start and end at rest: no click at either end.
    if (!e.loop) {
      EXPECT_LT(std::abs(c->Sample(0, 0)), 0.05f);
      EXPECT_LT(std::abs(c->Sample(c->frames() - 1, 0)), 0.01f);
    }
  }
}

TEST(SynthClips, LoopsJoinWithoutASeam) {
  for (const Expect& e : kClips) {
    if (!e.loop) continue;
    SCOPED_TRACE(e.name);
    AudioClipPtr c = SynthClips::Make(e.name);
    ASSERT_NE(c, nullptr);
    const size_t last = c->frames() - 1;
    for (int ch = 0; ch < c->channels(); ++ch) {
      // The step from the last sample back to the first is no bigger than
      // the steps the clip takes anyway around its start.
      float typical = 0;
      for (size_t i = 1; i < 64; ++i) typical = std::max(typical, std::abs(c->Sample(i, ch) - c->Sample(i - 1, ch)));
      const float seam = std::abs(c->Sample(0, ch) - c->Sample(last, ch));
      EXPECT_LT(seam, 0.05f) << "channel " << ch;
      EXPECT_LE(seam, typical * 1.5f + 1e-4f) << "channel " << ch;
    }
  }
}

TEST(SynthClips, EachFootstepLoopHasTwoStepsAndEverySurfaceSoundsItsOwn) {
  std::vector<AudioClipPtr> steps;
  for (const char* name : kFootsteps) {
    SCOPED_TRACE(name);
    AudioClipPtr c = SynthClips::Make(name);
    ASSERT_NE(c, nullptr);
    const size_t n = c->frames(), w = n / 10;
    const double first = Rms(*c, 0, w, 0), second = Rms(*c, n / 2, n / 2 + w, 0);
    const double between = Rms(*c, n / 2 - w, n / 2, 0), end = Rms(*c, n - w, n, 0);
    EXPECT_GT(first, 3 * between);
    EXPECT_GT(second, 3 * between);
    EXPECT_GT(second, 3 * end);
    steps.push_back(c);
  }
  // Two surfaces sharing one recipe would correlate fully.
  for (size_t a = 0; a < steps.size(); ++a)
    for (size_t b = a + 1; b < steps.size(); ++b) {
      double ab = 0, aa = 0, bb = 0;
      for (size_t i = 0; i < steps[a]->frames(); ++i) {
        const double x = steps[a]->Sample(i, 0), y = steps[b]->Sample(i, 0);
        ab += x * y;
        aa += x * x;
        bb += y * y;
      }
      EXPECT_LT(std::abs(ab) / std::sqrt(aa * bb), 0.8) << kFootsteps[a] << " and " << kFootsteps[b];
    }
}

TEST(SynthClips, SamplesAreMadeOnFirstReadOrFirstMixOnly) {
  TestWorld world;
  AudioClipPtr fresh = SynthClips::Make("music_bonus");
  ASSERT_NE(fresh, nullptr);
  // The length is known before any sample exists.
  EXPECT_FALSE(fresh->prepared());
  EXPECT_NEAR(fresh->length(), 32 * 60.0 / 150.0, 1e-3);
  EXPECT_EQ(fresh->samples().size(), fresh->frames() * 2);
  EXPECT_TRUE(fresh->prepared());

  // A source playing a clip does not make it; mixing does, before it mixes.
  AudioClipPtr race = SynthClips::Make("music_race");
  GameObject* g = GameObject::Create("Music");
  auto* source = g->AddComponentWith<AudioSource>([&](AudioSource& a) {
    a.clip(race);
    a.loop(true);
  });
  source->Play();
  world.Seconds(0.1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(race->prepared());
  auto& audio = Runtime::GetSystem<AudioSystem>();
  const std::vector<float> mixed = audio.RenderMix(4096);
  EXPECT_TRUE(race->prepared());
  float loudest = 0;
  for (float s : mixed) loudest = std::max(loudest, std::abs(s));
  EXPECT_GT(loudest, 0.05f);
}

TEST(SynthClips, SameSamplesEveryTimeAndTheGameRandomUntouched) {
  Random::InitState(1234);
  const uint32_t expected = Random::Bits();
  Random::InitState(1234);
  for (const std::string& n : SynthClips::Names()) {
    SCOPED_TRACE(n);
    AudioClipPtr a = SynthClips::Make(n), b = SynthClips::Make(n);
    ASSERT_EQ(a->samples().size(), b->samples().size());
    EXPECT_TRUE(a->samples() == b->samples());
  }
  EXPECT_EQ(Random::Bits(), expected);
}

}  // namespace
