// AudioSource in the object lifecycle: deactivation, disabling and
// destruction stop it; playOnAwake; copies; clip changes; runtime resets.
#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"

using namespace engine;
using namespace audiotest;

namespace {

// Checks how an AudioSource follows its object and component through activation, disabling,
// copying and destruction. State is read in layers: isPlaying and oneShotCount for the source,
// voiceCount for the system, and RenderMix for what is heard. These can differ for a while, since
// a stopped source reports silence at once while its voices still fade and wait for
// kReleaseSeconds. Tests that render therefore look past the ramp, and those that count voices
// after a stop first let the release time pass.
TEST(AudioSourceLifecycle, StopsWhenItsObjectGoesAway) {
  struct Case {
    const char* why;
    void (*act)(AudioSource&);
  };
  const Case cases[] = {
      {"object deactivated", [](AudioSource& s) { s.gameObject()->SetActive(false); }},
      {"parent deactivated", [](AudioSource& s) { s.gameObject()->parent()->SetActive(false); }},
      {"component disabled", [](AudioSource& s) { s.enabled(false); }},
      {"object destroyed", [](AudioSource& s) { Destroy(s.gameObject()); }},
      {"parent destroyed now", [](AudioSource& s) { DestroyImmediate(s.gameObject()->parent()); }},
      {"component destroyed", [](AudioSource& s) { Destroy(&s); }},
  };
  for (const Case& c : cases) {
    TestWorld world;
    AudioSystem& audio = Runtime::GetSystem<AudioSystem>();
    auto* parent = GameObject::Create("racer");
    auto* go = GameObject::Create("voice", parent);
    // No Play call is needed: playOnAwake is on by default, and the callback sets the clip before
    // the component wakes.
    auto* s = go->AddComponentWith<AudioSource>([](AudioSource& a) {
      a.clip(ConstClip(0.5f, 5.0));
      a.loop(true);
    });
    s->PlayOneShot(ConstClip(0.25f, 5.0));
    ASSERT_TRUE(s->isPlaying()) << c.why;
    // Brings both voices into the mix, so the silence checked later is a real fade and not a voice
    // that was never heard.
    audio.RenderMix(512);
    // Some rows destroy the component, after which s dangles; from here on only the Ref may be
    // asked.
    Ref<AudioSource> ref(s);

    c.act(*s);
    // Gives the rows that use Destroy, not DestroyImmediate, a frame to take effect.
    world.Frames(1);
    if (ref) {
      EXPECT_FALSE(ref->isPlaying()) << c.why;
      EXPECT_EQ(ref->oneShotCount(), 0) << c.why;
    }
    EXPECT_EQ(Peak(audio.RenderMix(2048), AudioMixer::kRampFrames), 0.0f) << c.why;
    // Voices must be released even in the rows where the source that started them no longer
    // exists.
    world.Seconds(AudioSystem::kReleaseSeconds + 0.1);
    EXPECT_EQ(audio.voiceCount(), 0) << c.why;
  }
}

TEST(AudioSourceLifecycle, PlayOnAwakePlaysAtEveryActivation) {
  TestWorld world;
  auto* go = GameObject::Create("music");
  // Inactive before the sources are added, so both wake together at the SetActive(true) below.
  go->SetActive(false);
  auto* on = go->AddComponentWith<AudioSource>([](AudioSource& a) { a.clip(ConstClip(0.5f, 1.0)); });
  auto* off = go->AddComponentWith<AudioSource>([](AudioSource& a) {
    a.clip(ConstClip(0.5f, 1.0));
    a.playOnAwake(false);
  });
  EXPECT_FALSE(on->isPlaying()) << "inactive objects make no sound";
  go->SetActive(true);
  EXPECT_TRUE(on->isPlaying());
  EXPECT_FALSE(off->isPlaying());

  // Lets the 1 second clip end by itself, so that only the new activation can explain its playing
  // again.
  world.Seconds(1.2);
  EXPECT_FALSE(on->isPlaying());
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(on->isPlaying());
  EXPECT_NEAR(on->time(), 0.0f, 1e-6f);
}

TEST(AudioSourceLifecycle, PlayWhileInactiveIsIgnoredQuietly) {
  TestWorld world;
  LogCapture log;
  AudioSource* s = MakeSource(ConstClip(0.5f, 1.0));
  s->gameObject()->SetActive(false);
  s->Play();
  s->PlayOneShot(s->clip());
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
  // A Debug line about the ignored call is allowed; anything louder fails.
  for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Debug) << l.text;
  s->gameObject()->SetActive(true);
  EXPECT_FALSE(s->isPlaying()) << "an ignored Play is not remembered";
}

