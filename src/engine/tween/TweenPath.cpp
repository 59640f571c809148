// Uniform Catmull-Rom: each segment runs from P(i) to P(i+1) with tangents
// taken from the neighbours. Open paths extend their ends by reflection, so
// the curve leaves the first point heading for the second and arrives at the
// last point from the one before it. Arc lengths come from Gauss-Legendre
// quadrature; a distance is turned into a parameter by Newton steps from the
// table entry below it.
#include "engine/tween/TweenPath.h"

#include <algorithm>

namespace engine {

void TweenPath::Build(const Vec3* lead, const std::vector<Vec3>& points, bool closed, int resolution) {
  points_.clear();
  cumulative_.clear();
  resolution_ = std::max(1, resolution);
  auto add = [this](const Vec3& p) {
    if (points_.empty() || glm::any(glm::notEqual(points_.back(), p))) points_.push_back(p);
  };
  if (lead) add(*lead);
  for (const Vec3& p : points) add(p);
  // A closed path whose last point repeats the first would get a segment of no length.
  if (closed && points_.size() > 1 && points_.back() == points_.front()) points_.pop_back();
  closed_ = closed && points_.size() > 1;
  if (points_.empty()) return;

  const int segments = SegmentCount();
  cumulative_.reserve(size_t(segments * resolution_ + 1));
  cumulative_.push_back(0.0f);
  float total = 0.0f;
  const float h = 1.0f / float(resolution_);
  for (int s = 0; s < segments; ++s) {
    for (int k = 0; k < resolution_; ++k) {
      total += ArcLength(s, float(k) * h, k + 1 == resolution_ ? 1.0f : float(k + 1) * h);
      cumulative_.push_back(total);
    }
  }
}

float TweenPath::ArcLength(int s, float a, float b) const {
  // Five-point Gauss-Legendre on [a, b].
  static constexpr float kX[5] = {0.0f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
  static constexpr float kW[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};
  const float mid = 0.5f * (a + b), half = 0.5f * (b - a);
  float sum = 0.0f;
  for (int i = 0; i < 5; ++i) sum += kW[i] * glm::length(Derivative(s, mid + half * kX[i]));
  return sum * half;
}

int TweenPath::SegmentCount() const {
  const int n = int(points_.size());
  if (n < 2) return 0;
  return closed_ ? n : n - 1;
}

const Vec3& TweenPath::P(int i) const {
  const int n = int(points_.size());
  if (closed_) return points_[size_t(((i % n) + n) % n)];
  return points_[size_t(std::clamp(i, 0, n - 1))];
}

Vec3 TweenPath::Evaluate(int s, float t) const {
  const Vec3& p1 = P(s);
  const Vec3& p2 = P(s + 1);
  if (t <= 0.0f) return p1;
  if (t >= 1.0f) return p2;
  const int n = int(points_.size());
  const Vec3 p0 = (closed_ || s > 0) ? P(s - 1) : 2.0f * p1 - p2;
  const Vec3 p3 = (closed_ || s + 2 < n) ? P(s + 2) : 2.0f * p2 - p1;
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

Vec3 TweenPath::Derivative(int s, float t) const {
  const Vec3& p1 = P(s);
  const Vec3& p2 = P(s + 1);
  const int n = int(points_.size());
  const Vec3 p0 = (closed_ || s > 0) ? P(s - 1) : 2.0f * p1 - p2;
  const Vec3 p3 = (closed_ || s + 2 < n) ? P(s + 2) : 2.0f * p2 - p1;
  return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t +
                 3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t);
}

void TweenPath::Locate(float d, int& segment, float& t) const {
  const int samples = int(cumulative_.size()) - 1;
  if (samples <= 0) {
    segment = 0;
    t = 0.0f;
    return;
  }
  if (d >= cumulative_.back()) {
    segment = SegmentCount() - 1;
    t = 1.0f;
    return;
  }
  if (d < 0.0f) d = 0.0f;
  // The last sample whose distance is not beyond d.
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
  const int k = std::min(int(it - cumulative_.begin()) - 1, samples - 1);
  const float base = cumulative_[size_t(k)];
  const float span = cumulative_[size_t(k + 1)] - base;
  const float rest = d - base;
  segment = k / resolution_;
  const float h = 1.0f / float(resolution_);
  const float lo = float(k % resolution_) * h, hi = lo + h;
  if (span <= 0.0f || rest <= 0.0f) {
    t = lo;
    return;
  }
  // Solve ArcLength(lo, t) = rest; the proportional guess is close already.
  t = lo + h * std::min(1.0f, rest / span);
  for (int it = 0; it < 2; ++it) {
    const float speed = glm::length(Derivative(segment, t));
    if (speed < 1e-6f) break;
    t = std::clamp(t - (ArcLength(segment, lo, t) - rest) / speed, lo, hi);
  }
}

Vec3 TweenPath::PointAtDistance(float d) const {
  if (points_.empty()) return Vec3(0.0f);
  if (SegmentCount() == 0) return points_[0];
  int s;
  float t;
  Locate(d, s, t);
  return Evaluate(s, t);
}

Vec3 TweenPath::TangentAtDistance(float d) const {
  if (SegmentCount() == 0) return Vec3(0, 0, 1);
  int s;
  float t;
  Locate(d, s, t);
  Vec3 v = Derivative(s, t);
  if (glm::length(v) < 1e-6f) v = P(s + 1) - P(s);
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : Vec3(0, 0, 1);
}

float TweenPath::WaypointDistance(int i) const {
  if (cumulative_.empty() || i <= 0) return 0.0f;
  const size_t k = size_t(i) * size_t(resolution_);
  return k < cumulative_.size() ? cumulative_[k] : cumulative_.back();
}

}  // namespace engine
