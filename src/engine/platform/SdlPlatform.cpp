/*
 * Opens a GL window through SDL and turns what SDL reports into calls on Input and Application.
 * Window::Open builds everything in order and undoes the earlier steps when a later one fails; the
 * destructors release it in reverse. Each frame PollEvents drains SDL's queue, FrameSeconds
 * measures the time since its last call, and Present swaps, limits how far the GPU may fall behind
 * and then lets the pacer sleep. SIGINT and SIGTERM only set a flag, which the next PollEvents
 * turns into a quit.
 */
#include "engine/platform/SdlPlatform.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <signal.h>

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Surface.h"

namespace engine {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Returns false and leaves `out` unset for a key the game does not use, so callers must test the
// result before reading it.
bool MapKey(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // a phone's back button
      out = Key::Escape;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Return; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_F1: out = Key::F1; return true;
    case SDLK_F2: out = Key::F2; return true;
    default: return false;
  }
}

bool MapButton(Uint8 b, Key& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = Key::GamepadSouth; return true;
    case SDL_CONTROLLER_BUTTON_START: out = Key::GamepadStart; return true;
    default: return false;
  }
}

// Shared exit for the failures in Open. `quitSdl` must be true only once SDL_InitSubSystem has
// succeeded, because SDL counts starts and stops per subsystem. Windows and contexts have to be
// destroyed before this is called.
std::unique_ptr<SdlPlatform> Fail(std::string reason, std::string* whyNot, bool quitSdl) {
  Log::Info("No window: {}", reason);
  if (whyNot) *whyNot = std::move(reason);
  if (quitSdl) SDL_QuitSubSystem(kSubsystems);
  return nullptr;
}

// SDL would turn SIGINT and SIGTERM into the same quit event as the window's
// close button, which the game may answer with a question. A signal is the
// system (or a terminal) ending the program: it quits at once, through the
// normal shutdown, so held settings are still written.
std::atomic<bool> g_terminated{false};

// Runs in signal context, where logging, allocating or calling into the engine is not allowed, so
// it stores a flag and leaves the rest to PollEvents.
void OnTerminate(int) { g_terminated.store(true); }

void CatchTermination() {
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // Only the default action is replaced. A second Open finds OnTerminate already installed and
    // skips the signal as well.
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;  // someone else's
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

// --- Window ----------------------------------------------------------------

std::unique_ptr<SdlPlatform> Window::Open(const WindowOptions& o, std::string* whyNot) {
  // Surface keeps a single availability flag and drawable size, so one window may exist at a time.
  // ~Window clears the flag, after which Open can succeed again.
  if (Surface::available()) return Fail("a GL window is already open", whyNot, false);
  // Without these two hints SDL also reports a touch as a mouse event, and the reverse, and one
  // tap would arrive as two pointers.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Has to be set before SDL starts, since that is when it would install its own handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchTermination();
  if (SDL_InitSubSystem(kSubsystems) != 0)
    return Fail(std::string("cannot start SDL video: ") + SDL_GetError(), whyNot, false);

  // Attributes are global to SDL and read when the window and context are created, so they are
  // cleared of earlier settings and filled in before SDL_CreateWindow.
  SDL_GL_ResetAttributes();
#ifdef KORVANTA_GLES
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* w =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w) return Fail(std::string("cannot create a GL window: ") + SDL_GetError(), whyNot, true);
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    std::string reason = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    SDL_DestroyWindow(w);
    return Fail(std::move(reason), whyNot, true);
  }
#ifndef KORVANTA_GLES
  // epoxy gives the version as ten times the major number plus the minor, so 3.3 is 33 and 4.1 is
  // 41. It needs a current context, which SDL_GL_CreateContext has just made.
  if (epoxy_gl_version() < 33) {
    std::string reason = "OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                         std::to_string(epoxy_gl_version() % 10) + " is older than 3.3";
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    return Fail(std::move(reason), whyNot, true);
  }
