// UI costs per frame: building the batches of a full screen of widgets (a
// shop-like screen: tabs, a grid of item buttons with icons and prices, coin
// label, buttons) when it stands still, when one label changes every frame,
// and from scratch (every graphic populated, as before geometry was kept);
// the layout pass alone, a raycast, a headless frame, and, where a GL
// context can be made, drawing the built batches under Mesa's software
// renderer.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>

#include "content/GameAssets.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;

// The screens shown carry the game's icons.
const bool kIcons = (content::RegisterGameAssets(), true);

namespace {

// Both anchors go to the parent's (0, 0) corner, so p is measured from that corner and not from
// wherever the factory put the anchors.
void Centre(GameObject* go, Vec2 p) {
  auto* rt = go->GetComponent<RectTransform>();
  rt->SetAnchors(Vec2(0.0f), Vec2(0.0f));
  rt->anchoredPosition(p);
}

// About what the shop screen holds: 44 widgets with 24 item buttons in a scroll grid.
void BuildShopScreen() {
  Canvas* canvas = UiFactory::CreateCanvas("Shop");
  GameObject* root = canvas->gameObject();
  UiFactory::CreatePanel(root, "Background", Vec4(0.12f, 0.16f, 0.3f, 1.0f));
  Text* title = UiFactory::CreateText(root, "Title", "SHOP", 110, Vec2(800, 160));
  Centre(title->gameObject(), Vec2(540, 1800));
  // BM_BuildBatchesFullScreen finds this label by the name "Coins". Under another name its mode 1
  // would change nothing and still report a figure.
  Text* coins = UiFactory::CreateText(root, "Coins", "12500 <sprite=0>", 60, Vec2(400, 100), TextAnchor::MiddleRight);
  Centre(coins->gameObject(), Vec2(820, 1680));
  Button* close = UiFactory::CreateIconButton(root, "Close", "icon_close", Vec2(120));
  Centre(close->gameObject(), Vec2(100, 1800));
  for (int i = 0; i < 4; ++i) {
    Button* tab = UiFactory::CreateButton(root, "Tab",
                                          i == 0   ? "Skins"
                                          : i == 1 ? "Racers"
                                          : i == 2 ? "Hats"
                                                   : "Dances",
                                          Vec2(240, 110));
    // Tab centres fall at x = 150, 410, 670 and 930. A step of 260 against a width of 240 leaves
    // gaps of 20.
    Centre(tab->gameObject(), Vec2(150 + 260 * i, 1560));
  }
  ScrollRect* list = UiFactory::CreateScrollView(root, "Items", Vec2(1000, 1100));
  Centre(list->gameObject(), Vec2(540, 920));
  GameObject* content = list->content()->gameObject();
  // Three columns take 3 * 300 + 2 * 30 = 960 of the list's 1000 width. The 24 items then make 8
  // rows, 8 * 340 + 7 * 30 = 2930 high against a view of 1100, so much of the grid lies outside
  // the view.
  content->AddComponentWith<GridLayoutGroup>([](GridLayoutGroup& g) {
    g.cellSize = Vec2(300, 340);
    g.spacing = Vec2(30, 30);
    g.childAlignment = TextAnchor::UpperCenter;
  });
  // The content's height follows what the grid asks for, so it grows with the number of rows.
  content->AddComponentWith<ContentSizeFitter>(
      [](ContentSizeFitter& f) { f.verticalFit = ContentSizeFitter::FitMode::PreferredSize; });
  for (int i = 0; i < 24; ++i) {
    Button* item = UiFactory::CreateButton(content, "Item", "", Vec2(300, 340), Vec4(0.9f, 0.9f, 1.0f, 1.0f));
    Image* icon = UiFactory::CreateImage(item->gameObject(), "Icon", i % 2 ? "icon_star" : "icon_shop", Vec2(180));
    // Icons and locks are no raycast targets, so a hit on them goes to the item button beneath.
    icon->raycastTarget(false);
    if (i % 3 == 0) UiFactory::CreateImage(item->gameObject(), "Lock", "icon_lock", Vec2(70))->raycastTarget(false);
    // Prices run from 500 to 6250 and are all different, so no two items share a price string.
    Text* price = UiFactory::CreateText(item->gameObject(), "Price", std::to_string(500 + 250 * i) + " <sprite=0>", 44,
                                        Vec2(260, 60), TextAnchor::MiddleCenter, Vec4(0.1f, 0.1f, 0.1f, 1.0f));
    price->gameObject()->GetComponent<RectTransform>()->anchoredPosition(Vec2(0, -130));
  }
  Button* buy = UiFactory::CreateButton(root, "Buy", "BUY", Vec2(400, 150), Vec4(0.2f, 0.8f, 0.3f, 1.0f));
  Centre(buy->gameObject(), Vec2(300, 200));
  Button* video =
      UiFactory::CreateButton(root, "Video", "+200 <sprite=0>", Vec2(400, 150), Vec4(1.0f, 0.6f, 0.1f, 1.0f));
  Centre(video->gameObject(), Vec2(780, 200));
}

// The TestWorld member is constructed before the constructor body runs, so it exists when the
// screen's objects are created. Each benchmark makes its own World ahead of its timed loop, which
// keeps set-up out of the figures and one benchmark's edits out of the next one's screen.
struct World {
  TestWorld world;
  World() {
    Input::Reset();
    Input::screenSize(Vec2(540, 960));
    BuildShopScreen();
    world.Frames(2);  // starts, fonts, atlases
  }
};

// 0: still screen; 1: the coin label changes every frame; 2: from scratch.
void BM_BuildBatchesFullScreen(benchmark::State& state) {
  World w;
  UiRenderer& r = UiRenderer::Instance();
  Text* coins = nullptr;
  std::vector<Text*> texts;
  Canvas::ActiveCanvases()[0]->gameObject()->GetComponentsInChildren<Text>(texts);
  for (Text* t : texts)
    if (t->gameObject()->name() == "Coins") coins = t;
  // The first build populates the new screen. Doing it here keeps that one-off cost out of the
  // still and one-label modes.
  r.BuildBatches();
  const int mode = int(state.range(0));
  int n = 0, populated = 0;
  for (auto _ : state) {
    // The number cycles from 12500 to 12549, so the text differs from the previous frame's each
    // time but stays five digits long.
    if (mode == 1 && coins) coins->text(std::to_string(12500 + (n++ % 50)) + " <sprite=0>");
    if (mode == 2) r.Invalidate();
    r.BuildBatches();
    // Stats are read after each build and summed here; kAvgIterations later divides the sum by the
    // iteration count. The other counters show the last build only.
    populated += r.stats().populated;
    benchmark::DoNotOptimize(r.batcher().vertices().data());
  }
  state.SetLabel(mode == 0 ? "still" : mode == 1 ? "one label changes" : "from scratch");
  state.counters["drawCalls"] = r.stats().drawCalls;
  state.counters["graphics"] = r.stats().graphics;
  state.counters["populated/build"] = benchmark::Counter(double(populated), benchmark::Counter::kAvgIterations);
  state.counters["triangles"] = r.stats().triangles;
  state.counters["culled"] = r.stats().culled;
}
BENCHMARK(BM_BuildBatchesFullScreen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_LayoutPass(benchmark::State& state) {
  World w;
  // Nothing changes between passes, so this is the cost on a screen that is already laid out.
  for (auto _ : state) Canvas::ForceUpdateCanvases();
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond);

void BM_RaycastTop(benchmark::State& state) {
  World w;
  EventSystem& es = EventSystem::Instance();
  for (auto _ : state) benchmark::DoNotOptimize(es.RaycastTop(Vec2(540, 900)));
}
BENCHMARK(BM_RaycastTop)->Unit(benchmark::kMicrosecond);

void BM_FrameHeadless(benchmark::State& state) {
  World w;
  for (auto _ : state) w.world.Frames(1);
}
BENCHMARK(BM_FrameHeadless)->Unit(benchmark::kMicrosecond);

void BM_TextRelayout(benchmark::State& state) {
  World w;
  Text* t = UiFactory::CreateText(Canvas::ActiveCanvases()[0]->gameObject(), "Body", "", 48, Vec2(900, 600),
                                  TextAnchor::UpperLeft, Vec4(1.0f), FontStyle::Regular);
  int n = 0;
  for (auto _ : state) {
    // The running number makes every string new, so the layout of the previous text cannot serve
    // again. Reading layout() below keeps the layout work inside the timed loop.
    t->text("You rating helps us provide updates to the game! Congrats! You Collected " + std::to_string(n++) +
            " <sprite=0>");
    benchmark::DoNotOptimize(t->layout().items.data());
  }
}
BENCHMARK(BM_TextRelayout)->Unit(benchmark::kMicrosecond);

// Drawing the built batches with Mesa llvmpipe on two threads at 540 x 960.
void BM_DrawFullScreenSoftwareGl(benchmark::State& state) {
  // Both variables must be set before SDL starts video and Mesa creates its renderer. The driver
  // is forced, while a thread count already in the environment is kept.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("LP_NUM_THREADS", "2", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no SDL video");
    return;
  }
  // SDL applies these attributes when the window and context are created, so they have to come
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  // A null context covers both failures, no window or no context, hence the separate check before
  // destroying the window.
  if (!ctx) {
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.SkipWithError("no GL context");
    return;
  }
  Graphics::SetDrawableSize({540, 960});
  // Graphics is marked available only once a context is current, and before World creates anything
  // that may use it.
  Graphics::SetAvailable(true);
  {
    World w;
    UiRenderer& r = UiRenderer::Instance();
    // Batches are built once, so the loop times drawing alone. The untimed first draw takes any
    // first-use work with it.
    r.BuildBatches();
    r.Draw();
    glFinish();
    for (auto _ : state) {
      glClear(GL_COLOR_BUFFER_BIT);
      r.Draw();
      // GL may queue commands and return early; glFinish waits until the frame is really rendered,
      // so the rendering counts in this iteration.
      glFinish();
    }
    state.counters["drawCalls"] = r.stats().drawCalls;
    // The inner scope ends the World, and this reset runs, while the context still exists. The
    // counter above is read first because it comes from the renderer.
    Runtime::Reset();
  }
  // The shared white texture is released separately, before its context is deleted; GL calls need
  // a current context.
  Texture::White()->ReleaseGl();
  Graphics::SetAvailable(false);
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_DrawFullScreenSoftwareGl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
