// Centripetal Catmull-Rom segments, the arc-length table and its queries.
#include "engine/spline/SplinePath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Points closer than this are one point: a zero chord has no knot spacing.
constexpr double kSamePoint = 1e-6;
// Below this |up x forward| the path counts as vertical (about 1 degree).
constexpr float kVertical = 0.02f;
// At or above it the path is sloped less than 60 degrees and world up
// decides which side is right.
constexpr float kLevel = 0.5f;
// Newton steps that refine the chord-based projection onto the curve.
constexpr int kProjectRefine = 4;

glm::dvec3 D(const Vec3& v) { return glm::dvec3(v); }

// Knot spacing of the centripetal form.
double Knot(const glm::dvec3& a, const glm::dvec3& b) { return std::sqrt(glm::length(b - a)); }

Vec3 ProjectOut(const Vec3& v, const Vec3& axis) { return v - axis * glm::dot(v, axis); }

}  // namespace

Quat SplineSample::rotation() const { return glm::normalize(glm::quat_cast(Mat3(right, up, forward))); }

SplinePath::SplinePath(const SplinePath& other) : Component(other), points_(other.points_), closed_(other.closed_) {}

void SplinePath::points(std::vector<Vec3> p) {
  points_ = std::move(p);
  MarkDirty();
}

Vec3 SplinePath::GetPoint(int index) const {
  if (index < 0 || index >= pointCount()) return Vec3(0.0f);
  return points_[size_t(index)];
}

void SplinePath::SetPoint(int index, const Vec3& p) {
  if (index < 0 || index >= pointCount()) {
    Log::Error("SplinePath {}: no point {} to set (it has {})", name(), index, pointCount());
    return;
  }
  points_[size_t(index)] = p;
  MarkDirty();
}

void SplinePath::AddPoint(const Vec3& p) {
  points_.push_back(p);
  MarkDirty();
}

void SplinePath::closed(bool c) {
  if (c == closed_) return;
  closed_ = c;
  MarkDirty();
}

Mat4 SplinePath::WorldMatrix() const {
  const Transform* t = transform();
  return t ? t->localToWorldMatrix() : Mat4(1.0f);
}

const SplinePath::Table& SplinePath::Ensure(const Mat4& m) const {
  // Lengths depend on rotation and scale only, so a path that merely moves
  // keeps its table.
  const Mat3 linear(m);
  if (!table_.valid || linear != table_.linear) Rebuild(linear);
  return table_;
}

