// Per-frame dispatch and Instantiate against their hand-written equivalents.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/TestWorld.h"

using namespace engine;

namespace {

// Does next to nothing per call, so the time measured is the dispatch. LateUpdate is not
// overridden and runs the base version.
struct Ticker : Component {
  int fixed = 0, updates = 0;
  void FixedUpdate() override { fixed++; }
  void Update() override { updates++; }
};

// The same virtual calls (FixedUpdate, Update, LateUpdate) through a plain
// vector: the floor for dispatch.
void BM_PlainLoop1000(benchmark::State& st) {
  TestWorld world;
  std::vector<Component*> comps;
  for (int i = 0; i < 1000; ++i) comps.push_back(GameObject::Create("t")->AddComponent<Ticker>());
  for (auto _ : st) {
    for (Component* c : comps) c->FixedUpdate();
    for (Component* c : comps) c->Update();
    for (Component* c : comps) c->LateUpdate();
    benchmark::ClobberMemory();
  }
  // An item is one component, not one call: three virtual calls on a component count once, here
  // and in the engine benchmark.
  st.SetItemsProcessed(st.iterations() * 1000);
}
BENCHMARK(BM_PlainLoop1000);

// One engine frame of exactly one fixed step: FixedUpdate, Update and
// LateUpdate of 1,000 components, plus the frame's own bookkeeping.
void BM_EngineFrame1000(benchmark::State& st) {
  TestWorld world;
  for (int i = 0; i < 1000; ++i) GameObject::Create("t")->AddComponent<Ticker>();
  // One untimed frame, so that first-frame work for the new components stays out of the loop.
  world.Frames(1, 0.02);
  for (auto _ : st) {
    Runtime::Frame(0.02);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * 1000);
}
BENCHMARK(BM_EngineFrame1000);

struct Part : Component {
  Ref<Transform> link;
  float value = 1;
  // Hands link to the visitor, so that code walking a component's references can reach it.
  void VisitRefs(RefVisitor& v) override { v(link); }
};

std::unique_ptr<GameObject> MakeTemplate() {
  auto root = GameObject::CreateDetached("piece");
  GameObject* parent = root.get();
  for (int i = 0; i < 19; ++i) {
    // Every fourth part hangs off the root and the others off the part before: chains start at 0,
    // 4, 8, 12 and 16, the last with three parts. With the root that makes 20 objects.
    GameObject* g = GameObject::Create("part", i % 4 == 0 ? root.get() : parent);
    g->AddComponent<Part>()->link = root->transform();
    g->transform()->localPosition({float(i), 0, 0});
    parent = g;
  }
  return root;
}

// Only the copy (or the hand-built tree) is timed: the destroy and the frame
// that frees it stay outside the clock. Google Benchmark's pause and resume
// cost about a microsecond each, so the clock is read by hand instead.
using Clock = std::chrono::steady_clock;

void BM_Instantiate20(benchmark::State& st) {
  TestWorld world;
  auto tmpl = MakeTemplate();
  for (auto _ : st) {
    const auto t0 = Clock::now();
    GameObject* g = Instantiate(tmpl.get());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(g);
    st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    DestroyImmediate(g);
    Runtime::Frame(0.0);  // releases the destroyed copy
  }
}
BENCHMARK(BM_Instantiate20)->UseManualTime();

void BM_BuildByHand20(benchmark::State& st) {
  TestWorld world;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    GameObject* root = nullptr;
    {
      AwakeBatch batch;
      root = GameObject::Create("piece");
      GameObject* parent = root;
      for (int i = 0; i < 19; ++i) {
        GameObject* g = GameObject::Create("part", i % 4 == 0 ? root : parent);
        g->AddComponent<Part>()->link = root->transform();
        g->transform()->localPosition({float(i), 0, 0});
        parent = g;
      }
    }
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(root);
    st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    DestroyImmediate(root);
    Runtime::Frame(0.0);
  }
}
BENCHMARK(BM_BuildByHand20)->UseManualTime();

/// Both in one loop, alternating, so the ratio is taken on the same machine state.
void BM_InstantiateOverByHand(benchmark::State& st) {
  TestWorld world;
  auto tmpl = MakeTemplate();
  double copyNs = 0, handNs = 0;
  for (auto _ : st) {
    auto t0 = Clock::now();
    GameObject* g = Instantiate(tmpl.get());
    auto t1 = Clock::now();
    copyNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    DestroyImmediate(g);
    Runtime::Frame(0.0);
    t0 = Clock::now();
    GameObject* root = nullptr;
    {
      AwakeBatch batch;
      root = GameObject::Create("piece");
      GameObject* parent = root;
      for (int i = 0; i < 19; ++i) {
        GameObject* c = GameObject::Create("part", i % 4 == 0 ? root : parent);
        c->AddComponent<Part>()->link = root->transform();
        c->transform()->localPosition({float(i), 0, 0});
        parent = c;
      }
    }
    t1 = Clock::now();
    handNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    DestroyImmediate(root);
    Runtime::Frame(0.0);
  }
  const double n = double(st.iterations());
  st.counters["copy_us"] = copyNs / n / 1000.0;
  st.counters["hand_us"] = handNs / n / 1000.0;
  st.counters["ratio"] = handNs > 0 ? copyNs / handNs : 0.0;
}
BENCHMARK(BM_InstantiateOverByHand);

}  // namespace

BENCHMARK_MAIN();
