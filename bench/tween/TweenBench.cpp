// Frame cost of many running tweens, and heap allocations per frame (the
// target is none once the tweens are running).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "../AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// Move and Value run one kind of tween, Everything cycles through seven kinds by index, and
// DelayedCallChurn keeps tweens ending and starting instead of looping.
enum class Mix { Move, Value, Everything, DelayedCallChurn };

// Targets of the value tweens. Their callbacks hold raw pointers to its elements, so it must not
// be resized while they run; Populate sizes it before taking any address.
std::vector<float> g_values;

void Populate(Mix mix, int count) {
  Random::InitState(1);
  g_values.assign(size_t(count), 0.0f);
  const std::vector<Vec3> path = {{0, 0, 0}, {3, 1, 2}, {6, 0, 5}, {2, 2, 8}};
  for (int i = 0; i < count; ++i) {
    const float f = float(i % 100);
    if (mix == Mix::Value) {
      float* slot = &g_values[size_t(i)];
      // f runs from 0 to 99 and repeats, so durations spread over 1.00 to 1.99 seconds and the
      // tweens do not all turn round together. Index 250 gives f = 50: a tween to 50 in 1.5
      // seconds.
      Tweens::Value(0.0f, f, 1.0f + f * 0.01f, [slot](float v) { *slot = v; }).SetLoops(-1, LoopType::Yoyo);
      continue;
    }
    if (mix == Mix::DelayedCallChurn) {
      // Each call re-arms itself: tweens end and start every frame.
      struct Rearm {
        float seconds;
        // Schedules a fresh copy with the same delay, so the number of pending calls holds at the
        // count Populate created.
        void operator()() const { Tweens::DelayedCall(seconds, Rearm{seconds}); }
      };
      const float seconds = 0.05f * float(1 + i % 3);  // 3, 6 or 9 frames
      Tweens::DelayedCall(seconds, Rearm{seconds});
      continue;
    }
    Transform* t = GameObject::Create("t")->transform();
    t->position(Vec3(f, 0, 0));
    // Index 10 gives kind 3, a position shake. Of 10000 tweens, kinds 0 to 3 get 1429 each and
    // kinds 4 to 6 get 1428.
    int kind = mix == Mix::Move ? 0 : i % 7;
    switch (kind) {
      case 0: Tweens::Move(t, Vec3(f, 5, 2), 1.0f + f * 0.01f).SetLoops(-1, LoopType::Yoyo); break;
      case 1: Tweens::Rotate(t, Vec3(0, 170, 30), 1.5f).SetLoops(-1, LoopType::Yoyo); break;
      case 2: Tweens::Scale(t, 2.0f, 0.7f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutElastic); break;
      case 3: Tweens::ShakePosition(t, 2.0f, Vec3(0, 1, 0)).SetLoops(-1); break;
      case 4: Tweens::ShakeRotation(t, 2.0f, Vec3(0, 50, 0), 10, 90.0f, false).SetLoops(-1); break;
      case 5: Tweens::Path(t, path, 3.0f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear); break;
      default: Tweens::MoveY(t, -1.5f, 1.0f).SetLoops(-1, LoopType::Restart).SetEase(Ease::InOutSine); break;
    }
  }
}

void RunFrames(benchmark::State& state, Mix mix) {
  Runtime::Reset();
  const int count = int(state.range(0));
  Populate(mix, count);
  // Warm up until every tween has started and the pools have reached their
  // size (the re-arming calls all coincide every 18 frames).
  const int warmup = 60;
  for (int i = 0; i < warmup; ++i) Runtime::Frame(Time::kHeadlessFrame);
  benchalloc::Counting(true);
  size_t allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    // Read right around the frame, so allocations made by the benchmark loop itself stay out of
    // the sum.
    const size_t before = benchalloc::Count();
    Runtime::Frame(Time::kHeadlessFrame);
    allocations += benchalloc::Count() - before;
    ++frames;
  }
  state.counters["tweens"] = double(Runtime::GetSystem<TweenSystem>().activeCount());
  state.counters["allocs/frame"] = double(allocations) / double(frames > 0 ? frames : 1);
  // Rate and invert together give elapsed time divided by count times frames, in seconds: a 1 ms
  // frame with 10000 tweens yields 1e-7, which is 100 ns per tween.
  state.counters["ns/tween"] =
      benchmark::Counter(double(count) * double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Runtime::Reset();
}

void BM_MoveTweens(benchmark::State& s) { RunFrames(s, Mix::Move); }
void BM_ValueTweens(benchmark::State& s) { RunFrames(s, Mix::Value); }
void BM_MixedTweens(benchmark::State& s) { RunFrames(s, Mix::Everything); }
void BM_DelayedCallChurn(benchmark::State& s) { RunFrames(s, Mix::DelayedCallChurn); }

}  // namespace

BENCHMARK(BM_MoveTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixedTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DelayedCallChurn)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