void SplinePath::Rebuild(const Mat3& linear) const {
  Table& t = table_;
  t = Table{};
  t.valid = true;
  t.linear = linear;

  std::vector<glm::dvec3> q;
  t.pointIndex.resize(points_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    const glm::dvec3 p = D(points_[i]);
    if (q.empty() || glm::length(p - q.back()) > kSamePoint) q.push_back(p);
    t.pointIndex[i] = int(q.size()) - 1;
  }
  // A closed path given with its first point repeated at the end.
  if (closed_ && q.size() > 2 && glm::length(q.back() - q.front()) <= kSamePoint) {
    q.pop_back();
    for (int& k : t.pointIndex)
      if (k == int(q.size())) k = 0;
  }

  const int n = int(q.size());
  const int segs = n < 2 ? 0 : (closed_ ? n : n - 1);
  auto at = [&](int i) -> glm::dvec3 {
    if (closed_) return q[size_t(((i % n) + n) % n)];
    if (i < 0) return 2.0 * q[0] - q[1];
    if (i >= n) return 2.0 * q[size_t(n - 1)] - q[size_t(n - 2)];
    return q[size_t(i)];
  };
  t.segments.reserve(size_t(segs));
  for (int i = 0; i < segs; ++i) {
    const glm::dvec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const double t01 = Knot(p0, p1), t12 = Knot(p1, p2), t23 = Knot(p2, p3);
    // Hermite tangents of the non-uniform form, scaled to the segment's 0..1.
    const glm::dvec3 m1 = t12 * ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12) + (p2 - p1) / t12);
    const glm::dvec3 m2 = t12 * ((p2 - p1) / t12 - (p3 - p1) / (t12 + t23) + (p3 - p2) / t23);
    Segment s;
    s.a = 2.0 * (p1 - p2) + m1 + m2;
    s.b = -3.0 * (p1 - p2) - 2.0 * m1 - m2;
    s.c = m1;
    s.d = p1;
    t.segments.push_back(s);
  }

  const glm::dmat3 lin(linear);
  const int samples = segs * kSamplesPerSegment + 1;
  if (segs == 0) {
    t.cumulative.assign(1, 0.0);
    t.speed.assign(1, 0.0);
    t.speedEnd.assign(1, 0.0);
    t.position.assign(1, n > 0 ? Vec3(lin * q[0]) : Vec3(0.0f));
    t.right.assign(1, glm::normalize(Vec3(lin * glm::dvec3(1, 0, 0))));
    t.pointSample.assign(size_t(n), 0);
    return;
  }
  t.cumulative.assign(size_t(samples), 0.0);
  t.speed.assign(size_t(samples), 0.0);
  t.speedEnd.assign(size_t(samples), 0.0);
  t.position.resize(size_t(samples));
  t.right.assign(size_t(samples), Vec3(0.0f));
  std::vector<Vec3> fwd(size_t(samples), Forward());
  std::vector<Vec3> side(size_t(samples), Vec3(0.0f));  // up x forward, unnormalised
  auto velocity = [&](const Segment& s, double u) { return lin * ((3.0 * s.a * u + 2.0 * s.b) * u + s.c); };
  for (int j = 0; j < samples; ++j) {
    const int seg = std::min(j / kSamplesPerSegment, segs - 1);
    const double u = double(j - seg * kSamplesPerSegment) / kSamplesPerSegment;
    const Segment& s = t.segments[size_t(seg)];
    const glm::dvec3 dp = velocity(s, u);
    t.position[size_t(j)] = Vec3(lin * (((s.a * u + s.b) * u + s.c) * u + s.d));
    if (j > 0) {
      const Vec3 chord = t.position[size_t(j)] - t.position[size_t(j - 1)];
      t.cumulative[size_t(j)] = t.cumulative[size_t(j - 1)] + double(glm::length(chord));
    }
    t.speed[size_t(j)] = glm::length(dp);
    // Each segment runs its own 0..1, so the speed arriving at a join is the
    // segment's own, not the next one's.
    if (j + 1 < samples) t.speedEnd[size_t(j)] = glm::length(velocity(s, u + 1.0 / kSamplesPerSegment));
    if (t.speed[size_t(j)] > 1e-12)
      fwd[size_t(j)] = Vec3(dp / t.speed[size_t(j)]);
    else if (j > 0)
      fwd[size_t(j)] = fwd[size_t(j - 1)];
    side[size_t(j)] = glm::cross(Up(), fwd[size_t(j)]);
  }

  // Sideways: from world up where the path is clearly sloped less than
  // vertical; through steep stretches its side is carried along, so the
  // sign cannot flip where the path leans a little past vertical.
  auto carry = [&](int j, const Vec3& from) {
    const Vec3 f = fwd[size_t(j)];
    Vec3 r = side[size_t(j)];
    if (glm::length(r) >= kVertical) {
      r = glm::normalize(r);
      if (glm::dot(r, from) < 0.0f) r = -r;
    } else {
      r = ProjectOut(from, f);
      if (glm::length(r) < 1e-6f) r = ProjectOut(Right(), f);
      if (glm::length(r) < 1e-6f) r = ProjectOut(Forward(), f);
      r = glm::normalize(r);
    }
    t.right[size_t(j)] = r;
  };
  int anchor = -1;
  for (int j = 0; j < samples && anchor < 0; ++j)
    if (glm::length(side[size_t(j)]) >= kLevel) anchor = j;
  if (anchor < 0) {
    // Steep all along: the most level sample, else the object's own right.
    anchor = int(std::max_element(side.begin(), side.end(),
                                  [](const Vec3& a, const Vec3& b) { return glm::length(a) < glm::length(b); }) -
                 side.begin());
  }
  if (glm::length(side[size_t(anchor)]) >= kVertical)
    t.right[size_t(anchor)] = glm::normalize(side[size_t(anchor)]);
  else
    carry(anchor, Vec3(lin * glm::dvec3(1, 0, 0)));
  for (int j = anchor - 1; j >= 0; --j) carry(j, t.right[size_t(j + 1)]);
  for (int j = anchor + 1; j < samples; ++j) {
    if (glm::length(side[size_t(j)]) >= kLevel)
      t.right[size_t(j)] = glm::normalize(side[size_t(j)]);
    else
      carry(j, t.right[size_t(j - 1)]);
  }

  t.pointSample.resize(size_t(n));
  for (int k = 0; k < n; ++k) t.pointSample[size_t(k)] = k * kSamplesPerSegment;
}

