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

void SpritePaint::Fill(const Sdf& sdf, Vec4 color, float soft) {
  ForEach([&](Vec4& dst, Vec2 p) {
    const float cov = Clamp01(0.5f - sdf(p) / soft) * color.w;
    if (cov <= 0.0f) return;
    const Vec4 src(Vec3(color) * cov, cov);
    dst = src + dst * (1.0f - cov);
  });
}

void SpritePaint::Erase(const Sdf& sdf) {
  ForEach([&](Vec4& dst, Vec2 p) {
    const float cov = Clamp01(0.5f - sdf(p));
    dst *= (1.0f - cov);
  });
}

std::function<void(SpritePaint&)> WhiteShape(Sdf sdf) {
  return [sdf = std::move(sdf)](SpritePaint& p) { p.Fill(sdf, Vec4(1.0f)); };
}

}  // namespace engine
