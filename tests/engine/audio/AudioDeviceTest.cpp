// The device side: headless runs stay silent and quiet, a missing device is
// one info line and changes no game logic, and SDL's audio thread really
// mixes what the sources play (through SDL's dummy and file-writing drivers).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AudioTestUtil.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"

using namespace engine;
using namespace audiotest;

namespace {

// Points SDL at one audio driver for the life of the object.
class DriverEnv {
 public:
  explicit DriverEnv(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
  ~DriverEnv() { unsetenv("SDL_AUDIODRIVER"); }
};

bool HasDriver(const char* name) {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (std::string(SDL_GetAudioDriver(i)) == name) return true;
  return false;
}

// Runs game frames until `done` or a few seconds of wall time pass.
template <class F>
bool RunUntil(TestWorld& world, F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    world.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(AudioDevice, HeadlessRunIsSilentAndLogsNothing) {
  TestWorld world;
  LogCapture log;
  AudioSource* s = MakeSource(ConstClip(0.5f, 0.3));
  s->Play();
  s->PlayOneShot(ConstClip(0.5f, 0.1));
  world.Seconds(1.0);
  EXPECT_FALSE(Runtime::GetSystem<AudioSystem>().deviceOpen());
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST(AudioDevice, MissingDeviceIsOneInfoLineAndTheSameLogic) {
  DriverEnv env("no-such-driver");
  TestWorld world;
  LogCapture log;
  AudioSystem& audio = Runtime::GetSystem<AudioSystem>();
  EXPECT_FALSE(audio.OpenDevice());
  EXPECT_FALSE(audio.deviceOpen());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
  EXPECT_NE(log.lines()[0].text.find("playing silently"), std::string::npos) << log.lines()[0].text;

  AudioSource* s = MakeSource(ConstClip(0.5f, 0.5));
  s->Play();
  world.Seconds(0.4);
  EXPECT_TRUE(s->isPlaying());
  world.Seconds(0.2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(AudioDevice, WhateverThisMachineHasOpensOrFailsQuietly) {
  // CI machines have no sound card; a developer's may. Either way: at most
  // one info line, never a warning or an error.
  unsetenv("SDL_AUDIODRIVER");
  TestWorld world;
  LogCapture log;
  AudioSystem& audio = Runtime::GetSystem<AudioSystem>();
  const bool opened = audio.OpenDevice();
  EXPECT_EQ(audio.deviceOpen(), opened);
  EXPECT_LE(log.lines().size(), opened ? 0u : 1u);
  for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
  audio.CloseDevice();
}

TEST(AudioDevice, DummyDriverRunsTheMixingThread) {
  if (!HasDriver("dummy")) GTEST_SKIP() << "SDL built without the dummy audio driver";
  DriverEnv env("dummy");
  TestWorld world;
  LogCapture log;
  AudioSystem& audio = Runtime::GetSystem<AudioSystem>();
  ASSERT_TRUE(audio.OpenDevice());
  EXPECT_TRUE(log.lines().empty());
  AudioSource* s = MakeSource(SineClip(0.5f, 0.2), true);
  s->Play();
  EXPECT_TRUE(RunUntil(world, [&] { return audio.deviceFramesMixed() >= 8192; }));
  // Sources come and go while the thread mixes.
  s->Stop();
  s->PlayOneShot(SineClip(0.5f, 0.05));
  const uint64_t before = audio.deviceFramesMixed();
  EXPECT_TRUE(RunUntil(world, [&] { return audio.deviceFramesMixed() >= before + 8192; }));
  audio.CloseDevice();
  EXPECT_FALSE(audio.deviceOpen());
  EXPECT_TRUE(log.lines().empty());
}

// For the device a long recipe clip (the music) is made on a worker, so the
// frame that starts it does not wait; a short one is made on the main thread.
TEST(AudioDevice, LongRecipeClipsAreMadeOffTheMainThread) {
  if (!HasDriver("dummy")) GTEST_SKIP() << "SDL built without the dummy audio driver";
  DriverEnv env("dummy");
  TestWorld world;
  AudioSystem& audio = Runtime::GetSystem<AudioSystem>();
  ASSERT_TRUE(audio.OpenDevice());
  struct Case {
    double seconds;
    bool onWorker;
  } const cases[] = {{3.0, true}, {0.2, false}};
  for (const Case& c : cases) {
    std::thread::id madeOn;
    const size_t frames = size_t(c.seconds * AudioClip::kSampleRate);
    auto clip = std::make_shared<const AudioClip>("recipe", 1, frames, [&madeOn, frames] {
      madeOn = std::this_thread::get_id();
      return std::vector<float>(frames, 0.25f);
    });
    AudioSource* s = MakeSource(clip, true);
    s->Play();
    EXPECT_TRUE(RunUntil(world, [&] { return clip->prepared(); })) << c.seconds;
    EXPECT_EQ(madeOn != std::this_thread::get_id(), c.onWorker) << c.seconds << " s";
    s->Stop();
  }
  audio.CloseDevice();
}

TEST(AudioDevice, DiskDriverRecordsWhatTheSourcesPlay) {
  if (!HasDriver("disk")) GTEST_SKIP() << "SDL built without the disk audio driver";
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(KORVANTA_TEST_TMP) / "audio";
  fs::create_directories(dir);
  const fs::path file = dir / "device-out.raw";
  fs::remove(file);
  DriverEnv env("disk");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "2", 1);
  // The driver announces itself through SDL's log; that is not ours to show.
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);

  TestWorld world;
  AudioSystem& audio = Runtime::GetSystem<AudioSystem>();
  AudioSource* s = MakeSource(ConstClip(0.5f, 1.0), true);
  s->volume(0.5f);
  s->Play();
  ASSERT_TRUE(audio.OpenDevice());
  EXPECT_TRUE(RunUntil(world, [&] { return audio.deviceFramesMixed() >= 16384; }));
  audio.CloseDevice();
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");

  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
  ASSERT_GE(samples.size(), 2u * 16384);
  // SDL may write a silent buffer or two before the first snapshot arrives.
  // From then on: the loop of 0.5 at volume 0.5, a steady 0.25 on both
  // channels, at full level from its first sample (it started from the top).
  size_t first = 0;
  while (first < samples.size() && samples[first] == 0.0f) ++first;
  ASSERT_LT(first, 2u * 4096) << "the mix reached the device late";
  EXPECT_EQ(first % 2, 0u);
  size_t steady = 0;
  for (size_t i = first; i < samples.size(); ++i) steady += samples[i] == 0.25f;
  EXPECT_EQ(steady, samples.size() - first);
}

}  // namespace