double SplinePath::Normalize(double percent) const {
  if (closed_) {
    if (percent >= 0.0 && percent <= 1.0) return percent;
    return percent - std::floor(percent);
  }
  return std::clamp(percent, 0.0, 1.0);
}

void SplinePath::Locate(const Table& t, double distance, int& segment, double& u) const {
  const auto& cum = t.cumulative;
  const int last = int(cum.size()) - 1;
  distance = std::clamp(distance, 0.0, cum.back());
  int j = int(std::upper_bound(cum.begin(), cum.end(), distance) - cum.begin()) - 1;
  j = std::clamp(j, 0, last - 1);
  const double s0 = cum[size_t(j)];
  const double span = cum[size_t(j + 1)] - s0;
  double x = 0.0;
  if (span > 0) {
    // Distance inside the interval as a cubic in its parameter, matching the
    // table at both ends and the curve's speed there; solved by Newton from
    // the straight-line guess. The speed can change a lot within a segment
    // when its neighbours are unevenly spaced, so the linear guess alone
    // would drift by a noticeable fraction of a sample.
    const double h = 1.0 / kSamplesPerSegment;
    const double m0 = t.speed[size_t(j)] * h / span, m1 = t.speedEnd[size_t(j)] * h / span;
    const double want = (distance - s0) / span;
    x = want;
    for (int i = 0; i < 4; ++i) {
      const double x2 = x * x, x3 = x2 * x;
      const double f = (-2 * x3 + 3 * x2) + m0 * (x3 - 2 * x2 + x) + m1 * (x3 - x2) - want;
      const double df = (-6 * x2 + 6 * x) + m0 * (3 * x2 - 4 * x + 1) + m1 * (3 * x2 - 2 * x);
      if (df <= 1e-9) break;
      x = std::clamp(x - f / df, 0.0, 1.0);
    }
  }
  const double g = double(j) + x;
  segment = std::min(int(g / kSamplesPerSegment), int(t.segments.size()) - 1);
  u = (g - double(segment) * kSamplesPerSegment) / kSamplesPerSegment;
}

SplineSample SplinePath::Sample(const Table& t, const Mat4& m, double percent) const {
  SplineSample out;
  out.percent = Normalize(percent);
  const Vec3 origin(m[3]);
  if (t.segments.empty()) {
    out.position = origin + t.position[0];
    out.forward = glm::normalize(Vec3(t.linear * Forward()));
    out.right = glm::normalize(ProjectOut(t.right[0], out.forward));
    out.up = glm::cross(out.forward, out.right);
    return out;
  }
  const double total = t.cumulative.back();
  int seg = 0;
  double u = 0;
  Locate(t, out.percent * total, seg, u);
  const Segment& s = t.segments[size_t(seg)];
  const glm::dmat3 lin(t.linear);
  const glm::dvec3 p = lin * (((s.a * u + s.b) * u + s.c) * u + s.d);
  const glm::dvec3 dp = lin * ((3.0 * s.a * u + 2.0 * s.b) * u + s.c);
  out.position = origin + Vec3(p);
  const int j = std::min(seg * kSamplesPerSegment + int(u * kSamplesPerSegment), int(t.right.size()) - 1);
  if (glm::length(dp) > 1e-12) {
    out.forward = Vec3(glm::normalize(dp));
  } else {
    const int k = std::min(j + 1, int(t.position.size()) - 1);
    const Vec3 chord = t.position[size_t(k)] - t.position[size_t(std::max(k - 1, 0))];
    out.forward = glm::length(chord) > 0 ? glm::normalize(chord) : Forward();
  }
  Vec3 r = glm::cross(Up(), out.forward);
  if (glm::length(r) < kVertical)
    r = ProjectOut(t.right[size_t(j)], out.forward);
  else if (glm::dot(r, t.right[size_t(j)]) < 0.0f)
    r = -r;
  out.right = glm::normalize(r);
  out.up = glm::cross(out.forward, out.right);
  return out;
}

