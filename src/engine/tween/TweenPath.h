// A Catmull-Rom curve through waypoints with an arc-length table, so that a
// path tween can move at constant speed and pass exactly through every
// waypoint. Positions are in whatever space the waypoints are given in.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class TweenPath {
 public:
  /// Builds the curve through `lead` (if given) followed by `points`.
  /// Consecutive duplicates are dropped. `resolution` is the number of
  /// entries per segment (at least 1) in the table that maps distance to the
  /// curve's parameter; between entries the parameter is solved for, so the
  /// speed stays even at any resolution and more entries only cost memory.
  /// A closed path also runs from the last point back to the first. Reuses
  /// the storage of earlier builds.
  void Build(const Vec3* lead, const std::vector<Vec3>& points, bool closed, int resolution);

  /// Makes room for paths of up to `points` waypoints at `resolution`, so
  /// later builds of that size allocate nothing.
  void Reserve(size_t points, int resolution) {
    points_.reserve(points + 2);
    cumulative_.reserve((points + 1) * size_t(std::max(1, resolution)) + 1);
  }

  /// Length of the curve in units.
  float Length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
  /// The point `distance` units along the curve (clamped to the ends).
  Vec3 PointAtDistance(float distance) const;
  Vec3 PointAtPercent(float percent) const { return PointAtDistance(percent * Length()); }
  /// Unit direction of travel at `distance`; (0, 0, 1) on a path of no length.
  Vec3 TangentAtDistance(float distance) const;

  int waypointCount() const { return int(points_.size()); }
  const Vec3& Waypoint(int i) const { return points_[size_t(i)]; }
  /// Distance along the curve at which it passes waypoint i.
  float WaypointDistance(int i) const;
  bool closed() const { return closed_; }

 private:
  int SegmentCount() const;
  const Vec3& P(int i) const;
  Vec3 Evaluate(int segment, float t) const;
  Vec3 Derivative(int segment, float t) const;
  // Arc length of a segment between parameters a and b.
  float ArcLength(int segment, float a, float b) const;
  // Segment and parameter within it of the point `distance` along the curve.
  void Locate(float distance, int& segment, float& t) const;

  std::vector<Vec3> points_;
  std::vector<float> cumulative_;  // length up to each table entry, segments * resolution + 1 of them
  int resolution_ = 10;
  bool closed_ = false;
};

}  // namespace engine
