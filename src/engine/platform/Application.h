// The app around the game: quitting, pausing, opening addresses, the
// backend that provides them, and the one frame loop every program runs
// (the desktop game, the browser's per-frame callback, the simulator).
// Headless runs use HeadlessPlatform: no window, a virtual clock, and
// addresses recorded instead of opened.
//
// A frame: the platform's events, Input's frame, the hooks' BeginFrame, the
// frame's time (measured by the platform, or the virtual clock's fixed step),
// the engine's frame, the caller's work on the finished frame, the hooks'
// BeforePresent, then the platform shows it (and paces, if it does).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual bool headless() const = 0;
  /// Pumps OS events into Input and the app's pause/quit flags.
  virtual void PollEvents() = 0;
  /// Opens an http(s) or store address in the system's browser or store.
  virtual bool OpenURL(const std::string& url) = 0;
  /// Real seconds the next frame lasts (the virtual clock's fixed step headless).
  virtual double FrameSeconds() = 0;
  /// Shows the frame (swap buffers); nothing headless.
  virtual void Present() {}
  /// An input field started (true) or ended (false) editing: a platform
  /// whose typed text needs an editable element of its own (the browser's,
  /// which also brings up a phone's keyboard) opens or closes it here.
  virtual void TextEditing(bool /*on*/) {}
  /// The web address of `relative` on the site the app was loaded from (the
  /// browser's page); empty where there is no such site (the desktop).
  virtual std::string SiteAddress(const std::string& /*relative*/) const { return {}; }
  /// Whether the system believes it is online (the browser's own flag); true where it cannot tell.
  virtual bool online() const { return true; }
};

/// No window, no GPU, a virtual clock; opened addresses are recorded.
class HeadlessPlatform : public Platform {
 public:
  bool headless() const override { return true; }
  void PollEvents() override {}
  bool OpenURL(const std::string& url) override;
  double FrameSeconds() override;
  const std::vector<std::string>& openedUrls() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

/// Work of a layer above the platform at fixed points of each frame, so the
/// platform needs to know nothing of it: the renderer's hooks (a renderer
/// even for an empty scene, the frame-time overlay) are installed this way.
class FrameHooks {
 public:
  virtual ~FrameHooks() = default;
  /// After the platform's events became this frame's Input.
  virtual void BeginFrame() {}
  /// The platform's measured time of this frame; not called on the virtual clock.
  virtual void FrameTimed(double /*realSeconds*/) {}
  /// The frame is drawn; the platform shows it next.
  virtual void BeforePresent() {}
};

struct FrameOptions {
  /// Steps Time::kHeadlessFrame instead of the platform's measured time, so
  /// the same frame count always shows the same moment (screenshots).
  bool virtualClock = false;
  /// After the engine's frame, before it is shown (where a screenshot reads
  /// the frame back).
  std::function<void()> afterFrame;
};

struct RunOptions {
  /// Frames to run; 0 runs until Quit.
  int64_t frames = 0;
  bool virtualClock = false;
  /// As FrameOptions::afterFrame, told the frame's number (1 for the first).
  std::function<void(int64_t frame)> afterFrame;
};

class Application {
 public:
  /// The platform in use; a HeadlessPlatform until a backend is installed.
  static Platform& platform();
  static void SetPlatform(std::unique_ptr<Platform> p);

  /// Asks the loop to end after this frame; components get OnApplicationQuit.
  static void Quit();
  static bool quitRequested();
  /// The player asked to leave (the window's close button, the OS): the
  /// quit handler may take the request (returning true), e.g. to ask first;
  /// without one, or when it declines, the app quits.
  static void RequestQuit();
  /// Replaces the quit handler; an empty one restores plain quitting.
  static void SetQuitHandler(std::function<bool()> handler);
  /// The app went to the background (true) or came back (false).
  static void Pause(bool paused);
  static bool isPaused();
  /// Only http, https and store addresses are opened; others are refused and logged.
  static bool OpenURL(const std::string& url);
  /// Whether OpenURL would open the address (for checking addresses from outside data early).
  static bool CanOpenURL(const std::string& url);

  /// Tells the platform that text is being edited (see Platform::TextEditing).
  static void TextEditing(bool on);

  /// Installed by the layer above (the app); released before the platform.
  static void SetFrameHooks(std::unique_ptr<FrameHooks> hooks);
  static FrameHooks* frameHooks();

  /// Runs frames until Quit or `options.frames`; returns frames run.
  static int64_t Run(const RunOptions& options);
  /// Runs frames until Quit or `maxFrames` (0: no limit) on the platform's clock.
  static long Run(long maxFrames = 0);
  /// Runs exactly one frame (see the top of this file).
  static void Frame(const FrameOptions& options = {});
  static void Reset();
};

}  // namespace engine
