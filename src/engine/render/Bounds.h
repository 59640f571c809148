// Axis-aligned bounding box, used for culling, sorting and tests.
#pragma once

#include <cfloat>

#include "engine/math/Math.h"

namespace engine {

struct Bounds {
  Vec3 min{FLT_MAX};
  Vec3 max{-FLT_MAX};

  /// Holds nothing yet (no point has been added).
  bool empty() const { return min.x > max.x; }
  Vec3 center() const { return empty() ? Vec3(0.0f) : (min + max) * 0.5f; }
  Vec3 size() const { return empty() ? Vec3(0.0f) : max - min; }
  Vec3 extents() const { return size() * 0.5f; }

  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Encapsulate(const Bounds& b) {
    if (b.empty()) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
  }
  bool Contains(const Vec3& p, float slack = 0.0f) const {
    return p.x >= min.x - slack && p.y >= min.y - slack && p.z >= min.z - slack && p.x <= max.x + slack &&
           p.y <= max.y + slack && p.z <= max.z + slack;
  }
  /// The box around this box after a transform (centre-extents form, exact for boxes).
  Bounds Transformed(const Mat4& m) const {
    if (empty()) return {};
    const Vec3 c = Vec3(m * Vec4(center(), 1.0f));
    const Vec3 e = extents();
    const Mat3 a(m);
    const Vec3 r = glm::abs(a[0]) * e.x + glm::abs(a[1]) * e.y + glm::abs(a[2]) * e.z;
    return {c - r, c + r};
  }
};

}  // namespace engine
