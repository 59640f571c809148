// The shop's start-up cost: building every item card and drawing every item
// icon from its model into a render target (read back and cached), with no
// icon cached yet (a fresh process) and with all cached (a later build). The
// game draws the icons one a frame on the home screen, or all at the shop's
// first opening; this is their sum. The goal is under half a second with the
// icons, on Mesa's software renderer through the offscreen driver. Also a
// whole frame with the shop up and the preview model drawn into its target,
// and the same frame without the preview. Pin it to one core (taskset) for
// the figure in the notes. Reported, never asserted.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <epoxy/gl.h>

#include "common/PoolManager.h"
#include "content/Content.h"
#include "content/ShopScreens.h"
#include "engine/assets/Assets.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiRenderer.h"
#include "game/DataCache.h"
#include "shop/ModelShop.h"
#include "shop/ShopData.h"
#include "shop/ShopIcons.h"
#include "shop/ShopPanel.h"

using namespace engine;

namespace {

SdlPlatform* Window540() {
  static SdlPlatform* window = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    return Window::Open(o, nullptr).release();
  }();
  return window;
}

struct ShopScene {
  std::string dir =
      (std::filesystem::temp_directory_path() / ("korvanta-bench-shop-" + std::to_string(getpid()))).string();
  std::unique_ptr<TestWorld> world = std::make_unique<TestWorld>();
  ShopPanel* shop = nullptr;

  ShopScene() {
    Prefs::Open(dir);  // never the player's own data
    Input::Reset();
    Input::screenSize(Vec2(540, 960));
    Graphics::SetAvailable(true);
    Runtime::GetSystem<Renderer>();
    Runtime::GetSystem<UiRenderer>();
    content::RegisterContent();
    DataCache::SetUpFirstPlay();
    GameObject::Create("PoolManager")->AddComponent<GameCommon::PoolManager>();
    Canvas* canvas = UiFactory::CreateCanvas("UICanvas", 10);
    shop = content::BuildShop(canvas->gameObject());
  }
  ~ShopScene() {
    world.reset();
    Runtime::Reset();
    Texture::White()->ReleaseGl();
    Graphics::SetAvailable(false);
    Prefs::Close();
    std::filesystem::remove_all(dir);
  }
};

// 0: no icon cached (the first build of a process); 1: every icon cached.
void BM_ShopStartUp(benchmark::State& state) {
  if (!Window540()) {
    state.SkipWithError("no GL context (offscreen driver)");
    return;
  }
  const bool cold = state.range(0) == 0;
  double worst = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<ShopScene>();
    if (cold) ShopIcons::ClearCache();
    const int before = ShopIcons::DrawnCount();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    scene->shop->InitShop();
    // Every icon, as the shop's first opening draws them when the home
    // screen's idle frames have drawn none yet.
    scene->shop->DrawIcons(-1);
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    worst = std::max(worst, ms);
    state.PauseTiming();
    state.counters["iconsDrawn"] = ShopIcons::DrawnCount() - before;
    state.counters["items"] = scene->shop->data ? double(scene->shop->data->AllItems().size()) : 0.0;
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst;
  state.SetLabel(cold ? "icons drawn" : "icons cached");
}
BENCHMARK(BM_ShopStartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// A frame with the shop up: layout, the preview turning and drawn into its
// target, the UI drawn over a cleared window.
void BM_ShopFrame(benchmark::State& state) {
  if (!Window540()) {
    state.SkipWithError("no GL context (offscreen driver)");
    return;
  }
  ShopScene scene;
  scene.shop->InitShop();
  scene.shop->Show(nullptr);
  // No game flow here: the preview is given the starting skin and hat itself.
  if (const ShopData* d = scene.shop->data; d && !d->skinInfos.empty() && !d->hatInfors.empty()) {
    scene.shop->modelShop->SetSkin(d->skinInfos.front());
    scene.shop->modelShop->SetSkin(d->hatInfors.front());
  }
  scene.world->Frames(20);
  // 1: the same frame without the preview stage, to tell its share.
  if (state.range(0) >= 1) scene.shop->modelShop->gameObject()->SetActive(false);
  if (state.range(0) == 2) scene.shop->gameObject()->SetActive(false);
  for (auto _ : state) {
    scene.world->Frames(1);
    Window540()->window().Swap();
  }
  state.counters["offscreenDrawCalls"] = Runtime::GetSystem<Renderer>().offscreenStats().drawCalls;
  state.counters["offscreenTriangles"] = Runtime::GetSystem<Renderer>().offscreenStats().triangles;
  state.counters["uiDrawCalls"] = UiRenderer::Instance().stats().drawCalls;
}
BENCHMARK(BM_ShopFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
