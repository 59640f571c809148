// The browser's platform: a WebGL 2 context on the page's canvas, touch,
// mouse and keyboard through emscripten's html5 events, a hidden tab pausing
// the app, and the size of the canvas kept current in both CSS pixels (the
// pointer's coordinates) and device pixels (the drawable). Typed text comes
// through a hidden input element of its own while a field is being edited,
// and a WebGL context the browser took away is made again when it is given
// back. The page lays the canvas out; the browser runs the frames (see
// korvanta-web.cpp).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/platform/Application.h"

namespace engine {

class WebPlatform final : public Platform {
 public:
  /// A WebGL 2 context on `canvas` (a CSS selector), made current; null
  /// with `whyNot` filled in when the browser has none.
  static std::unique_ptr<WebPlatform> Open(const std::string& canvas, std::string* whyNot = nullptr);
  ~WebPlatform() override;

  bool headless() const override { return false; }
  /// Events arrive from the browser between frames; this keeps the
  /// canvas's pixel size in step with its CSS size and the pixel ratio, and
  /// hands this frame its share of typed text and editing keys.
  void PollEvents() override;
  /// A new tab, without access back to this page.
  bool OpenURL(const std::string& url) override;
  /// Measured time since the previous frame, at most kMaxFrameSeconds.
  double FrameSeconds() override;
  // Present: nothing; the browser shows the frame when the callback returns.
  /// Focuses the page's text element (a phone shows its keyboard) or lets it go.
  void TextEditing(bool on) override;
  /// `relative` read against the page's own address.
  std::string SiteAddress(const std::string& relative) const override;
  /// navigator.onLine.
  bool online() const override;
  /// A new context on the canvas after the browser restored a lost one.
  void Restore();
  /// Contexts made again after a loss.
  int restores() const { return restores_; }

  static constexpr double kMaxFrameSeconds = 0.1;

  /// Touch identifiers as pointer ids 1..10 (0 is the mouse); -1 when full.
  int PointerIdFor(long touch, bool create);
  void ReleasePointerId(long touch);
  const std::string& canvas() const { return canvas_; }

 private:
  WebPlatform() = default;
  void SyncSizes();

  std::string canvas_;
  int context_ = 0;
  double last_ = 0;
  int restores_ = 0;
  std::array<long, 10> touches_{};
  std::array<bool, 10> touchUsed_{};
};

}  // namespace engine
