/*
 * Keeps the app's state in one function-local State and runs the frame loop over it. Frame and Run
 * both go through RunFrame, so a single step and a long run do the same work in the same order.
 * Quit and Pause set their flag first and then tell Runtime; Run reads the quit flag between
 * frames. RequestQuit and OpenURL put a check in front of the action: the handler's answer, or the
 * list of schemes.
 */
#include "engine/platform/Application.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"

namespace engine {

namespace {
struct State {
  std::unique_ptr<Platform> platform;
  std::unique_ptr<FrameHooks> hooks;
  bool quit = false;
  bool paused = false;
  std::function<bool()> quitHandler;
};
State& S() {
  static State s;
  return s;
}

// Addresses can come from downloaded data, so anything a system handler
// might split or reinterpret (blanks, control bytes, quotes) is refused.
bool AllowedUrl(const std::string& url) {
  for (std::string_view scheme : {"https://", "http://", "market://", "itms-apps://"})
    if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0)
      return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would count as <=
        // 0x20: 0xC3 reads as -61. As unsigned it is 195 and passes.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`';
      });
  return false;
}
}  // namespace

bool HeadlessPlatform::OpenURL(const std::string& url) {
  opened_.push_back(url);
  Log::Info("Open URL: {}", url);
  return true;
}

double HeadlessPlatform::FrameSeconds() { return Time::kHeadlessFrame; }

Platform& Application::platform() {
  auto& s = S();
  if (!s.platform) s.platform = std::make_unique<HeadlessPlatform>();
  return *s.platform;
}

void Application::SetPlatform(std::unique_ptr<Platform> p) { S().platform = std::move(p); }

void Application::Quit() {
  // The flag is set before components are told, so a Quit from one of their callbacks returns here
  // instead of sending the message twice.
  if (S().quit) return;
  S().quit = true;
  Runtime::SendApplicationQuit();
}

bool Application::quitRequested() { return S().quit; }

void Application::RequestQuit() {
  // Copied first: the handler may replace itself while it runs.
  std::function<bool()> handler = S().quitHandler;
  if (handler && handler()) return;
  Quit();
}

void Application::SetQuitHandler(std::function<bool()> handler) { S().quitHandler = std::move(handler); }

void Application::Pause(bool paused) {
  if (S().paused == paused) return;
  S().paused = paused;
  Runtime::SendApplicationPause(paused);
}

bool Application::isPaused() { return S().paused; }

bool Application::CanOpenURL(const std::string& url) { return AllowedUrl(url); }

void Application::TextEditing(bool on) { platform().TextEditing(on); }

bool Application::OpenURL(const std::string& url) {
  if (!AllowedUrl(url)) {
    Log::Error("Refused to open address: {}", url);
    return false;
  }
  return platform().OpenURL(url);
}

void Application::SetFrameHooks(std::unique_ptr<FrameHooks> hooks) { S().hooks = std::move(hooks); }

FrameHooks* Application::frameHooks() { return S().hooks.get(); }

namespace {
template <typename AfterFrame>
void RunFrame(bool virtualClock, const AfterFrame& afterFrame) {
  // Bound for the whole frame, unlike the hooks, so the platform must not be replaced or reset
  // until Present has returned.
  Platform& p = Application::platform();
  p.PollEvents();
  Input::BeginFrame();
  // Looked up at each step: the engine's frame may install or drop them.
  if (FrameHooks* h = Application::frameHooks()) h->BeginFrame();
  double seconds = Time::kHeadlessFrame;
  if (!virtualClock) {
    seconds = p.FrameSeconds();
    if (FrameHooks* h = Application::frameHooks()) h->FrameTimed(seconds);
  }
  Runtime::Frame(seconds);
  afterFrame();
  if (FrameHooks* h = Application::frameHooks()) h->BeforePresent();
  p.Present();
}
}  // namespace

void Application::Frame(const FrameOptions& o) {
  RunFrame(o.virtualClock, [&] {
    if (o.afterFrame) o.afterFrame();
  });
}

int64_t Application::Run(const RunOptions& o) {
  int64_t n = 0;
  // Tested between frames only: a Quit during frame 5 still lets that frame reach Present, and Run
  // returns 5.
  while (!S().quit && (o.frames <= 0 || n < o.frames)) {
    ++n;
    RunFrame(o.virtualClock, [&] {
      if (o.afterFrame) o.afterFrame(n);
    });
  }
  return n;
}

long Application::Run(long maxFrames) {
  RunOptions o;
  o.frames = maxFrames;
  return long(Run(o));
}

void Application::Reset() {
  auto& s = S();
  s.quit = false;
  s.paused = false;
  s.quitHandler = nullptr;
  // The hooks may hold GL objects of the platform's context.
  s.hooks.reset();
  s.platform.reset();
  Input::Reset();
}

}  // namespace engine
