// What the platform that owns the GL context hands the renderer: whether a
// context is current and the size of the drawable in pixels. The platforms
// (the SDL window, the browser's canvas, a test's own context) write it;
// the renderer reads it through Graphics. It sits here, below both, so the
// platforms need no renderer header and the renderer no platform backend.
#pragma once

#include "engine/math/Math.h"

namespace engine {

class Surface {
 public:
  static bool available() { return available_; }
  /// Drawable size in pixels (may differ from the window size on high-DPI screens).
  static glm::ivec2 drawableSize() { return drawable_; }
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
