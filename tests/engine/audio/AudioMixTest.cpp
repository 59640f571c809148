// The mix as the sources describe it, rendered without a device: levels,
// silence, one-shots, loops, ends, stops, pauses and pitch.
#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/TestWorld.h"
#include "engine/core/Time.h"

using namespace engine;
using namespace audiotest;

namespace {

// Renders the mix into a buffer and compares samples with what the sources were told to do. Two
// clocks run apart here: RenderMix moves the mixer's position in a clip, while world.Seconds moves
// the time that isPlaying and time() report, so a test advances whichever one it is about, or
// both. Buffers hold left and right samples in turn, so frame n starts at index 2 * n, and a
// second is 44100 frames. Level changes on a voice the mixer already knows take up to kRamp
// frames, which is why many checks look past that point.
constexpr int kRamp = AudioMixer::kRampFrames;

struct AudioMixTest : ::testing::Test {
  TestWorld world;
  // Members are built in order of declaration, so world has to stay above this line for the system
  // to be fetched from the new engine.
  AudioSystem& audio = Runtime::GetSystem<AudioSystem>();
};

TEST_F(AudioMixTest, PlayingSourceSoundsOnBothChannels) {
  AudioSource* s = MakeSource(SineClip(0.5f, 1.0));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  auto buf = audio.RenderMix(2048);
  EXPECT_NEAR(Peak(buf), 0.5f, 0.01f);
  for (size_t i = 0; i < buf.size(); i += 2) ASSERT_EQ(buf[i], buf[i + 1]) << "mono clip, frame " << i / 2;
}

TEST(AudioMix, SilentCases) {
  struct Case {
    const char* why;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*setup)(AudioSource&, AudioSystem&);
  };
  const Case cases[] = {
      {"muted",
       [](AudioSource& s, AudioSystem&) {
         s.mute(true);
         s.Play();
       }},
      {"volume 0",
       [](AudioSource& s, AudioSystem&) {
         s.volume(0);
         s.Play();
       }},
      {"master volume 0",
       [](AudioSource& s, AudioSystem& a) {
         a.masterVolume(0);
         s.Play();
       }},
      {"never played", [](AudioSource&, AudioSystem&) {}},
      {"paused before the mix saw it",
       [](AudioSource& s, AudioSystem&) {
         s.Play();
         s.Pause();
       }},
      {"stopped before the mix saw it",
       [](AudioSource& s, AudioSystem&) {
         s.Play();
         s.Stop();
       }},
      {"one-shot at scale 0", [](AudioSource& s, AudioSystem&) { s.PlayOneShot(s.clip(), 0.0f); }},
  };
  for (const Case& c : cases) {
    TestWorld fresh;
    AudioSystem& a = Runtime::GetSystem<AudioSystem>();
    // A looping constant clip has no quiet samples and no end, so a case that fails to silence it
    // gives a peak well above zero.
    AudioSource* s = MakeSource(ConstClip(0.5f, 1.0), true);
    c.setup(*s, a);
    EXPECT_EQ(Peak(a.RenderMix(4096)), 0.0f) << c.why;
  }
}

TEST(AudioMix, SourceAndMasterVolumesScaleTheSamples) {
  struct Case {
    float volume, master, expected;
  };
  const Case cases[] = {{1, 1, 0.8f}, {0.5f, 1, 0.4f}, {0.25f, 1, 0.2f}, {1, 0.5f, 0.4f}, {0.5f, 0.5f, 0.2f}};
  for (const Case& c : cases) {
    TestWorld fresh;
    AudioSystem& a = Runtime::GetSystem<AudioSystem>();
    a.masterVolume(c.master);
    AudioSource* s = MakeSource(ConstClip(0.8f, 1.0));
    s->volume(c.volume);
    s->Play();
    auto buf = a.RenderMix(1024);
    // A voice that starts with the mix is at full level from its first frame, with no ramp: 0.8 *
    // 0.25 * 1 gives 0.2 at once. Index 2047 is the right channel of the last frame, 1023.
    EXPECT_FLOAT_EQ(buf[0], c.expected) << "volume " << c.volume << " master " << c.master;
    EXPECT_FLOAT_EQ(buf[2047], c.expected) << "volume " << c.volume << " master " << c.master;
  }
}

