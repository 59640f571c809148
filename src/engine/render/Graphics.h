// Whether a GL context is current, and the size of what we draw into.
// The window (or an offscreen context) sets it; everything that draws checks
// available() first, so headless runs draw nothing and fail nothing.
#pragma once

#include "engine/math/Math.h"

namespace engine {

class Graphics {
 public:
  static bool available() { return available_; }
  /// Drawable size in pixels (may differ from the window size on high-DPI screens).
  static glm::ivec2 drawableSize() { return drawable_; }
  /// The portrait canvas everything is laid out for.
  static constexpr int kCanvasWidth = 1080;
  static constexpr int kCanvasHeight = 1920;
  /// The letterboxed viewport (x, y, width, height in drawable pixels, y up)
  /// that keeps the canvas's 9:16 aspect inside the drawable.
  static glm::ivec4 viewport() {
    const float want = float(kCanvasWidth) / float(kCanvasHeight);
    const float have = drawable_.y > 0 ? float(drawable_.x) / float(drawable_.y) : want;
    if (have > want) {
      const int w = int(float(drawable_.y) * want + 0.5f);
      return {(drawable_.x - w) / 2, 0, w, drawable_.y};
    }
    const int h = int(float(drawable_.x) / want + 0.5f);
    return {0, (drawable_.y - h) / 2, drawable_.x, h};
  }

  /// Bumped each time a new context becomes available; GL names cached
  /// under an older generation belong to a context that is gone.
  static unsigned contextGeneration() { return generation_; }

  // Set by the window / context owner.
  static void SetAvailable(bool on) {
    if (on && !available_) ++generation_;
    available_ = on;
  }
  static void SetDrawableSize(glm::ivec2 s) { drawable_ = s; }

 private:
  static inline bool available_ = false;
  static inline glm::ivec2 drawable_{540, 960};
  static inline unsigned generation_ = 0;
};

}  // namespace engine
