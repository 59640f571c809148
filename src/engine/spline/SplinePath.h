// SplinePath: a smooth curve through control points, measured by arc length.
//
// The curve is a centripetal Catmull-Rom spline (knot spacing = square root
// of the chord length). Unlike the uniform form it neither overshoots nor
// loops when neighbouring points are unevenly spaced, which road pieces
// often are; points on a straight line give a straight, monotonic curve.
// Open paths get reflected end points, so the curve leaves the first and
// enters the last point along the first and last chords.
//
// Percent is a fraction of the length (0 = first point, 1 = last point, or
// back at the first for a closed path): equal percent steps are equal
// distances. Control points are in the object's local space; everything
// this class returns is in world space, through the object's transform.
//
// Orientation: forward is the tangent; up is world up with its component
// along forward removed, right = up x forward (left-handed, so right is +x
// for a path running along +z): roads stay level sideways, never banked.
// Where the path runs (nearly) vertical, world up says nothing about
// sideways, so the right vector is carried along from the sloped part next
// to it; through steep stretches (over 60 degrees) its side is kept
// continuous, so a climb that leans a little past vertical does not flip
// the racer round (its up then points slightly down).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

/// A point of the path with its frame, in world space.
struct SplineSample {
  Vec3 position{0.0f};
  Vec3 forward = Forward();
  Vec3 up = Up();
  Vec3 right = Right();
  /// Where on the path the sample lies, 0..1.
  double percent = 0.0;

  /// The rotation whose forward, up and right are the sample's.
  Quat rotation() const;
};

class SplinePath : public Component {
 public:
  SplinePath() = default;
  SplinePath(const SplinePath& other);

  // Control points, in the object's local space. Any change rebuilds the
  // length table on next use.
  const std::vector<Vec3>& points() const { return points_; }
  void points(std::vector<Vec3> p);
  int pointCount() const { return int(points_.size()); }
  /// The point at `index` (local space); the origin when out of range.
  Vec3 GetPoint(int index) const;
  /// Moves one point (local space); out of range is logged and ignored.
  void SetPoint(int index, const Vec3& p);
  void AddPoint(const Vec3& p);

  /// A closed path runs from the last point back to the first.
  bool closed() const { return closed_; }
  void closed(bool c);

  /// Position and frame at `percent` (clamped to 0..1; wrapped for a closed path).
  SplineSample Evaluate(double percent) const;
  /// Position only, a little cheaper than Evaluate.
  Vec3 EvaluatePosition(double percent) const;
  /// As Evaluate, with position and frame expressed in the object's local
  /// space (for meshes built as children of the path).
  SplineSample EvaluateLocal(double percent) const;

  /// World length of the whole path.
  double Length() const;
  /// World length between two percents (order does not matter; clamped to 0..1).
  double CalculateLength(double fromPercent = 0.0, double toPercent = 1.0) const;
  /// Percent of the point of the path nearest to `worldPoint`.
  double Project(const Vec3& worldPoint) const;
  /// Percent reached after going `distance` world units from `fromPercent`
  /// (negative goes back). Stops at the ends of an open path, wraps on a closed one.
  double Travel(double fromPercent, float distance) const;
  /// Percent at which the path passes control point `index` (0 when out of range).
  double PointPercent(int index) const;

  /// Curve samples per segment in the length table.
  static constexpr int kSamplesPerSegment = 32;

 private:
  struct Segment {
    // Local-space cubic: p(u) = ((a u + b) u + c) u + d, u in 0..1.
    glm::dvec3 a, b, c, d;
  };
  struct Table {
    bool valid = false;
    Mat3 linear{1.0f};  // rotation and scale the table was measured with
    std::vector<Segment> segments;
    std::vector<double> cumulative;  // world length at each sample
    std::vector<Vec3> position;      // each sample, world space less the translation
    std::vector<double> speed;       // world length per unit of segment parameter, leaving each sample
    std::vector<double> speedEnd;    // the same, arriving at the end of each sample's interval
    std::vector<Vec3> right;         // sideways at each sample, vertical parts carried over
    std::vector<int> pointSample;    // sample index of each distinct control point
    std::vector<int> pointIndex;     // control point -> distinct point it collapsed to
  };

  const Table& Ensure(const Mat4& m) const;
  void Rebuild(const Mat3& linear) const;
  Mat4 WorldMatrix() const;
  /// Wraps or clamps a percent into the path.
  double Normalize(double percent) const;
  /// Segment and curve parameter at a world distance along the path.
  void Locate(const Table& t, double distance, int& segment, double& u) const;
  SplineSample Sample(const Table& t, const Mat4& m, double percent) const;
  void MarkDirty() { table_.valid = false; }

  std::vector<Vec3> points_;
  bool closed_ = false;
  mutable Table table_;
};

}  // namespace engine
