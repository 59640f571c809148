// The app around the game: quitting, pausing, opening addresses, and the
// backend that provides them. Headless runs use HeadlessPlatform: no window,
// a virtual clock, and addresses recorded instead of opened.
#pragma once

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

  /// Runs frames until Quit or `maxFrames` (0: no limit); returns frames run.
  static long Run(long maxFrames = 0);
  /// Runs exactly one frame: events, the engine's frame, present.
  static void Frame();
  static void Reset();
};

}  // namespace engine