TEST_F(AudioMixTest, VolumeChangeWhilePlayingRampsToTheNewLevel) {
  AudioSource* s = MakeSource(ConstClip(0.8f, 1.0));
  s->Play();
  // The mixer must have played the voice at the old level first. Without this call the clip would
  // simply start at the new volume and there would be no ramp to see.
  audio.RenderMix(512);
  s->volume(0.25f);
  auto buf = audio.RenderMix(1024);
  EXPECT_GT(buf[0], 0.2f) << "no jump: the first frame is still near the old level";
  EXPECT_LT(buf[2 * (kRamp - 1)], 0.8f);
  // Frame 1000 lies past the ramp, so the level is exactly 0.8 * 0.25.
  EXPECT_FLOAT_EQ(buf[2 * 1000], 0.2f);
}

TEST_F(AudioMixTest, OneShotsAddToEachOtherAndToTheMainClip) {
  AudioClipPtr c = ConstClip(0.1f, 0.5);
  AudioSource* s = MakeSource(c);
  s->volume(0.5f);
  s->Play();
  s->PlayOneShot(c);
  s->PlayOneShot(c, 2.0f);
  EXPECT_EQ(s->oneShotCount(), 2);
  // Counts the main clip too, unlike oneShotCount.
  EXPECT_EQ(audio.voiceCount(), 3);
  auto buf = audio.RenderMix(256);
  // 0.5 * (0.1 + 0.1 + 0.2): one-shots follow the source's volume.
  EXPECT_FLOAT_EQ(buf[0], 0.2f);
  EXPECT_FLOAT_EQ(buf[511], 0.2f);

  // Two sources add as well.
  AudioSource* other = MakeSource(ConstClip(0.3f, 0.5));
  other->Play();
  // The first source still gives its 0.2, as 256 of its 22050 frames have been used, and the new
  // one adds 0.3.
  EXPECT_FLOAT_EQ(audio.RenderMix(16)[0], 0.5f);
}

