#include "engine/ui/SpritePaint.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace sdf {

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

float Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
  const Vec2 q = glm::abs(p - c) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
  return glm::length(pa - ba * h) - r;
}

float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * Clamp01(glm::dot(w, e) / glm::dot(e, e));
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float Ring(Vec2 p, Vec2 c, float r, float halfWidth) { return std::abs(glm::length(p - c) - r) - halfWidth; }

float Arc(Vec2 p, Vec2 c, float r, float halfWidth, float a0, float a1) {
  const Vec2 d = p - c;
  float ang = std::atan2(d.y, d.x) * kRad2Deg;
  while (ang < a0) ang += 360.0f;
  if (ang <= a1) return Ring(p, c, r, halfWidth);
  const Vec2 e0 = c + r * Vec2(std::cos(a0 * kDeg2Rad), std::sin(a0 * kDeg2Rad));
  const Vec2 e1 = c + r * Vec2(std::cos(a1 * kDeg2Rad), std::sin(a1 * kDeg2Rad));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}

}  // namespace sdf

namespace {

// Visits the pixels of blocks the shape may reach. Distances are at most the
// true distance (exact for the primitives, a lower bound for their unions,
// subtractions and intersections), so a block whose centre lies more than
// its half diagonal plus `reach` outside the shape has no pixel within
// `reach` of it and is skipped: most of a sprite's box is empty.
template <class F>
void ForEachNear(SpritePaint& p, const Sdf& sdf, float reach, F&& f) {
  constexpr int kBlock = 8;
  for (int by = 0; by < p.h; by += kBlock)
    for (int bx = 0; bx < p.w; bx += kBlock) {
      const int ex = std::min(bx + kBlock, p.w), ey = std::min(by + kBlock, p.h);
      const Vec2 lo(float(bx), float(p.h - ey)), hi(float(ex), float(p.h - by));
      const float halfDiagonal = 0.5f * glm::length(hi - lo);
      if (sdf(0.5f * (lo + hi)) - halfDiagonal > reach + 1e-3f) continue;
      for (int y = by; y < ey; ++y)
        for (int x = bx; x < ex; ++x)
          f(p.px[size_t(y) * size_t(p.w) + size_t(x)], Vec2(float(x) + 0.5f, float(p.h - y) - 0.5f));
    }
}

}  // namespace

void SpritePaint::Fill(const Sdf& sdf, Vec4 color, float soft) {
  // Coverage is zero from half `soft` outside the edge on.
  ForEachNear(*this, sdf, 0.5f * soft, [&](Vec4& dst, Vec2 p) {
    const float cov = Clamp01(0.5f - sdf(p) / soft) * color.w;
    if (cov <= 0.0f) return;
    const Vec4 src(Vec3(color) * cov, cov);
    dst = src + dst * (1.0f - cov);
  });
}

void SpritePaint::Erase(const Sdf& sdf) {
  ForEachNear(*this, sdf, 0.5f, [&](Vec4& dst, Vec2 p) {
    const float cov = Clamp01(0.5f - sdf(p));
    dst *= (1.0f - cov);
  });
}

std::function<void(SpritePaint&)> WhiteShape(Sdf sdf) {
  return [sdf = std::move(sdf)](SpritePaint& p) { p.Fill(sdf, Vec4(1.0f)); };
}

}  // namespace engine
