// Axis-aligned rectangles of the UI toolkit. Units are whatever space the
// caller works in: canvas units for canvas rects, local units for a
// RectTransform's own rect (which is placed relative to its pivot).
#pragma once

#include <algorithm>

#include "engine/math/Math.h"

namespace engine {

struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  Rect() = default;
  Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect MinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }

  /// Edges included, so a point on a shared border hits both neighbours.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool Overlaps(const Rect& o) const {
    return o.x <= x + width && o.x + o.width >= x && o.y <= y + height && o.y + o.height >= y;
  }
  /// The common part; zero size when they do not meet.
  Rect Intersect(const Rect& o) const {
    const Vec2 mn = glm::max(min(), o.min());
    const Vec2 mx = glm::max(mn, glm::min(max(), o.max()));
    return MinMax(mn, mx);
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
