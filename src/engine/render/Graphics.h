// Whether a GL context is current, and the size of what we draw into, as
// the platform that owns the context reports them (engine::Surface);
// everything that draws checks available() first, so headless runs draw
// nothing and fail nothing.
#pragma once

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/platform/Surface.h"

namespace engine {

class Graphics {
 public:
  static bool available() { return Surface::available(); }
  /// Drawable size in pixels (may differ from the window size on high-DPI screens).
  static glm::ivec2 drawableSize() { return Surface::drawableSize(); }
  /// The portrait canvas everything is laid out for.
  static constexpr int kCanvasWidth = 1080;
  static constexpr int kCanvasHeight = 1920;
  /// Where the frame is drawn (x, y, width, height in drawable pixels, y up):
  /// the whole drawable, whatever its shape. The canvas and the 3D view
  /// stretch their extent instead of leaving bars (see CanvasSizeFor and
  /// Camera::ProjectionMatrix).
  static glm::ivec4 viewport() {
    const glm::ivec2 d = drawableSize();
    return {0, 0, d.x, d.y};
  }
  /// The canvas extent (canvas units) that fills a drawable of this size at
  /// one uniform scale. Taller than 9:16: 1080 wide and taller than 1920
  /// (scale by width). Wider than 9:16: 1920 high and wider than 1080 (scale
  /// by height), since scaling by width would push the top and bottom edges
  /// out of the window. Exactly 9:16 gives the reference size.
  static glm::vec2 CanvasSizeFor(glm::ivec2 drawable) {
    const float w = float(kCanvasWidth), h = float(kCanvasHeight);
    if (drawable.x <= 0 || drawable.y <= 0) return {w, h};
    // Compare in integers so that an exact 9:16 drawable gives exactly the reference.
    if (int64_t(drawable.x) * kCanvasHeight <= int64_t(drawable.y) * kCanvasWidth)
      return {w, w * float(drawable.y) / float(drawable.x)};
    return {h * float(drawable.x) / float(drawable.y), h};
  }

  /// Bumped each time a new context becomes available; GL names cached
  /// under an older generation belong to a context that is gone.
  static unsigned contextGeneration() { return Surface::contextGeneration(); }

  // For the owner of a context of its own (tests, tools); the platforms
  // write Surface directly.
  static void SetAvailable(bool on) { Surface::SetAvailable(on); }
  static void SetDrawableSize(glm::ivec2 s) { Surface::SetDrawableSize(s); }
};

}  // namespace engine
