// Procedural meshes, checked on the CPU: bounds, unit normals, winding that
// agrees with the normals and faces outwards, and closed surfaces whose
// neighbouring triangles agree on their orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFactory.h"

using namespace engine;

namespace {

// Chooses the point that each triangle must face away from in the outward check: the centre of the
// mesh's bounds, or the middle of the torus tube. None skips the check, as for the stairs and the
// flat sheets.
enum class Outward { None, FromCenter, FromTorusTube };

struct Case {
  const char* name;
  std::shared_ptr<Mesh> mesh;
  Vec3 min, max;
  Outward outward;
  bool closed;  // every edge shared by exactly two triangles, in opposite directions
};

// Samples a level right turn at n evenly spaced angles, both ends included. n must be at least 2,
// because one sample would divide 0 by 0. Arc(17, 20, 90) steps by 5.625 degrees and ends at (20,
// 0, 20), heading along +x.
std::vector<RoadSample> Arc(int n, float radius, float degrees) {
  std::vector<RoadSample> s;
  for (int i = 0; i < n; ++i) {
    const float a = degrees * kDeg2Rad * float(i) / float(n - 1);
    // Curving right from +z: centre of the turn at (radius, 0, 0).
    const Vec3 p(radius - radius * std::cos(a), 0.0f, radius * std::sin(a));
    const Vec3 forward(std::sin(a), 0.0f, std::cos(a));
    // up x forward is (cos a, 0, -sin a), which points at the centre of the turn throughout: +x at
    // the start, -z after 90 degrees.
    s.push_back({p, glm::normalize(glm::cross(Vec3(0, 1, 0), forward)), Vec3(0, 1, 0)});
  }
  return s;
}

// Sizes are full extents, so a 2-wide box spans -1 to 1, while the ramp and stairs stand on y = 0.
// The round shapes use segment counts divisible by four, so vertices land on both the x and z axes
// and the bounds reach the full radius. Ten segments would reach only about 0.476 of a 0.5 radius
// on one of them.
std::vector<Case> Cases() {
  return {
      {"Box", MeshFactory::Box({2, 1, 3}), {-1, -0.5f, -1.5f}, {1, 0.5f, 1.5f}, Outward::FromCenter, true},
      {"RoundedBox",
       MeshFactory::RoundedBox({2, 1, 3}, 0.2f, 3),
       {-1, -0.5f, -1.5f},
       {1, 0.5f, 1.5f},
       Outward::FromCenter,
       true},
      {"Cylinder",
       MeshFactory::Cylinder(0.5f, 2.0f, 12),
       {-0.5f, -1, -0.5f},
       {0.5f, 1, 0.5f},
       Outward::FromCenter,
       true},
      {"Cone", MeshFactory::Cone(0.5f, 1.0f, 12), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, Outward::FromCenter, true},
      {"Sphere", MeshFactory::Sphere(1.0f, 12, 8), {-1, -1, -1}, {1, 1, 1}, Outward::FromCenter, true},
      {"Capsule",
       MeshFactory::Capsule(0.5f, 2.0f, 12, 4),
       {-0.5f, -1, -0.5f},
       {0.5f, 1, 0.5f},
       Outward::FromCenter,
       true},
      {"Torus",
       MeshFactory::Torus(1.0f, 0.25f, 16, 8),
       {-1.25f, -0.25f, -1.25f},
       {1.25f, 0.25f, 1.25f},
       Outward::FromTorusTube,
       true},
      {"Ramp", MeshFactory::Ramp({2, 1, 3}), {-1, 0, -1.5f}, {1, 1, 1.5f}, Outward::FromCenter, true},
      {"Stairs", MeshFactory::Stairs({2, 1, 2}, 4), {-1, 0, -1}, {1, 1, 1}, Outward::None, false},
      {"Plane", MeshFactory::Plane({10, 4}, 5, 2), {-5, 0, -2}, {5, 0, 2}, Outward::None, false},
      {"Quad", MeshFactory::Quad({2, 1}), {-1, -0.5f, 0}, {1, 0.5f, 0}, Outward::None, false},
  };
}

using EdgeKey = std::tuple<long, long, long, long, long, long>;
// Turns a position into whole steps of 0.0001, so 0.5 becomes 5000. Vertices duplicated for their
// own normals or uvs then compare equal, and edges can be matched by place instead of by index.
std::tuple<long, long, long> Weld(const Vec3& p) {
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// The array checks come first because the later loops index by what they establish. A failed
// ASSERT leaves only this helper; the calling test carries on.
void ExpectSaneMesh(const Mesh& m, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_GT(m.triangleCount(), 0);
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
  for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    const Vec3 cross = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // The cross product's length is twice the triangle's area. A collapsed triangle has no facing,
    // so the winding check below would mean nothing for it.
    ASSERT_GT(glm::length(cross), 1e-7f) << "triangle " << t / 3 << " has no area";
    // Summing the three corner normals gives an average facing that works for smooth and flat
    // shading alike. Only the sign matters, so nothing is normalised.
    EXPECT_GT(glm::dot(cross, m.normals[a] + m.normals[b] + m.normals[c]), 0.0f)
        << "triangle " << t / 3 << " winds against its normals";
  }
}

}  // namespace

