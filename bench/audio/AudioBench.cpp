// Audio costs: making each built-in clip (paid at its first mix), mixing one
// device buffer on the audio thread, and the main thread's per-frame work.
#include <benchmark/benchmark.h>

#include "content/SynthClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/TestWorld.h"

using namespace engine;
using namespace content;

namespace {

void BM_SynthClip(benchmark::State& state) {
  const std::string& name = SynthClips::Names()[size_t(state.range(0))];
  state.SetLabel(name);
  for (auto _ : state) {
    AudioClipPtr c = SynthClips::Make(name);
    c->Prepare();
    benchmark::DoNotOptimize(c->samples().data());
  }
}
BENCHMARK(BM_SynthClip)->DenseRange(0, int(SynthClips::Names().size()) - 1)->Unit(benchmark::kMillisecond);

// One 1024-frame device buffer with N voices playing (music, loops, one-shots).
void BM_MixBuffer(benchmark::State& state) {
  const AudioClipPtr music = SynthClips::Make("music_race");
  const AudioClipPtr step = SynthClips::Make("footstep");
  MixSnapshot snap;
  for (int i = 0; i < state.range(0); ++i) {
    MixVoice v;
    v.id = uint64_t(i + 1);
    v.clip = i == 0 ? music : step;
    v.loop = true;
    v.gain = 0.5f;
    v.pitch = i % 3 == 2 ? 1.1f : 1.0f;
    snap.voices.push_back(v);
  }
  AudioMixer mixer;
  std::vector<float> out(2048);
  for (auto _ : state) {
    mixer.Render(&snap, out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// A headless frame with N sources playing, each starting a one-shot now and then.
void BM_FrameWithSources(benchmark::State& state) {
  TestWorld world;
  const AudioClipPtr step = SynthClips::Make("footstep");
  const AudioClipPtr coin = SynthClips::Make("coin");
  std::vector<AudioSource*> sources;
  for (int i = 0; i < state.range(0); ++i) {
    auto* go = GameObject::Create("racer");
    sources.push_back(go->AddComponentWith<AudioSource>([&](AudioSource& s) {
      s.clip(step);
      s.loop(true);
    }));
  }
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 30 == 0) sources[size_t(frame / 30) % sources.size()]->PlayOneShot(coin);
    world.Frames(1);
  }
}
BENCHMARK(BM_FrameWithSources)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
