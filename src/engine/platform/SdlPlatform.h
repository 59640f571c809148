// The desktop (and phone) window: SDL2 with an OpenGL 3.3 core context
// through libepoxy, and SdlPlatform, the engine::Platform backed by it.
//
// Window::Open returns null with a reason when there is no display or no
// usable GL (the caller then stays headless). SDL_VIDEODRIVER=offscreen
// gives a context with no display at all (Mesa's software renderer).
// While a window is open Surface::available() is true and its drawable
// size is kept current; that is all the renderer learns of the window.
//
// Swap() keeps at most kMaxFramesInFlight frames queued in the driver: a
// swap that does not block (the offscreen driver, a display without vsync)
// would otherwise let the CPU run ahead of the GPU without limit, and every
// queued frame holds its streamed buffers alive.
//
// SdlPlatform::Present paces frames to the display's refresh rate (60 Hz
// when SDL cannot tell) with a FramePacer, so a swap that does not wait for
// vsync does not spin the CPU; where vsync holds the pacer sees full frames
// and does not wait again. Screenshot runs switch it off (paceFrames).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Application.h"
#include "engine/platform/FramePacer.h"

struct SDL_Window;
struct _SDL_GameController;

namespace engine {

class SdlPlatform;

struct WindowOptions {
  int width = 540;  // window pixels; portrait by default
  int height = 960;
  std::string title = "Korvanta";
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // for tools and tests that only read pixels back
  /// Present sleeps out each frame's refresh period; off for runs on the
  /// virtual clock that only read pixels back (screenshots).
  bool paceFrames = true;
};

class Window {
 public:
  /// Opens a window with a GL context made current; null (and `whyNot`
  /// filled in and logged) when that is impossible here.
  static std::unique_ptr<SdlPlatform> Open(const WindowOptions& options = {}, std::string* whyNot = nullptr);

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Window size in window pixels (pointer coordinates).
  glm::ivec2 size() const;
  /// Drawable size in pixels (larger than size() on high-DPI screens).
  glm::ivec2 drawableSize() const;
  void title(const std::string& t);
  bool vsync() const { return vsync_; }
  /// Updates Surface and Input with the current sizes.
  void SyncSizes();
  /// Presents the frame, then waits until the frame kMaxFramesInFlight
  /// swaps back has finished on the GPU.
  void Swap();
  SDL_Window* sdlWindow() const { return window_; }

  static constexpr int kMaxFramesInFlight = 2;
  /// Swapped frames the GPU has not finished yet (at most kMaxFramesInFlight
  /// once Swap returns).
  int framesInFlight() const;
  /// Swaps that had to wait for an older frame to finish.
  uint64_t swapWaits() const { return swapWaits_; }

 private:
  Window() = default;
  friend class SdlPlatform;
  void ReleaseFences();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  // Fences of the frames swapped but perhaps not finished, oldest first.
  std::array<void*, kMaxFramesInFlight + 1> fences_{};
  int fenceCount_ = 0;
  uint64_t swapWaits_ = 0;
};

class SdlPlatform final : public Platform {
 public:
  ~SdlPlatform() override;

  bool headless() const override { return false; }
  /// SDL events into Input (pointers, keys, text, gamepad) and into the
  /// app's quit and pause.
  void PollEvents() override;
  /// Through SDL_OpenURL (the system's handler; never a shell).
  bool OpenURL(const std::string& url) override;
  /// Measured real time since the previous call, at most kMaxFrameSeconds.
  double FrameSeconds() override;
  /// Swaps, then (if pacing) sleeps the rest of the display's refresh period.
  void Present() override;

  static constexpr double kMaxFrameSeconds = 0.1;

  Window& window() { return *window_; }
  /// Text input events (on a phone this shows the keyboard).
  void textInput(bool on);
  FramePacer& pacer() { return pacer_; }
  bool pacing() const { return pacing_; }
  void pacing(bool on) { pacing_ = on; }
  /// Reads the refresh rate of the window's display into the pacer.
  void ReadRefreshRate();

 private:
  friend class Window;
  SdlPlatform() = default;
  int PointerIdFor(long long finger, bool create);
  void ReleasePointerId(long long finger);

  std::unique_ptr<Window> window_;
  FramePacer pacer_;
  bool pacing_ = true;
  bool loggedRate_ = false;
  unsigned long long lastCounter_ = 0;
  std::vector<_SDL_GameController*> controllers_;
  bool controllerSubsystem_ = false;     // we started SDL's gamepad support
  std::array<long long, 10> fingers_{};  // SDL finger id per pointer id 1..10 (0: free)
  std::array<bool, 10> fingerUsed_{};
};

}  // namespace engine
