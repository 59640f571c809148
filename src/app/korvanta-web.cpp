// korvanta in the browser: the same game as korvanta.cpp, on the page's
// canvas, with the browser running the frames. Settings live in /data (the
// page loads it from IndexedDB before main), the data assets and the font
// come packed with the page.
//
// The page reads korvanta_web_state() (a JSON line) for its loading screen
// and for the browser test: which screen shows, the player's racer, coins
// and level, where the buttons and the name field a player would press are,
// the name as typed, and whether the GL context is there (and how often it
// was made again after a loss).
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/Surface.h"
#include "engine/platform/WebPlatform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderFrameHooks.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "services/AnalyticsService.h"
#include "services/CrashReporter.h"
#include "services/DailyReward.h"
#include "services/DailyRewardsWindow.h"
#include "services/GetAppData.h"
#include "ui/ResultPanels.h"
#include "ui/Screens.h"

namespace {

constexpr const char* kDataDir = "/data";

struct Stats {
  long frames = 0;
  // Time spent in the game's frame (not waiting for the browser), over the last second.
  double workMs = 0, workSum = 0;
  int workCount = 0;
  double windowStart = 0;
} g_stats;

bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

std::string Center(const engine::Component* c) {
  if (!Shown(c)) return "null";
  const engine::Rect r = engine::RectTransform::Of(c->gameObject())->canvasRect();
  const engine::Vec2 at = engine::Canvas::CanvasToScreen(r.center());
  return fmt::format("[{:.1f},{:.1f}]", at.x, at.y);
}

// The engine's one frame, from the browser's refresh callback.
void Frame() {
  if (engine::Application::quitRequested()) {
    emscripten_cancel_main_loop();
    return;
  }
  const double start = emscripten_get_now();
  engine::Application::Frame();
  const double end = emscripten_get_now();
  ++g_stats.frames;
  g_stats.workSum += end - start;
  ++g_stats.workCount;
  if (end - g_stats.windowStart >= 1000.0) {
    g_stats.workMs = g_stats.workSum / g_stats.workCount;
    g_stats.workSum = 0;
    g_stats.workCount = 0;
    g_stats.windowStart = end;
  }
}

// clang-format off
EM_JS(void, korvanta_page_failed, (const char* why), {
  if (Module["onGameFailed"]) Module["onGameFailed"](UTF8ToString(why));
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* korvanta_web_state() {
  static std::string out;
  UIManager* ui =
      engine::SceneManager::GetActiveScene().buildIndex() == int(SceneId::GameScene) ? UIManager::Instance() : nullptr;
  const GameManager* gm = GameManager::Instance.get();
  const PlayerController* player = PlayerController::Instance.get();
  DailyRewards* calendar = ui ? ui->DailyRewardCalendar() : nullptr;
  auto* daily = calendar ? calendar->gameObject()->GetComponent<DailyRewardsWindow>() : nullptr;
  const bool dailyShown = daily && daily->shown();
  std::string playerAt = "null";
  if (player) {
    const engine::Vec3 at = player->transform()->position();
    playerAt = fmt::format("[{:.3f},{:.3f},{:.3f}]", at.x, at.y, at.z);
  }
  const engine::Component* close = nullptr;
  const engine::Component* claim = nullptr;
  const engine::Component* closeReward = nullptr;
  if (dailyShown) {
    close = Shown(daily->buttonCloseWindow.get()) ? daily->buttonCloseWindow.get() : daily->buttonClose.get();
    claim = daily->buttonClaim.get();
    closeReward = daily->buttonCloseReward.get();
  }
  const engine::InputField* name =
      ui && ui->homePanel && Shown(ui->homePanel.get()) && !dailyShown ? ui->homePanel->inputName.get() : nullptr;
  const auto* web = dynamic_cast<const engine::WebPlatform*>(&engine::Application::platform());
  out = fmt::format(
      "{{\"name\":{},\"nameText\":{},\"editing\":{},\"gl\":{},\"restores\":{},\"moreGames\":{},"
      "\"moreList\":{},\"moreClose\":{},\"moreListed\":{},\"online\":{},\"winNext\":{},"
      "\"frames\":{},\"workMs\":{:.2f},\"scene\":{},\"home\":{},\"daily\":{},\"countdown\":{},\"state\":{},"
      "\"win\":{},\"loss\":{},\"bonus\":{},\"player\":{},\"coins\":{},\"level\":{},\"play\":{},\"dailyClose\":{},"
      "\"dailyClaim\":{},\"dailyCloseReward\":{}}}",
      Center(name), nlohmann::json(name ? name->text() : std::string()).dump(), name && name->isFocused(),
      engine::Surface::available(), web ? web->restores() : 0, name ? Center(ui->homePanel->btnMoreGame.get()) : "null",
      ui && Shown(ui->moreApp.get()), ui && ui->moreApp ? Center(ui->moreApp->btnClose.get()) : "null",
      ui && ui->getAppData ? ui->getAppData->listApp.size() : size_t(0),
      ui && ui->getAppData && ui->getAppData->haveInternet,
      ui && ui->winPanel && Shown(ui->winPanel.get()) ? Center(ui->winPanel->btnNext.get()) : "null", g_stats.frames,
      g_stats.workMs, engine::SceneManager::GetActiveScene().buildIndex(),
      ui && Shown(ui->homePanel.get()) && ui->homePanel->started() && !dailyShown, dailyShown,
      ui && Shown(ui->countDownPanel.get()), gm ? int(gm->stateGame) : -1, ui && Shown(ui->winPanel.get()),
      ui && Shown(ui->lossPanel.get()), ui && Shown(ui->levelBonusPanel.get()), playerAt, DataCache::TotalCoins(),
      DataCache::CurrentLevel(),
      ui && !dailyShown ? Center(ui->homePanel ? ui->homePanel->btnPlay.get() : nullptr) : "null", Center(close),
      Center(claim), Center(closeReward));
  return out.c_str();
}

int main() {
  content::RegisterContent();
  std::string why;
  auto platform = engine::WebPlatform::Open("#canvas", &why);
  if (!platform) {
    korvanta_page_failed(why.c_str());
    return 1;
  }
  engine::Application::SetPlatform(std::move(platform));
  engine::Application::SetFrameHooks(std::make_unique<engine::RenderFrameHooks>());
  engine::Runtime::GetSystem<engine::AudioSystem>().OpenDevice();
  CrashReporter::Install(kDataDir);
  engine::Prefs::Open(kDataDir);
  AnalyticsService::Initialize(kDataDir);
  engine::Runtime::GetSystem<engine::Renderer>();
  engine::Runtime::GetSystem<engine::UiRenderer>();
  engine::SceneManager::LoadScene(int(SceneId::Loading));
  g_stats.windowStart = emscripten_get_now();
  // The browser calls Frame once per display refresh; main never returns.
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}
