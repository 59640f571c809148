// The renderer's part of each frame of the app, installed with
// Application::SetFrameHooks by a program that opened a window: a Renderer
// even in a scene with nothing to draw (someone has to clear the screen),
// and the developer's frame-time overlay, shown and hidden with F1 and drawn
// over the finished frame just before the platform shows it. The platform
// knows none of this; it only measures the frame and swaps.
#pragma once

#include "engine/platform/Application.h"
#include "engine/render/FrameTimeOverlay.h"

namespace engine {

class RenderFrameHooks final : public FrameHooks {
 public:
  /// Makes the Renderer and turns the overlay on or off with each F1 press.
  void BeginFrame() override;
  void FrameTimed(double realSeconds) override;
  /// Draws the overlay if shown, with the renderer's counts of this frame.
  void BeforePresent() override;

  bool overlayVisible() const { return overlayVisible_; }
  void overlayVisible(bool on) { overlayVisible_ = on; }
  const FrameTimeOverlay& overlay() const { return overlay_; }

 private:
  FrameTimeOverlay overlay_;
  bool overlayVisible_ = false;
};

}  // namespace engine
