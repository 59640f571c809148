// A frame of the home screen (the start scene and the game scene loaded, the
// home screen up) while the more-games catalogue request hangs on a server
// that accepted it and never answers, against the same frame once the
// catalogue has arrived. The web worker waits in poll(); a frame only looks
// at the hand-over queue, so both should cost the same.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "LocalHttpServer.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TestWorld.h"
#include "engine/net/WebClient.h"
#include "engine/prefs/Prefs.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "services/GetAppData.h"
#include "ui/Screens.h"
#include "world/LevelData.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const char* kEntry = R"({"name":"Alpha","description":"A game","link_download":"https://store.example/alpha",)"
                     R"("image":"https://cdn.example/a.png","image_cover":"https://cdn.example/c.png","star":4})";

struct Home {
  nettest::LocalHttpServer server;
  std::string dir = fs::temp_directory_path().string() + "/korvanta-bench-services";
  std::unique_ptr<TestWorld> world;

  explicit Home(bool hang) {
    Log::SetConsole(false);
    server.Route("/check", {204, "text/plain", "", ""});
    if (hang)
      server.Route("/catalogue.json", {200, "", "", "", nettest::HttpReply::Mode::Hang});
    else
      server.Route("/catalogue.json", {200, "application/json", "", std::string("{\"data\":[") + kEntry + "]}"});
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(KORVANTA_ASSET_DIR, dir + "/assets", fs::copy_options::recursive);
    std::ofstream(dir + "/assets/MoreGamesData.json")
        << "{\"urlAndroid\":\"" << server.Url("/catalogue.json") << "\",\"urlCheckInternet\":\"" << server.Url("/check")
        << "\",\"connectTimeout\":5,\"timeout\":600}";
    Assets::SetRoot(dir + "/assets");
    AssetDataCache::Unload();
    world = std::make_unique<TestWorld>();
    Prefs::Open(dir + "/data");
    content::RegisterContent();
    SceneManager::LoadScene(int(SceneId::Loading));
    world->Frames(6);
    // Wait for the catalogue to be asked for (and, when it answers, to be in).
    GetAppData* g = UIManager::Instance()->getAppData.get();
    const auto t0 = std::chrono::steady_clock::now();
    while ((server.Hits("/catalogue.json") == 0 || (!hang && g->busy())) &&
           std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
      world->Frames(1);
      std::this_thread::yield();
    }
  }
  ~Home() {
    world.reset();
    Prefs::Close();
    AssetDataCache::Unload();
    Assets::SetRoot("");
    fs::remove_all(dir);
  }
};

void BM_HomeScreenFrame(benchmark::State& state) {
  const bool hang = state.range(0) != 0;
  Home home(hang);
  GetAppData* g = UIManager::Instance()->getAppData.get();
  if (!g || g->busy() != hang || !UIManager::Instance()->homePanel->gameObject()->activeInHierarchy()) {
    state.SkipWithError("the home screen or the catalogue request is not in the state asked for");
    return;
  }
  for (auto _ : state) Runtime::Frame(Time::kHeadlessFrame);
  state.SetLabel(hang ? "catalogue request hanging" : "catalogue loaded");
  if (g->busy() != hang) state.SkipWithError("the catalogue request changed state while measuring");
}
BENCHMARK(BM_HomeScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
