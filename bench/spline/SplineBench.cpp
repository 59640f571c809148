// Cost of path queries and of one follower step (reported, not asserted).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/TestWorld.h"
#include "engine/spline/SplineFollower.h"

using namespace engine;

namespace {

// A road of `n` points winding over about 10 units per point, climbing and
// dropping, like a course piece.
SplinePath* MakeRoad(int n, bool closed = false) {
  std::vector<Vec3> pts;
  for (int i = 0; i < n; ++i) {
    const float a = float(i) * 0.7f;
    pts.push_back({6.0f * std::sin(a), 2.0f * std::sin(a * 0.5f), float(i) * 10.0f});
  }
  auto* path = GameObject::Create("road")->AddComponent<SplinePath>();
  path->points(std::move(pts));
  path->closed(closed);
  return path;
}

void BM_Evaluate(benchmark::State& state) {
  TestWorld world;
  SplinePath* path = MakeRoad(int(state.range(0)));
  path->Length();
  double pc = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path->Evaluate(pc));
    pc += 0.0137;
    if (pc > 1) pc -= 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluate)->Arg(8)->Arg(40)->Arg(200);

void BM_EvaluatePosition(benchmark::State& state) {
  TestWorld world;
  SplinePath* path = MakeRoad(40);
  path->Length();
  double pc = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path->EvaluatePosition(pc));
    pc += 0.0137;
    if (pc > 1) pc -= 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluatePosition);

void BM_Project(benchmark::State& state) {
  TestWorld world;
  SplinePath* path = MakeRoad(int(state.range(0)));
  path->Length();
  float z = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path->Project({1.0f, 0.5f, z}));
    z += 3.7f;
    if (z > float(state.range(0)) * 10.0f) z = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Project)->Arg(8)->Arg(40);

// Rebuilding the length table after a point moved (a road being edited).
void BM_RebuildTable(benchmark::State& state) {
  TestWorld world;
  SplinePath* path = MakeRoad(int(state.range(0)));
  float y = 0;
  for (auto _ : state) {
    path->SetPoint(1, {0, y += 0.001f, 10});
    benchmark::DoNotOptimize(path->Length());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RebuildTable)->Arg(8)->Arg(40);

// One fixed step of three racers on a course road: advance plus pose.
void BM_FollowerStep(benchmark::State& state) {
  TestWorld world;
  SplinePath* path = MakeRoad(40, true);
  SplineFollower* racers[3];
  for (int i = 0; i < 3; ++i) {
    auto* f = GameObject::Create("racer")->AddComponent<SplineFollower>();
    f->spline(path);
    f->motionOffset({0.95f * float(i - 1), 0});
    f->followSpeed(8.0f + float(i));
    racers[i] = f;
  }
  world.Frames(1, Time::kFixedStep);  // Start, and a frame time for deltaTime
  for (auto _ : state)
    for (SplineFollower* f : racers) f->FixedUpdate();
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_FollowerStep);

}  // namespace

BENCHMARK_MAIN();