TEST(MeshFactory, ShapesHaveBoundsUnitNormalsAndOutwardWinding) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Mesh& m = *c.mesh;
    ExpectSaneMesh(m, c.name);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m.bounds().min[k], c.min[k], 1e-4f) << "axis " << k;
      EXPECT_NEAR(m.bounds().max[k], c.max[k], 1e-4f) << "axis " << k;
    }
    for (size_t t = 0; t < m.indices.size() && c.outward != Outward::None; t += 3) {
      const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], d = m.positions[m.indices[t + 2]];
      const Vec3 centroid = (a + b + d) / 3.0f;
      Vec3 inside = m.bounds().center();
      // The torus's bounds centre lies in its hole, where the inner faces point, so they would
      // seem to face inwards. The centroid is flattened and pushed out to the ring radius of 1
      // used in Cases(): (0.8, 0.1, 0) is compared with (1, 0, 0).
      if (c.outward == Outward::FromTorusTube) {
        const Vec3 flat(centroid.x, 0.0f, centroid.z);
        inside = glm::normalize(flat) * 1.0f;
      }
      EXPECT_GT(glm::dot(glm::cross(b - a, d - a), centroid - inside), 0.0f)
          << "triangle " << t / 3 << " faces inwards";
    }
    if (!c.closed) continue;
    // Counts each triangle's edges with their direction, so a-b and b-a are separate keys. Two
    // neighbours wound the same way cross their shared edge in opposite directions.
    std::map<EdgeKey, int> directed;
    for (size_t t = 0; t < m.indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        auto [x0, y0, z0] = Weld(m.positions[m.indices[t + size_t(e)]]);
        auto [x1, y1, z1] = Weld(m.positions[m.indices[t + size_t((e + 1) % 3)]]);
        directed[{x0, y0, z0, x1, y1, z1}]++;
      }
    for (const auto& [k, count] : directed) {
      auto [x0, y0, z0, x1, y1, z1] = k;
      // A count of 2 means a flipped neighbour or a doubled triangle; a missing reverse edge means
      // a hole. Both checks together give exactly two triangles per edge.
      EXPECT_EQ(count, 1) << "edge used twice in one direction";
      EXPECT_EQ(directed.count({x1, y1, z1, x0, y0, z0}), 1u) << "open edge or flipped neighbour";
    }
  }
}

TEST(MeshFactory, StairsClimbInEvenSteps) {
  auto m = MeshFactory::Stairs({2, 1, 2}, 4);
  // Treads (faces pointing up) sit at each step's height.
  std::map<long, int> treadHeights;
  // Heights are kept in hundredths, so four steps over a height of 1 give 25, 50, 75 and 100. The
  // map merges vertices of the same tread and yields the heights in ascending order.
  for (size_t i = 0; i < m->positions.size(); ++i)
    if (m->normals[i].y > 0.99f) treadHeights[std::lround(m->positions[i].y * 100)]++;
  std::vector<long> heights;
  for (auto& [h, n] : treadHeights) heights.push_back(h);
  EXPECT_EQ(heights, (std::vector<long>{25, 50, 75, 100}));
}

