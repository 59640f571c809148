// Canvas: the root of a UI tree, laid out for the 1080 x 1920 reference size
// and filling the whole window at one uniform scale: on a window taller than
// 9:16 the canvas stays 1080 wide and grows taller, on a wider one it stays
// 1920 high and grows wider (size()). Full-screen panels stretch with it and
// edge-anchored elements keep to their edges. Canvases draw in sorting
// order (then in the order they were enabled); a canvas nested inside
// another is drawn and hit-tested as a separate layer with its own order.
//
// Canvas space: canvas units, origin at the bottom left of the canvas, y up.
// Pointer positions (window pixels, y down) map into it through the same
// transform the renderer draws with.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class RectTransform;

class Canvas final : public Component {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;
  static Vec2 referenceSize() { return {kReferenceWidth, kReferenceHeight}; }
  /// The canvas extent now, in canvas units: the root rect of every root
  /// canvas. Follows the window's shape (see Graphics::CanvasSizeFor).
  static Vec2 size();

  Canvas() = default;
  Canvas(const Canvas&) = default;

  int sortingOrder() const { return sortingOrder_; }
  void sortingOrder(int order) { sortingOrder_ = order; }
  /// Not inside another canvas.
  bool isRootCanvas() const;
  /// The outermost canvas this one belongs to (itself when it is a root).
  Canvas* rootCanvas() const;
  RectTransform* rectTransform() const;

  /// The viewport in drawable pixels (x, y, w, h; y up): the whole drawable. It is
  /// Graphics::viewport() when a context is up; headless, the window size
  /// from Input stands in for the drawable.
  static glm::ivec4 viewport();
  static glm::ivec2 drawableSize();
  /// Drawable pixels per canvas unit.
  static float scaleFactor();
  /// Window pixels (origin top left, y down) -> canvas units.
  static Vec2 ScreenToCanvas(Vec2 windowPixels);
  static Vec2 CanvasToScreen(Vec2 canvasPoint);

  /// Enabled canvases in draw order (bottom first).
  static std::vector<Canvas*> ActiveCanvases();
  /// The same into `out` (cleared first): no allocation once `out` has grown
  /// to the number of canvases, so per-frame callers keep one vector.
  static void ActiveCanvases(std::vector<Canvas*>& out);
  static bool AnyActiveCanvas();
  /// Runs the layout pass of every canvas now; it otherwise runs before
  /// input handling and before drawing each frame.
  static void ForceUpdateCanvases();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  int sortingOrder_ = 0;
};

}  // namespace engine
