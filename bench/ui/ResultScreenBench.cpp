// UI cost of the busiest result screen: the win screen with a three-racer
// board and the coin total counting up. Batch build time per frame (still,
// and with the coin label changing as it does while counting), the draw
// calls it makes, and a whole headless frame while the count-up tween runs.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "content/ResultScreens.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiRenderer.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/CharacterController.h"
#include "ui/ResultPanels.h"

using namespace engine;

namespace {

struct WinScreen {
  std::string dir =
      (std::filesystem::temp_directory_path() / ("korvanta-bench-results-" + std::to_string(getpid()))).string();
  TestWorld world;
  WinPanel* win = nullptr;

  WinScreen() {
    Prefs::Open(dir);  // never the player's own data
    Input::Reset();
    Input::screenSize(Vec2(540, 960));
    Canvas* canvas = UiFactory::CreateCanvas("UICanvas", 10);
    win = content::BuildResultScreens(canvas->gameObject()).win;
    // The flow controller and three racers on the board, left inactive so
    // nothing of a race starts.
    GameObject* flow = GameObject::Create("GameManager");
    flow->SetActive(false);
    GameManager* gm = flow->AddComponent<GameManager>();
    GameManager::Instance = gm;
    const char* names[] = {"WWWWWWWWWWWWWWW", "Jonathan", "Mango"};
    for (const char* n : names) {
      GameObject* g = GameObject::Create(n);
      g->SetActive(false);
      auto* c = g->AddComponent<CharacterController>();
      c->nameCharacter = n;
      gm->characterBoard.emplace_back(c);
    }
    DataCache::TotalCoins(9999999);
    win->Show(nullptr);
    win->GetBoard();
    world.Frames(2);  // starts, fonts, atlases
  }
  ~WinScreen() {
    GameManager::Instance.Reset();
    Prefs::Close();
    std::filesystem::remove_all(dir);
  }
};

// 0: the screen still; 1: the coin label changes every frame, as while counting.
void BM_WinScreenBuildBatches(benchmark::State& state) {
  WinScreen w;
  UiRenderer& r = UiRenderer::Instance();
  r.BuildBatches();
  const bool counting = state.range(0) == 1;
  int n = 0;
  for (auto _ : state) {
    if (counting) w.win->txtCoins->text(std::to_string(9999899 + (n++ % 100)));
    r.BuildBatches();
    benchmark::DoNotOptimize(r.batcher().vertices().data());
  }
  state.SetLabel(counting ? "coins counting" : "still");
  state.counters["drawCalls"] = r.stats().drawCalls;
  state.counters["graphics"] = r.stats().graphics;
  state.counters["triangles"] = r.stats().triangles;
}
BENCHMARK(BM_WinScreenBuildBatches)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole headless frame (tweens, layout) and the batch build while the
// count-up runs; the count restarts whenever it has finished.
void BM_WinScreenFrameWhileCounting(benchmark::State& state) {
  WinScreen w;
  UiRenderer& r = UiRenderer::Instance();
  int frames = 0;
  for (auto _ : state) {
    if (frames++ % 40 == 0) w.win->CountCoins(w.win->txtCoins.get(), 9999899, 9999999);
    w.world.Frames(1);
    r.BuildBatches();
    benchmark::DoNotOptimize(r.batcher().vertices().data());
  }
  state.counters["drawCalls"] = r.stats().drawCalls;
}
BENCHMARK(BM_WinScreenFrameWhileCounting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