#endif

  auto platform = std::unique_ptr<SdlPlatform>(new SdlPlatform());
  // Once these fields are filled, ~Window frees the SDL window and the context, so nothing below
  // may destroy them by hand.
  platform->window_ = std::unique_ptr<Window>(new Window());
  Window& win = *platform->window_;
  win.window_ = w;
  win.context_ = ctx;
  // True only when vsync was asked for and the driver accepted it; SDL_GL_SetSwapInterval returns
  // non-zero on refusal.
  win.vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  Surface::SetAvailable(true);
  win.SyncSizes();
  Log::Info("Window {}x{}: {} ({})", o.width, o.height, reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  // Gamepads are optional: without the subsystem the window still works.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    platform->controllerSubsystem_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i))
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) platform->controllers_.push_back(c);
  }
  platform->pacing_ = o.paceFrames;
  platform->ReadRefreshRate();
  return platform;
}

Window::~Window() {
  // The fences belong to the context and go first, while it still exists; then the context, its
  // window and finally the subsystem Open started.
  ReleaseFences();
  Surface::SetAvailable(false);
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(kSubsystems);
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void Window::title(const std::string& t) { SDL_SetWindowTitle(window_, t.c_str()); }

// Rendering works in drawable pixels and input in window units, and on a high-DPI display they
// differ: a 540x960 window at scale 2 has a 1080x1920 drawable. Both are refreshed together so
// that they describe the same window state.
void Window::SyncSizes() {
  Surface::SetDrawableSize(drawableSize());
  const glm::ivec2 s = size();
  Input::screenSize(Vec2(float(s.x), float(s.y)));
}

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
#ifdef __EMSCRIPTEN__
  return;  // the browser paces frames itself, and WebGL cannot block on a fence
#endif
  // A fence after the swap marks the end of this frame's work. Waiting on
  // the oldest one also flushes: some drivers never flush on a swap that
  // does not present (an offscreen pbuffer), and queue frames forever.
  if (GLsync f = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) fences_[size_t(fenceCount_++)] = f;
  // The new fence is stored before this trims the list, so fences_ needs room for
  // kMaxFramesInFlight + 1 entries.
  while (fenceCount_ > kMaxFramesInFlight) {
    GLsync oldest = static_cast<GLsync>(fences_[0]);
    // A zero timeout only asks whether the frame is done, so swapWaits_ counts just the swaps
    // where the GPU was really behind.
    const GLenum r = glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    if (r == GL_TIMEOUT_EXPIRED) {
      ++swapWaits_;
      // A second's wait per try: a lost GPU must not hang the game forever.
      for (int tries = 0; tries < 10; ++tries)
        if (glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) != GL_TIMEOUT_EXPIRED) break;
    }
    // Deleted even if all ten tries, about ten seconds, timed out; keeping it would make every
    // later swap wait on the same fence.
    glDeleteSync(oldest);
    // Moves the rest down one place so that fences_[0] stays the oldest.
    for (int i = 1; i < fenceCount_; ++i) fences_[size_t(i - 1)] = fences_[size_t(i)];
    fences_[size_t(--fenceCount_)] = nullptr;
  }
}

int Window::framesInFlight() const {
  int n = 0;
  for (int i = 0; i < fenceCount_; ++i) {
    // Starts as signalled, so a query that writes nothing counts as a finished frame.
    GLint status = GL_SIGNALED;
    glGetSynciv(static_cast<GLsync>(fences_[size_t(i)]), GL_SYNC_STATUS, 1, nullptr, &status);
    if (status != GL_SIGNALED) ++n;
  }
  return n;
}

void Window::ReleaseFences() {
  for (int i = 0; i < fenceCount_; ++i) glDeleteSync(static_cast<GLsync>(fences_[size_t(i)]));
  fences_.fill(nullptr);
  fenceCount_ = 0;
}

// --- SdlPlatform -----------------------------------------------------------

SdlPlatform::~SdlPlatform() {
  // Controllers are closed while their subsystem still runs, and the window, which shuts down
  // video, goes last.
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  if (controllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  window_.reset();
}

// Maps SDL's finger id to a small pointer id: the slot's index plus one, as 0 is the mouse. Two
// fingers get 1 and 2; when the first lifts, the next finger to land takes 1 again. Returns -1 for
// a finger that has no slot and may not, or cannot, get one.
int SdlPlatform::PointerIdFor(long long finger, bool create) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingerUsed_[i] && fingers_[i] == finger) return int(i) + 1;
  if (!create) return -1;
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (!fingerUsed_[i]) {
      fingerUsed_[i] = true;
      fingers_[i] = finger;
      return int(i) + 1;
    }
  return -1;  // more fingers than we track
}

