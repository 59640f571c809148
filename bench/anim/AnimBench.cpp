// Costs of the racer animation: one animator frame (steady and while
// fading), the parameter switch the game makes on every fixed step, and
// sampling every pose.
#include <benchmark/benchmark.h>

#include "content/RacerAnimations.h"
#include "engine/anim/Animator.h"
#include "engine/core/TestWorld.h"

using namespace engine;
using namespace content;

namespace {

Animator* MakeRacer() {
  GameObject* root = GameObject::Create("Racer");
  BuildHumanoidRig(root);
  return root->AddComponentWith<Animator>([](Animator& a) { a.controller(MakeRacerAnimatorController()); });
}

void BM_AnimatorFrameSteady(benchmark::State& state) {
  TestWorld world;
  Animator* a = MakeRacer();
  a->SetBool("Run", true);
  for (int i = 0; i < 60; ++i) a->Advance(1.0f / 60.0f);
  for (auto _ : state) {
    a->Advance(1.0f / 60.0f);
    benchmark::DoNotOptimize(a->pose());
  }
}
BENCHMARK(BM_AnimatorFrameSteady);

void BM_AnimatorFrameFading(benchmark::State& state) {
  TestWorld world;
  Animator* a = MakeRacer();
  bool run = false;
  int n = 0;
  for (auto _ : state) {
    // A new fade every 6 frames keeps the animator blending nearly always.
    if (n++ % 6 == 0) {
      run = !run;
      a->SetBool("Run", run);
      a->SetBool("Idle", !run);
    }
    a->Advance(1.0f / 60.0f);
    benchmark::DoNotOptimize(a->pose());
  }
}
BENCHMARK(BM_AnimatorFrameFading);

void BM_ParameterSwitch(benchmark::State& state) {
  TestWorld world;
  Animator* a = MakeRacer();
  for (auto _ : state) {
    a->SetBool("Run", false);
    a->SetBool("Run", true);
  }
}
BENCHMARK(BM_ParameterSwitch);

void BM_SampleEveryState(benchmark::State& state) {
  auto c = MakeRacerAnimatorController();
  Pose p;
  double t = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < c->stateCount(); ++i) c->Sample(i, t, p);
    benchmark::DoNotOptimize(p);
    t += 1.0 / 60.0;
  }
}
BENCHMARK(BM_SampleEveryState);

}  // namespace

BENCHMARK_MAIN();