TEST(MeshFactory, RoadRibbonFollowsItsSamples) {
  const auto samples = Arc(17, 20.0f, 90.0f);
  RoadRibbonSettings s;
  s.width = 4.0f;
  auto road = MeshFactory::RoadRibbon(samples, s);
  ExpectSaneMesh(*road, "Road");
  ASSERT_EQ(road->subMeshCount(), 2);

  // The running surface lies on the samples' plane, within half a width of
  // the centre line, facing the samples' up.
  const Mesh::SubMesh top = road->subMesh(0);
  // Without this, an empty first submesh would pass the loop below unchecked.
  ASSERT_GT(top.indexCount, 0u);
  for (uint32_t i = top.firstIndex; i < top.firstIndex + top.indexCount; ++i) {
    const uint32_t v = road->indices[i];
    EXPECT_NEAR(road->positions[v].y, 0.0f, 1e-4f);
    EXPECT_GT(road->normals[v].y, 0.999f);
    float nearest = 1e9f;
    // Distance is measured to the sample points, not to the line between them, so this also
    // expects vertices to sit at the samples' cross-sections. An outer edge vertex midway between
    // two samples would be over 2.2 away and fail the limit of 2.
    for (const RoadSample& rs : samples) nearest = std::min(nearest, glm::length(road->positions[v] - rs.position));
    EXPECT_LE(nearest, 2.0f + 1e-3f);
  }
  // Rails stand above the surface, the slab reaches below it, and the ribbon
  // is closed (caps included) so no gap shows from any side.
  EXPECT_NEAR(road->bounds().max.y, s.railHeight, 1e-4f);
  EXPECT_NEAR(road->bounds().min.y, -s.thickness, 1e-4f);
  // The edge check runs over the whole index list, not per submesh, since the running surface is
  // closed only together with the slab and rails. Failures are tallied into one number instead of
  // one message per edge.
  std::map<EdgeKey, int> directed;
  for (size_t t = 0; t < road->indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      auto [x0, y0, z0] = Weld(road->positions[road->indices[t + size_t(e)]]);
      auto [x1, y1, z1] = Weld(road->positions[road->indices[t + size_t((e + 1) % 3)]]);
      directed[{x0, y0, z0, x1, y1, z1}]++;
    }
  int open = 0;
  for (const auto& [k, count] : directed) {
    auto [x0, y0, z0, x1, y1, z1] = k;
    if (count != 1 || !directed.count({x1, y1, z1, x0, y0, z0})) open++;
  }
  EXPECT_EQ(open, 0);

  // Without rails the running surface becomes the highest point, at y = 0.
  s.rails = false;
  auto flat = MeshFactory::RoadRibbon(samples, s);
  EXPECT_NEAR(flat->bounds().max.y, 0.0f, 1e-4f);
  EXPECT_LT(flat->triangleCount(), road->triangleCount());
  // One sample has no length to span, and the result is an empty mesh, not a null one.
  EXPECT_EQ(MeshFactory::RoadRibbon({samples[0]})->triangleCount(), 0);
}

TEST(MeshFactory, AppendTransformsAndKeepsMirroredWindingOutward) {
  auto box = MeshFactory::Box(Vec3(1.0f));
  Mesh merged;
  // The unit box moved by 5 spans 4.5 to 5.5 in x and the mirrored one -0.5 to 0.5, which gives
  // the merged limits. A mirror reverses winding, so Append has to swap the index order for it or
  // its faces would point inwards.
  merged.Append(*box, glm::translate(Mat4(1.0f), Vec3(5, 0, 0)));
  merged.Append(*box, glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)));  // a mirror
  EXPECT_EQ(merged.triangleCount(), 2 * box->triangleCount());
  EXPECT_NEAR(merged.bounds().max.x, 5.5f, 1e-5f);
  EXPECT_NEAR(merged.bounds().min.x, -0.5f, 1e-5f);
  ExpectSaneMesh(merged, "merged");
  for (size_t t = 0; t < merged.indices.size(); t += 3) {
    const Vec3 a = merged.positions[merged.indices[t]], b = merged.positions[merged.indices[t + 1]],
               c = merged.positions[merged.indices[t + 2]];
    // Append keeps the order of the calls, so the first box's worth of triangles belongs to the
    // moved copy and the rest to the mirror at the origin.
    const Vec3 centre = t / 3 < size_t(box->triangleCount()) ? Vec3(5, 0, 0) : Vec3(0.0f);
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre), 0.0f);
  }
}