void SdlPlatform::ReleasePointerId(long long finger) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingerUsed_[i] && fingers_[i] == finger) fingerUsed_[i] = false;
}

void SdlPlatform::PollEvents() {
  const glm::ivec2 winSize = window_->size();
  // exchange clears the flag, so one signal is handled once. Quit is called directly, which passes
  // by the handler RequestQuit would ask.
  if (g_terminated.exchange(false)) Application::Quit();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: Application::RequestQuit(); break;
      case SDL_APP_WILLENTERBACKGROUND: Application::Pause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: Application::Pause(false); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: Application::RequestQuit(); break;
          // Minimising may come along with a background event; Application::Pause ignores a state
          // it already has, so components hear of it once.
          case SDL_WINDOWEVENT_MINIMIZED: Application::Pause(true); break;
          case SDL_WINDOWEVENT_RESTORED: Application::Pause(false); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: window_->SyncSizes(); break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: ReadRefreshRate(); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::InjectPointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up,
                             Vec2(float(e.button.x), float(e.button.y)), 0);
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With "natural" scrolling the system reports the wheel reversed; negating it restores the
        // sign Input expects. preciseY keeps fractions of a notch, which Input adds up over the
        // frame.
        Input::InjectScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::InjectPointer(PointerEvent::Type::Move, Vec2(float(e.motion.x), float(e.motion.y)), 0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // Touch positions come normalised to the window.
        const Vec2 p(e.tfinger.x * float(winSize.x), e.tfinger.y * float(winSize.y));
        const long long finger = (long long)e.tfinger.fingerId;
        // Only a touch that lands may claim a slot. Motion and release of a finger that found none
        // give -1 and are dropped, so Input never sees an Up without its Down.
        const int id = PointerIdFor(finger, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        const auto type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                          : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                   : PointerEvent::Type::Move;
        Input::InjectPointer(type, p, id);
        // Freed only after the Up has been queued under this id; a finger landing later in the
        // same batch can then reuse it, and Input still sees the events in order.
        if (e.type == SDL_FINGERUP) ReleasePointerId(finger);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The system's auto-repeat is dropped, so a held key gives one press and one release.
        if (e.key.repeat) break;
        Key k;
        if (!MapKey(e.key.keysym.sym, k)) break;
        Input::InjectKey(k, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT: Input::InjectText(e.text.text); break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // A removal carries the joystick's instance id, whereas an added event carries a device
        // index, so the pad is found by asking each open one for its instance id. The loop must
        // stop after erase, which invalidates the iterator.
        for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            break;
          }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        Key k;
        if (MapButton(e.cbutton.button, k)) Input::InjectKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      default: break;
    }
  }
}

bool SdlPlatform::OpenURL(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Error("Cannot open address {}: {}", url, SDL_GetError());
    return false;
  }
  return true;
}

// Time since the previous call, so it should be called once per frame. The first call has nothing
// to measure from and reports 1/60 s. The clamp keeps a long stall, such as a suspended app, from
// reaching the game as one huge step.
double SdlPlatform::FrameSeconds() {
  const Uint64 now = SDL_GetPerformanceCounter();
  double dt = 1.0 / 60.0;
  if (lastCounter_ != 0) dt = double(now - lastCounter_) / double(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  return std::clamp(dt, 0.0, kMaxFrameSeconds);
}

void SdlPlatform::Present() {
  window_->Swap();
  if (pacing_) pacer_.EndFrame();
}

void SdlPlatform::ReadRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_->sdlWindow());
  // Any failure here becomes 0, which the pacer takes as unknown and replaces with its default
  // rate.
  const int reported = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  const double before = pacer_.refreshRate();
  pacer_.refreshRate(double(reported));
  // An unchanged rate keeps the running schedule. loggedRate_ lets the first call through even on
  // a 60 Hz display, where the rate equals the pacer's default.
  if (pacer_.refreshRate() == before && loggedRate_) return;
  loggedRate_ = true;
  // A period measured against the old rate means nothing now.
  pacer_.Restart();
  if (pacing_) Log::Info("Frames paced to {} Hz (the display reports {} Hz)", pacer_.refreshRate(), reported);
}

void SdlPlatform::textInput(bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); }

}  // namespace engine