TEST(AudioSourceLifecycle, PlayFromAnotherComponentsAwake) {
  // A music manager starts its source in its own creation step, before the
  // source's OnEnable has run: it must play all the same.
  struct Manager : Component {
    AudioSource* source = nullptr;
    void Awake() override { source->Play(); }
  };
  TestWorld world;
  auto* go = GameObject::Create("sound");
  go->SetActive(false);
  auto* s = go->AddComponentWith<AudioSource>([](AudioSource& a) {
    a.clip(ConstClip(0.5f, 1.0));
    a.loop(true);
    // With this off, only the Manager's Play can start the source.
    a.playOnAwake(false);
  });
  go->AddComponentWith<Manager>([&](Manager& m) { m.source = s; });
  {
    // The inner block ends the batch's lifetime before the checks below run.
    AwakeBatch batch;
    go->SetActive(true);
  }
  EXPECT_TRUE(s->isPlaying());
  world.Seconds(2.0);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Peak(Runtime::GetSystem<AudioSystem>().RenderMix(256)), 0.0f);
}

TEST(AudioSourceLifecycle, CopiesTakeTheSettingsButNotThePlayback) {
  TestWorld world;
  AudioClipPtr c = ConstClip(0.5f, 1.0);
  auto* go = GameObject::Create("racer");
  auto* s = go->AddComponentWith<AudioSource>([&](AudioSource& a) {
    // Every setting differs from its default, so one that the copy missed would show.
    a.clip(c);
    a.loop(true);
    a.volume(0.3f);
    a.mute(true);
    a.pitch(1.5f);
    // Also keeps the copy from starting on its own, which would look like copied playback.
    a.playOnAwake(false);
  });
  s->Play();
  auto* copy = Instantiate(s);
  ASSERT_NE(copy, nullptr);
  // Pointer equality: both sources share one clip, and no samples are duplicated.
  EXPECT_EQ(copy->clip(), c);
  EXPECT_TRUE(copy->loop());
  EXPECT_FLOAT_EQ(copy->volume(), 0.3f);
  EXPECT_TRUE(copy->mute());
  EXPECT_FLOAT_EQ(copy->pitch(), 1.5f);
  EXPECT_FALSE(copy->playOnAwake());
  EXPECT_FALSE(copy->isPlaying());
  EXPECT_TRUE(s->isPlaying());
  // The one voice belongs to the original; being muted does not take it out of the count.
  EXPECT_EQ(Runtime::GetSystem<AudioSystem>().voiceCount(), 1);
}

TEST(AudioSourceLifecycle, ChangingTheClipStopsTheOldOne) {
  TestWorld world;
  AudioClipPtr run = ConstClip(0.5f, 1.0);
  AudioSource* s = MakeSource(run, true);
  s->Play();
  s->clip(run);
  EXPECT_TRUE(s->isPlaying()) << "the same clip again changes nothing";
  // The game's "already running" check reads clip and state together.
  EXPECT_TRUE(s->isPlaying() && s->clip() == run);
  s->clip(ConstClip(0.25f, 1.0));
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  auto buf = Runtime::GetSystem<AudioSystem>().RenderMix(1024);
  // Only the new clip is heard; the old voice would have added 0.5.
  EXPECT_FLOAT_EQ(buf[2 * 1000], 0.25f);
}

TEST(AudioSourceLifecycle, BadValuesAreClamped) {
  TestWorld world;
  AudioSource* s = MakeSource(ConstClip(0.5f, 1.0));
  s->volume(3.0f);
  EXPECT_EQ(s->volume(), 1.0f);
  s->volume(-1.0f);
  EXPECT_EQ(s->volume(), 0.0f);
  // NaN compares false with every number, so an ordinary clamp would pass it on and it would
  // spread through the mix.
  s->volume(std::nanf(""));
  EXPECT_EQ(s->volume(), 0.0f);
  // At pitch 0 a clip would never advance or end, so the stored value has to stay above zero.
  s->pitch(0.0f);
  EXPECT_GT(s->pitch(), 0.0f);
  s->pitch(100.0f);
  EXPECT_EQ(s->pitch(), 4.0f);
  s->clip(nullptr);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
}

TEST(AudioSourceLifecycle, ResetWithSourcesPlayingLeavesNothingBehind) {
  // Sources still registered when the runtime resets (here: one kept out of
  // any scene by its owner) must not reach the old system afterwards.
  std::unique_ptr<GameObject> detached;
  {
    TestWorld world;
    AudioSource* s = MakeSource(ConstClip(0.5f, 1.0), true);
    s->Play();
    detached = GameObject::CreateDetached("template");
    detached->AddComponent<AudioSource>();
  }
  // Destroys the source after its world has gone and before the next one exists.
  detached.reset();
  TestWorld world;
  AudioSource* s = MakeSource(ConstClip(0.5f, 1.0));
  s->Play();
  // Just the new source's voice: the looping one from the first world did not carry over.
  EXPECT_EQ(Runtime::GetSystem<AudioSystem>().voiceCount(), 1);
}

}  // namespace