SplineSample SplinePath::Evaluate(double percent) const {
  const Mat4 m = WorldMatrix();
  return Sample(Ensure(m), m, percent);
}

Vec3 SplinePath::EvaluatePosition(double percent) const {
  const Mat4 m = WorldMatrix();
  const Table& t = Ensure(m);
  const Vec3 origin(m[3]);
  if (t.segments.empty()) return origin + t.position[0];
  int seg = 0;
  double u = 0;
  Locate(t, Normalize(percent) * t.cumulative.back(), seg, u);
  const Segment& s = t.segments[size_t(seg)];
  return origin + Vec3(glm::dmat3(t.linear) * (((s.a * u + s.b) * u + s.c) * u + s.d));
}

SplineSample SplinePath::EvaluateLocal(double percent) const {
  const Mat4 m = WorldMatrix();
  SplineSample s = Sample(Ensure(m), m, percent);
  const Mat4 inv = glm::inverse(m);
  const Mat3 invLinear(inv);
  s.position = Vec3(inv * Vec4(s.position, 1.0f));
  s.forward = glm::normalize(invLinear * s.forward);
  s.up = glm::normalize(invLinear * s.up);
  s.right = glm::normalize(invLinear * s.right);
  return s;
}

double SplinePath::Length() const { return Ensure(WorldMatrix()).cumulative.back(); }

double SplinePath::CalculateLength(double fromPercent, double toPercent) const {
  const double a = std::clamp(fromPercent, 0.0, 1.0);
  const double b = std::clamp(toPercent, 0.0, 1.0);
  return std::fabs(b - a) * Length();
}

double SplinePath::Project(const Vec3& worldPoint) const {
  const Mat4 m = WorldMatrix();
  const Table& t = Ensure(m);
  const double total = t.cumulative.back();
  if (t.segments.empty() || total <= 0) return 0.0;
  const Vec3 q = worldPoint - Vec3(m[3]);

  // Nearest chord of the table first...
  const int last = int(t.position.size()) - 1;
  int best = 0;
  float bestT = 0, bestD = INFINITY;
  for (int j = 0; j < last; ++j) {
    const Vec3 a = t.position[size_t(j)];
    const Vec3 ab = t.position[size_t(j + 1)] - a;
    const float len2 = glm::dot(ab, ab);
    const float k = len2 > 0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec3 d = a + ab * k - q;
    const float d2 = glm::dot(d, d);
    if (d2 < bestD) {
      bestD = d2;
      best = j;
      bestT = k;
    }
  }
  const auto& cum = t.cumulative;
  double dist = cum[size_t(best)] + double(bestT) * (cum[size_t(best + 1)] - cum[size_t(best)]);
  // ...then a few Newton steps on the curve itself, kept near that chord.
  const double lo = cum[size_t(std::max(best - 1, 0))];
  const double hi = cum[size_t(std::min(best + 2, last))];
  Mat4 noMove = m;
  noMove[3] = Vec4(0, 0, 0, 1);
  for (int i = 0; i < kProjectRefine; ++i) {
    const SplineSample s = Sample(t, noMove, dist / total);
    dist = std::clamp(dist + double(glm::dot(q - s.position, s.forward)), lo, hi);
  }
  return Normalize(dist / total);
}

double SplinePath::Travel(double fromPercent, float distance) const {
  const double len = Length();
  if (len <= 0) return Normalize(fromPercent);
  return Normalize(Normalize(fromPercent) + double(distance) / len);
}

double SplinePath::PointPercent(int index) const {
  if (index < 0 || index >= pointCount()) return 0.0;
  const Table& t = Ensure(WorldMatrix());
  const double total = t.cumulative.back();
  if (total <= 0) return 0.0;
  const int sample = t.pointSample[size_t(t.pointIndex[size_t(index)])];
  return t.cumulative[size_t(sample)] / total;
}

}  // namespace engine
