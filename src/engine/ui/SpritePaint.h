// Drawing procedural sprites: signed distance functions (in pixels, negative
// inside) and a small canvas that composites shapes with one pixel of
// anti-aliasing. Drawing coordinates have the origin at the bottom left of
// the sprite, y up. UiSprites draws the toolkit's shapes with these, and the
// game draws its own sprites into the same atlas with them (UiSprites::Add).
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

namespace sdf {
float Circle(Vec2 p, Vec2 c, float r);
/// A rounded box around `c` with half extents `half` and corner radius `radius`.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius);
float Segment(Vec2 p, Vec2 a, Vec2 b, float r);
/// A closed polygon through `v`, any winding.
float Polygon(Vec2 p, const std::vector<Vec2>& v);
float Ring(Vec2 p, Vec2 c, float r, float halfWidth);
/// A ring between two angles (degrees, counter-clockwise from +x) with round caps.
float Arc(Vec2 p, Vec2 c, float r, float halfWidth, float a0, float a1);
inline float Union(float a, float b) { return std::min(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
}  // namespace sdf

using Sdf = std::function<float(Vec2)>;

/// A small premultiplied RGBA canvas; shapes are composited "over" with
/// coverage from the distance.
struct SpritePaint {
  int w, h;
  std::vector<Vec4> px;
  Vec3 base;  // colour given to fully transparent pixels, so filtering does not fringe

  SpritePaint(int width, int height, Vec3 baseColor = Vec3(1.0f))
      : w(width), h(height), px(size_t(width) * size_t(height), Vec4(0.0f)), base(baseColor) {}

  template <class F>
  void ForEach(F&& f) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f(px[size_t(y) * size_t(w) + size_t(x)], Vec2(float(x) + 0.5f, float(h - y) - 0.5f));
  }
  /// `soft` widens the anti-aliased edge (pixels), for blurred shapes.
  void Fill(const Sdf& sdf, Vec4 color, float soft = 1.0f);
  void Erase(const Sdf& sdf);
};

/// A sprite as start-up needs it (name, size, slicing) plus how to draw its
/// pixels, which only a frame that renders needs.
struct SpriteDrawing {
  std::string name;
  int w = 0, h = 0;
  std::function<void(SpritePaint&)> draw;
  Vec4 border{0.0f};
  Rect inner;              // sub-rectangle used as the sprite (empty: all of it)
  Vec3 base = Vec3(1.0f);  // colour of fully transparent pixels
};

/// Draws one shape in opaque white (tinted later through the image colour).
std::function<void(SpritePaint&)> WhiteShape(Sdf sdf);

}  // namespace engine