TEST_F(AudioMixTest, NonLoopingClipEndsInTheMixAndOnTheClock) {
  AudioClipPtr c = ConstClip(0.5f, 0.25);  // 11025 frames
  AudioSource* s = MakeSource(c);
  s->Play();
  auto buf = audio.RenderMix(20000);
  EXPECT_EQ(Peak(buf, 0, 11025), 0.5f);
  // The last frame is still at full level: a clip that ends by itself gets no fade, unlike one
  // that is stopped.
  EXPECT_EQ(buf[2 * 11024], 0.5f);
  EXPECT_EQ(Peak(buf, 11025), 0.0f);

  // The mixer is already past the end of the clip, but the source goes by its own clock, which has
  // not moved until now. At 0.2 s it is still playing; the further 0.1 s takes it beyond 0.25 s.
  world.Seconds(0.2);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2f, 0.02f);
  world.Seconds(0.1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  // The finished voice leaves the mix once its release time is over.
  world.Seconds(AudioSystem::kReleaseSeconds + 0.1);
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioMixTest, LoopingClipKeepsGoing) {
  AudioSource* s = MakeSource(SineClip(0.5f, 0.1), true);
  s->Play();
  // One lap is 4410 frames, so this covers five laps and four wraps.
  auto buf = audio.RenderMix(4410 * 5);
  // Every tenth of a second around the wrap still sounds.
  for (int k = 0; k < 5; ++k) EXPECT_GT(Peak(buf, size_t(k) * 4410, size_t(k + 1) * 4410), 0.45f) << "cycle " << k;
  // Ten laps of 0.1 s and half of the next, so time() should be back near 0.05.
  world.Seconds(1.05);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_LT(s->time(), 0.1f);
  EXPECT_NEAR(s->time(), 0.05f, 0.02f);

  // Turning looping off lets the current pass finish.
  s->loop(false);
  // About 0.05 s of the pass is left, so 0.1 s is enough to reach its end.
  world.Seconds(0.1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioMixTest, ClockIgnoresTimeScale) {
  AudioSource* s = MakeSource(ConstClip(0.5f, 0.5));
  s->Play();
  Time::timeScale(0);
  world.Seconds(0.6);
  EXPECT_FALSE(s->isPlaying()) << "sound runs on real time, as music under a pause screen does";
}

TEST_F(AudioMixTest, StopFadesOutAndReleasesTheVoice) {
  AudioSource* s = MakeSource(ConstClip(0.5f, 2.0), true);
  s->PlayOneShot(ConstClip(0.25f, 2.0));
  s->Play();
  // Lets the mixer pick up both voices at 0.5 + 0.25 = 0.75. A voice stopped before the mix saw it
  // makes no sound, so there would be no fade to measure.
  audio.RenderMix(1024);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
  auto buf = audio.RenderMix(2048);
  EXPECT_GT(buf[0], 0.7f) << "a stop fades rather than clicks";
  // Both clips are constant, so a change in level can come only from the fade, which must not rise
  // at any frame.
  for (int i = 1; i < kRamp; ++i) ASSERT_LE(buf[size_t(i) * 2], buf[size_t(i - 1) * 2]) << i;
  EXPECT_EQ(Peak(buf, kRamp), 0.0f);

  // The source has let go of its voices, but they stay in the system until the release time has
  // passed on the world's clock, which leaves the mixer time to finish the fade.
  EXPECT_EQ(audio.voiceCount(), 2);
  world.Seconds(AudioSystem::kReleaseSeconds + 0.1);
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioMixTest, PlayAgainRestartsInsteadOfStacking) {
  AudioSource* s = MakeSource(ConstClip(0.5f, 1.0));
  s->Play();
  world.Seconds(0.5);
  s->Play();
  EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
  auto buf = audio.RenderMix(1024);
  // Two stacked voices would give 1.0 here.
  EXPECT_FLOAT_EQ(buf[2 * 1000], 0.5f);
  // Counted from the first Play this would be 1.4 s, past the end of the one-second clip.
  world.Seconds(0.9);
  EXPECT_TRUE(s->isPlaying()) << "the clock started over with the second Play";
}

TEST_F(AudioMixTest, PauseHoldsThePlaceOnTheClockAndInTheMix) {
  std::vector<float> ramp(44100);
  // The clip lasts one second and its sample value equals the position in seconds, so a rendered
  // level tells which part of the clip was heard.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
  auto c = std::make_shared<const AudioClip>("ramp", 1, std::move(ramp));
  AudioSource* s = MakeSource(c);
  s->Play();
  // Takes the mix to 0.1 s while the clock goes to 0.5 s below, so the two held places can be told
  // apart.
  audio.RenderMix(4410);
  world.Seconds(0.5);
  s->Pause();
  EXPECT_TRUE(s->isPaused());
  EXPECT_FALSE(s->isPlaying());
  const float at = s->time();
  auto paused = audio.RenderMix(4410);
  EXPECT_EQ(Peak(paused, kRamp), 0.0f);
  world.Seconds(2.0);
  EXPECT_FLOAT_EQ(s->time(), at);

  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  auto resumed = audio.RenderMix(1024);
  // The mix goes on from where it was held (just past a tenth of a second),
  // not from the start.
  EXPECT_NEAR(resumed[2 * 1000], 0.1f + float(kRamp + 1000) / 44100.0f, 0.01f);
  // The clock resumes from 0.5 s, so this reaches 0.95 s of a one-second clip, and the next step
  // passes its end.
  world.Seconds(0.45);
  EXPECT_TRUE(s->isPlaying());
  world.Seconds(0.1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioMixTest, PausingAnIdleSourceHoldsNothingBack) {
  AudioClipPtr c = ConstClip(0.5f, 0.2);
  AudioSource* s = MakeSource(c);
  // Nothing is playing, so the call must leave no paused state; otherwise the one-shot that
  // follows would be held back.
  s->Pause();
  EXPECT_FALSE(s->isPaused());
  s->PlayOneShot(c);
  EXPECT_EQ(audio.RenderMix(16)[0], 0.5f);

  // Swapping the paused clip for another leaves nothing paused either.
  s->Stop();
  // Renders the fade-out of the stopped one-shot, so that it does not add to the levels checked
  // later.
  audio.RenderMix(AudioMixer::kRampFrames);
  s->Play();
  s->Pause();
  s->clip(ConstClip(0.25f, 0.2));
  EXPECT_FALSE(s->isPaused());
  s->PlayOneShot(c);
  auto buf = audio.RenderMix(2 * AudioMixer::kRampFrames);
  // The level is that of the one-shot alone: the paused clip adds nothing after the swap.
  EXPECT_EQ(buf[2 * AudioMixer::kRampFrames], 0.5f);
}

TEST(AudioMix, PitchChangesSpeedOnTheClockAndInTheMix) {
  struct Case {
    float pitch;
    size_t soundingFrames;
  };
  // A clip of 0.2 s has 8820 frames; pitch 2 runs through them in half as many and pitch 0.5 in
  // twice as many. The 20000 frames rendered below are enough for the longest case.
  const Case cases[] = {{1.0f, 8820}, {2.0f, 4410}, {0.5f, 17640}};
  for (const Case& c : cases) {
    TestWorld fresh;
    AudioSystem& a = Runtime::GetSystem<AudioSystem>();
    AudioSource* s = MakeSource(ConstClip(0.5f, 0.2));
    s->pitch(c.pitch);
    s->Play();
    auto buf = a.RenderMix(20000);
    EXPECT_GT(Peak(buf, c.soundingFrames - 2, c.soundingFrames - 1), 0.0f) << "pitch " << c.pitch;
    EXPECT_EQ(Peak(buf, c.soundingFrames + 1), 0.0f) << "pitch " << c.pitch;
    const double seconds = double(c.soundingFrames) / 44100.0;
    // Looks 0.03 s to either side of the end, for pitch 2 at 0.07 s and 0.13 s, as the clock moves
    // in whole game frames.
    fresh.Seconds(seconds - 0.03);
    EXPECT_TRUE(s->isPlaying()) << "pitch " << c.pitch;
    fresh.Seconds(0.06);
    EXPECT_FALSE(s->isPlaying()) << "pitch " << c.pitch;
  }
}

TEST_F(AudioMixTest, MixerMeetingAVoiceLateStartsItFromTheTopOrJoinsTheClock) {
  std::vector<float> ramp(44100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
  auto c = std::make_shared<const AudioClip>("ramp", 1, std::move(ramp));
  // A frame behind the main thread: the attack is kept whole.
  AudioSource* justStarted = MakeSource(c, true, "a");
  justStarted->Play();
  world.Frames(1);
  auto top = audio.RenderMix(1024);
  // Frame 100 holds sample 100, so the frame that passed before the first render was not skipped.
  EXPECT_FLOAT_EQ(top[2 * 100], 100.0f / 44100.0f);
  justStarted->Stop();
  audio.RenderMix(kRamp);  // let its fade-out pass

  // Half a second in (a device opened while it played): join the clock, fading in.
  AudioSource* longPlaying = MakeSource(c, true, "b");
  longPlaying->Play();
  world.Seconds(0.5);
  auto joined = audio.RenderMix(1024);
  // The clip's own value at this place is about 0.5, so a first sample near zero shows the
  // fade-in. By frame 1000 the level is full and should read about 0.5 + 0.023.
  EXPECT_LT(std::abs(joined[0]), 0.01f);
  EXPECT_NEAR(joined[2 * 1000], longPlaying->time() + 1000.0f / 44100.0f, 0.01f);
}

TEST_F(AudioMixTest, StereoClipsKeepTheirChannels) {
  // The last two arguments make it a stereo clip with -0.25 on the right; different values on the
  // two sides would reveal a swap or a mixdown.
  AudioSource* s = MakeSource(ConstClip(0.5f, 0.5, 2, -0.25f));
  s->Play();
  auto buf = audio.RenderMix(64);
  EXPECT_FLOAT_EQ(buf[0], 0.5f);
  EXPECT_FLOAT_EQ(buf[1], -0.25f);
}

TEST_F(AudioMixTest, LoudMixIsClampedToFullScale) {
  AudioClipPtr c = ConstClip(0.9f, 0.5);
  AudioSource* s = MakeSource(c);
  // Four times 0.9 would be 3.6, which has to come out as exactly 1.0.
  for (int i = 0; i < 4; ++i) s->PlayOneShot(c);
  auto buf = audio.RenderMix(256);
  EXPECT_EQ(Peak(buf), 1.0f);
}

TEST_F(AudioMixTest, MoreVoicesThanTheMixerHoldsStaySafe) {
  AudioClipPtr c = ConstClip(0.001f, 0.5);
  AudioSource* s = MakeSource(c);
  // Asks for 20 voices more than the mixer holds. The sum below shows that kMaxVoices of them
  // sound and the rest are left out. The tiny 0.001 level keeps that sum clear of the clamp at 1.0
  // as long as kMaxVoices is under 1000.
  for (int i = 0; i < AudioMixer::kMaxVoices + 20; ++i) s->PlayOneShot(c);
  auto buf = audio.RenderMix(64);
  EXPECT_NEAR(buf[0], 0.001f * AudioMixer::kMaxVoices, 1e-5f);
}

}  // namespace
