// Procedural meshes. Every triangle goes through TriangleFacing with the
// direction it should face, so the winding rule of Mesh.h holds by
// construction; the tests check the directions themselves.
#include "engine/render/MeshFactory.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Collects vertices and one index list per sub-mesh, then hands them over as a Mesh. Vertices must
// be added before the triangles that use them, because TriangleFacing reads their positions.
class Builder {
 public:
  explicit Builder(int subMeshes = 1) : indices_(size_t(std::max(1, subMeshes))) {}

  uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv = Vec2(0.0f)) {
    positions_.push_back(p);
    normals_.push_back(n);
    uvs_.push_back(uv);
    return uint32_t(positions_.size() - 1);
  }
  /// Adds a, b, c wound so that the triangle faces `outward`; drops
  /// triangles without area.
  void TriangleFacing(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward, int sub = 0) {
    const Vec3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    // The squared length of n is compared, so this drops triangles whose cross product is shorter
    // than 1e-7. They have no dependable direction to test against `outward`.
    if (glm::dot(n, n) < 1e-14f) return;
    // A negative dot product means the winding faces inward; swapping two corners turns it round.
    // `outward` needs only the right half-space, not unit length or the exact normal.
    if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
    auto& list = indices_[size_t(sub)];
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
  }
  /// a, b, c, d go round the quad (either way).
  void QuadFacing(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vec3& outward, int sub = 0) {
    // Cut along the diagonal a-c, with each half wound on its own. Corners given crosswise instead
    // of in order round the quad would make the halves overlap.
    TriangleFacing(a, b, c, outward, sub);
    TriangleFacing(a, c, d, outward, sub);
  }
  /// A flat quad with its own four vertices.
  void FlatQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal, int sub = 0,
                Vec2 uvA = {0, 0}, Vec2 uvB = {1, 0}, Vec2 uvC = {1, 1}, Vec2 uvD = {0, 1}) {
    // Own vertices let the quad keep its flat normal, so edges shared with neighbouring faces stay
    // sharp.
    const uint32_t i = Vertex(a, normal, uvA), j = Vertex(b, normal, uvB), k = Vertex(c, normal, uvC),
                   l = Vertex(d, normal, uvD);
    QuadFacing(i, j, k, l, normal, sub);
  }
  void FlatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal, int sub = 0) {
    const uint32_t i = Vertex(a, normal, {0, 0}), j = Vertex(b, normal, {1, 0}), k = Vertex(c, normal, {0, 1});
    TriangleFacing(i, j, k, normal, sub);
  }
  const Vec3& position(uint32_t i) const { return positions_[i]; }

  // Moves the vertex data out, so a builder is good for one mesh.
  std::shared_ptr<Mesh> Finish(std::string name) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->positions = std::move(positions_);
    mesh->normals = std::move(normals_);
    mesh->uvs = std::move(uvs_);
    // With several lists, each becomes a range in the joined index array: lists of 6 and 24
    // indices give {0, 6} and {6, 24}. An empty list still gets its range, so sub-mesh numbers
    // match the `sub` arguments. A single list leaves subMeshes empty, which already means the
    // whole mesh.
    if (indices_.size() > 1) {
      for (auto& list : indices_) {
        mesh->subMeshes.push_back({uint32_t(mesh->indices.size()), uint32_t(list.size())});
        mesh->indices.insert(mesh->indices.end(), list.begin(), list.end());
      }
    } else {
      mesh->indices = std::move(indices_[0]);
    }
    // Computes the bounds, which the moved vectors alone do not update.
    mesh->MarkChanged();
    return mesh;
  }

 private:
  std::vector<Vec3> positions_, normals_;
  std::vector<Vec2> uvs_;
  std::vector<std::vector<uint32_t>> indices_;
};

// Unit vector in the ground plane: angle 0 is +x and a quarter turn is +z.
Vec3 Ring(float angle) { return {std::cos(angle), 0.0f, std::sin(angle)}; }

void AddBox(Builder& b, const Vec3& lo, const Vec3& hi) {
  const Vec3 c = (lo + hi) * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      Vec3 n(0.0f);
      n[axis] = side ? 1.0f : -1.0f;
      // The two axes spanning the face, taken cyclically: for axis 1 (y), u is 2 (z) and v is 0
      // (x).
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vec3 corner[4];
      for (int k = 0; k < 4; ++k) {
        Vec3 p = c;
        p[axis] = side ? hi[axis] : lo[axis];
        // For k = 0..3 the (u, v) corners run lo-lo, hi-lo, hi-hi, lo-hi, which goes round the
        // face as QuadFacing needs.
        p[u] = (k == 1 || k == 2) ? hi[u] : lo[u];
        p[v] = (k >= 2) ? hi[v] : lo[v];
        corner[k] = p;
      }
      b.FlatQuad(corner[0], corner[1], corner[2], corner[3], n);
    }
  }
}

}  // namespace

std::shared_ptr<Mesh> MeshFactory::Box(const Vec3& size) {
  Builder b;
  AddBox(b, -size * 0.5f, size * 0.5f);
  return b.Finish("Box");
}

// Lays a grid over each of the six faces of a box, then pulls every grid point onto the surface at
// distance r from a smaller inner box. Flat areas, rounded edges and corners all come out of that
// one step.
std::shared_ptr<Mesh> MeshFactory::RoundedBox(const Vec3& size, float radius, int segments) {
  segments = std::max(1, segments);
  const Vec3 half = size * 0.5f;
  // Staying under half the shortest side keeps `inner` positive on each axis. For a shortest side
  // of 2 the radius stops at 0.998, leaving 0.002 of flat width.
  const float r = std::clamp(radius, 0.0f, 0.499f * std::min({size.x, size.y, size.z}));
  const Vec3 inner = half - Vec3(r);
  // With no radius, p - core below would be a zero vector that cannot be normalised.
  if (r <= 1e-5f) return Box(size);

  // Grid coordinates along one axis: the corner rounds take equal angle steps
  // (tan spacing on the flat face before projection).
  auto coords = [&](float in) {
    std::vector<float> c;
    // The last step is tan(45°) = 1, which lands on the box edge at in + r. With 2 segments the
    // offsets from the flat part are 0.414r and r, that is 22.5° and 45°. The neighbouring face
    // covers the other 45° of the round.
    for (int j = segments; j >= 1; --j) c.push_back(-(in + r * std::tan(float(j) / float(segments) * kPi * 0.25f)));
    c.push_back(-in);
    c.push_back(in);
    for (int j = 1; j <= segments; ++j) c.push_back(in + r * std::tan(float(j) / float(segments) * kPi * 0.25f));
    return c;
  };
  Builder b;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const std::vector<float> cu = coords(inner[u]), cv = coords(inner[v]);
    for (int side = 0; side < 2; ++side) {
      Vec3 faceNormal(0.0f);
      faceNormal[axis] = side ? 1.0f : -1.0f;
      std::vector<uint32_t> grid(cu.size() * cv.size());
      for (size_t i = 0; i < cu.size(); ++i) {
        for (size_t j = 0; j < cv.size(); ++j) {
          Vec3 p(0.0f);
          p[axis] = faceNormal[axis] * (inner[axis] + r);
          p[u] = cu[i];
          p[v] = cv[j];
          // The nearest point of the inner box. Over the flat middle only the face axis differs
          // from p, so n is the plain face normal; near an edge or corner n leans outward. Along
          // the face axis the difference is r, so it is never zero.
          const Vec3 core = glm::clamp(p, -inner, inner);
          const Vec3 n = glm::normalize(p - core);
          // Texture coordinates come from the flat grid, before the rounding, so they run from 0
          // to 1 across each face.
          const Vec2 uv((cu[i] + half[u]) / size[u], (cv[j] + half[v]) / size[v]);
          grid[i * cv.size() + j] = b.Vertex(core + n * r, n, uv);
        }
      }
      for (size_t i = 0; i + 1 < cu.size(); ++i)
        for (size_t j = 0; j + 1 < cv.size(); ++j)
          b.QuadFacing(grid[i * cv.size() + j], grid[(i + 1) * cv.size() + j], grid[(i + 1) * cv.size() + j + 1],
                       grid[i * cv.size() + j + 1], faceNormal);
    }
  }
  return b.Finish("RoundedBox");
}

std::shared_ptr<Mesh> MeshFactory::Cylinder(float radius, float height, int segments) {
  // Fewer than three sides would enclose no volume.
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  Builder b;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * kPi * float(i) / float(segments), a1 = 2.0f * kPi * float(i + 1) / float(segments);
    const float u0 = float(i) / float(segments), u1 = float(i + 1) / float(segments);
    // Each side has its own four vertices, but neighbours use the same radial normal at their
    // common edge, so the shading is still smooth. The last side ends at u = 1 and does not wrap
    // back to 0.
    const uint32_t p = b.Vertex(Ring(a0) * radius + Vec3(0, -h, 0), Ring(a0), {u0, 0});
    const uint32_t q = b.Vertex(Ring(a1) * radius + Vec3(0, -h, 0), Ring(a1), {u1, 0});
    const uint32_t s = b.Vertex(Ring(a1) * radius + Vec3(0, h, 0), Ring(a1), {u1, 1});
    const uint32_t t = b.Vertex(Ring(a0) * radius + Vec3(0, h, 0), Ring(a0), {u0, 1});
    // The angle halfway between the edges is the true direction of the flat side.
    b.QuadFacing(p, q, s, t, Ring((a0 + a1) * 0.5f));
  }
  for (int cap = 0; cap < 2; ++cap) {
    const Vec3 n(0.0f, cap ? 1.0f : -1.0f, 0.0f);
    // Caps get vertices of their own with a vertical normal, which keeps the rim a hard edge.
    const uint32_t centre = b.Vertex(n * h, n, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int i = 0; i <= segments; ++i) {
      const float a = 2.0f * kPi * float(i) / float(segments);
      // Maps the unit circle to a disc in the texture: angle 0 lands at (1, 0.5), a quarter turn
      // at (0.5, 1).
      ring.push_back(b.Vertex(Ring(a) * radius + n * h, n, Vec2(0.5f) + 0.5f * Vec2(std::cos(a), std::sin(a))));
    }
    for (int i = 0; i < segments; ++i) b.TriangleFacing(centre, ring[size_t(i)], ring[size_t(i) + 1], n);
  }
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MeshFactory::Cone(float radius, float height, int segments) {
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  Builder b;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * kPi * float(i) / float(segments), a1 = 2.0f * kPi * float(i + 1) / float(segments);
    const float am = (a0 + a1) * 0.5f;
    // Normal of the slanted side. The side runs inward by radius while it rises by height, so
    // (height, radius) is perpendicular to it: for radius 1 and height 2, (2, 1) · (-1, 2) = 0.
    auto slant = [&](float a) { return glm::normalize(Vec3(std::cos(a) * height, radius, std::sin(a) * height)); };
    const uint32_t p = b.Vertex(Ring(a0) * radius + Vec3(0, -h, 0), slant(a0), {float(i) / float(segments), 0});
    const uint32_t q = b.Vertex(Ring(a1) * radius + Vec3(0, -h, 0), slant(a1), {float(i + 1) / float(segments), 0});
    // The tip has no single normal, so each side gets its own tip vertex with the normal and u of
    // its middle.
    const uint32_t tip = b.Vertex(Vec3(0, h, 0), slant(am), {(float(i) + 0.5f) / float(segments), 1});
    b.TriangleFacing(p, q, tip, slant(am));
  }
  const Vec3 down(0.0f, -1.0f, 0.0f);
  const uint32_t centre = b.Vertex(Vec3(0, -h, 0), down, {0.5f, 0.5f});
  std::vector<uint32_t> ring;
  for (int i = 0; i <= segments; ++i) {
    const float a = 2.0f * kPi * float(i) / float(segments);
    // The base repeats the rim positions with a downward normal, keeping the edge to the slope
    // hard.
    ring.push_back(
        b.Vertex(Ring(a) * radius + Vec3(0, -h, 0), down, Vec2(0.5f) + 0.5f * Vec2(std::cos(a), std::sin(a))));
  }
  for (int i = 0; i < segments; ++i) b.TriangleFacing(centre, ring[size_t(i)], ring[size_t(i) + 1], down);
  return b.Finish("Cone");
}

namespace {
// Latitude rings from the top pole down; a capsule splits the sphere at its
// equator and pulls the halves apart by `stretch`.
std::shared_ptr<Mesh> RoundBody(const char* name, float radius, float stretch, int segments, int ringsPerHalf) {
  segments = std::max(3, segments);
  ringsPerHalf = std::max(1, ringsPerHalf);
  const float half = stretch * 0.5f;
  const float totalHeight = 2.0f * radius + stretch;
  Builder b;
  // Rows of latitudes; the equator appears twice for a capsule (once per half).
  struct Row {
    float lat;
    float yOffset;
  };
  std::vector<Row> rows;
  // From latitude 90° down to the equator, shifted up by half the stretch.
  for (int i = 0; i <= ringsPerHalf; ++i)
    rows.push_back({kPi * 0.5f - kPi * 0.5f * float(i) / float(ringsPerHalf), half});
  // A sphere skips the second equator row, which would coincide with the first. With ringsPerHalf
  // = 2 a sphere has 5 rows and a capsule 6; the band between the capsule's two equators is its
  // straight wall.
  const int startSecond = stretch > 0.0f ? 0 : 1;
  for (int i = startSecond; i <= ringsPerHalf; ++i)
    rows.push_back({-kPi * 0.5f * float(i) / float(ringsPerHalf), -half});

  std::vector<std::vector<uint32_t>> grid;
  for (const Row& row : rows) {
    std::vector<uint32_t> ring;
    const float y = std::sin(row.lat), rr = std::cos(row.lat);
    // One column more than segments: the last repeats the first position with u = 1, so the
    // texture does not run backwards across the seam.
    for (int j = 0; j <= segments; ++j) {
      const float a = 2.0f * kPi * float(j) / float(segments);
      const Vec3 n = Vec3(std::cos(a) * rr, y, std::sin(a) * rr);
      const Vec3 p = n * radius + Vec3(0, row.yOffset, 0);
      // v follows height, not latitude: 0 at the lowest point, 1 at the highest.
      ring.push_back(b.Vertex(p, n, {float(j) / float(segments), (p.y + totalHeight * 0.5f) / totalHeight}));
    }
    grid.push_back(std::move(ring));
  }
  for (size_t r = 0; r + 1 < grid.size(); ++r) {
    for (int j = 0; j < segments; ++j) {
      const uint32_t a = grid[r][size_t(j)], b2 = grid[r][size_t(j) + 1], c = grid[r + 1][size_t(j) + 1],
                     d = grid[r + 1][size_t(j)];
      const Vec3 mid = (b.position(a) + b.position(b2) + b.position(c) + b.position(d)) * 0.25f;
      Vec3 out = mid;
      // Measures height from the centre of the nearer cap; along the straight wall the direction
      // is level. With half = 1, a middle at y = 1.3 gives 0.3, and one at y = 0.4 gives 0.
      out.y = mid.y > half ? mid.y - half : (mid.y < -half ? mid.y + half : 0.0f);
      // At a pole one triangle of the quad has no area; TriangleFacing drops it.
      b.QuadFacing(a, b2, c, d, out);
    }
  }
  return b.Finish(name);
}
}  // namespace

std::shared_ptr<Mesh> MeshFactory::Sphere(float radius, int segments, int rings) {
  // `rings` counts the whole sphere and is halved with integer division, so 5 rings yield 4 bands.
  return RoundBody("Sphere", radius, 0.0f, segments, std::max(1, rings / 2));
}

std::shared_ptr<Mesh> MeshFactory::Capsule(float radius, float height, int segments, int rings) {
  // `height` includes both caps: radius 0.5 and height 2 leave a stretch of 1. A height below the
  // diameter gives a plain sphere, taller than asked. Unlike in Sphere, `rings` counts per half.
  return RoundBody("Capsule", radius, std::max(0.0f, height - 2.0f * radius), segments, rings);
}

// `radius` reaches to the centre of the tube, so the outer rim lies at radius + tube.
std::shared_ptr<Mesh> MeshFactory::Torus(float radius, float tube, int segments, int sides) {
  segments = std::max(3, segments);
  sides = std::max(3, sides);
  Builder b;
  std::vector<std::vector<uint32_t>> grid;
  // Both loops run one past the count, repeating the first ring and the first side so that uv
  // reaches 1 at each seam.
  for (int i = 0; i <= segments; ++i) {
    const float u = 2.0f * kPi * float(i) / float(segments);
    std::vector<uint32_t> ring;
    for (int j = 0; j <= sides; ++j) {
      const float v = 2.0f * kPi * float(j) / float(sides);
      const Vec3 n = Vec3(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
      const Vec3 p = Ring(u) * radius + n * tube;
      ring.push_back(b.Vertex(p, n, {float(i) / float(segments), float(j) / float(sides)}));
    }
    grid.push_back(std::move(ring));
  }
  for (int i = 0; i < segments; ++i) {
    for (int j = 0; j < sides; ++j) {
      // The half steps give the angles at the middle of the cell, whose tube normal serves as the
      // facing direction.
      const float u = 2.0f * kPi * (float(i) + 0.5f) / float(segments),
                  v = 2.0f * kPi * (float(j) + 0.5f) / float(sides);
      const Vec3 out = Vec3(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
      b.QuadFacing(grid[size_t(i)][size_t(j)], grid[size_t(i) + 1][size_t(j)], grid[size_t(i) + 1][size_t(j) + 1],
                   grid[size_t(i)][size_t(j) + 1], out);
    }
  }
  return b.Finish("Torus");
}

// The base lies at y = 0, not centred, and the slope climbs towards +z.
std::shared_ptr<Mesh> MeshFactory::Ramp(const Vec3& size) {
  const float x = size.x * 0.5f, h = size.y, z = size.z * 0.5f;
  Builder b;
  // Perpendicular to the slope direction (0, size.y, size.z): a height of 3 over a depth of 4
  // gives (0, 0.8, -0.6).
  const Vec3 slopeN = glm::normalize(Vec3(0.0f, size.z, -size.y));
  b.FlatQuad({-x, 0, -z}, {x, 0, -z}, {x, h, z}, {-x, h, z}, slopeN);      // slope
  b.FlatQuad({-x, 0, z}, {x, 0, z}, {x, h, z}, {-x, h, z}, {0, 0, 1});     // back
  b.FlatQuad({-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {0, -1, 0});  // bottom
  b.FlatTriangle({-x, 0, -z}, {-x, 0, z}, {-x, h, z}, {-1, 0, 0});         // left
  b.FlatTriangle({x, 0, -z}, {x, 0, z}, {x, h, z}, {1, 0, 0});             // right
  return b.Finish("Ramp");
}

// Builds each step as a column standing on y = 0, climbing towards +z, without the hidden walls
// between columns.
std::shared_ptr<Mesh> MeshFactory::Stairs(const Vec3& size, int steps) {
  steps = std::max(1, steps);
  const float x = size.x * 0.5f, z0 = -size.z * 0.5f;
  const float rise = size.y / float(steps), run = size.z / float(steps);
  Builder b;
  for (int i = 0; i < steps; ++i) {
    const float za = z0 + run * float(i), zb = za + run;
    // The riser spans only the part above the previous tread: with height 2 and 4 steps, step i =
    // 1 has below = 0.5 and top = 1.
    const float top = rise * float(i + 1), below = rise * float(i);
    b.FlatQuad({-x, top, za}, {x, top, za}, {x, top, zb}, {-x, top, zb}, {0, 1, 0});       // tread
    b.FlatQuad({-x, below, za}, {x, below, za}, {x, top, za}, {-x, top, za}, {0, 0, -1});  // riser
    b.FlatQuad({-x, 0, za}, {-x, 0, zb}, {-x, top, zb}, {-x, top, za}, {-1, 0, 0});        // left side
    b.FlatQuad({x, 0, za}, {x, 0, zb}, {x, top, zb}, {x, top, za}, {1, 0, 0});             // right side
    b.FlatQuad({-x, 0, za}, {x, 0, za}, {x, 0, zb}, {-x, 0, zb}, {0, -1, 0});              // underside
  }
  // The back wall closes the last column at full height.
  const float zEnd = -z0;
  b.FlatQuad({-x, 0, zEnd}, {x, 0, zEnd}, {x, size.y, zEnd}, {-x, size.y, zEnd}, {0, 0, 1});  // back
  return b.Finish("Stairs");
}

std::shared_ptr<Mesh> MeshFactory::Plane(const Vec2& size, int divisionsX, int divisionsZ) {
  divisionsX = std::max(1, divisionsX);
  divisionsZ = std::max(1, divisionsZ);
  Builder b;
  const Vec3 up(0, 1, 0);
  for (int j = 0; j <= divisionsZ; ++j)
    for (int i = 0; i <= divisionsX; ++i) {
      const float u = float(i) / float(divisionsX), v = float(j) / float(divisionsZ);
      // size.y is the extent along z. The returned index is ignored, because a fresh builder
      // numbers vertices from 0 in this loop's order.
      b.Vertex({(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, up, {u, v});
    }
  const uint32_t row = uint32_t(divisionsX + 1);
  for (int j = 0; j < divisionsZ; ++j)
    for (int i = 0; i < divisionsX; ++i) {
      // Vertex numbers go row by row. With 2 divisions in x a row holds 3 vertices, so cell i = 1,
      // j = 1 has the corners 4, 5, 8 and 7.
      const uint32_t a = uint32_t(j) * row + uint32_t(i);
      b.QuadFacing(a, a + 1, a + 1 + row, a + row, up);
    }
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> MeshFactory::Quad(const Vec2& size) {
  Builder b;
  const float x = size.x * 0.5f, y = size.y * 0.5f;
  // Faces -z, towards a viewer looking along +z, who sees u run to the right and v upwards.
  b.FlatQuad({-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}, {0, 0, -1}, 0, {0, 0}, {1, 0}, {1, 1}, {0, 1});
  return b.Finish("Quad");
}

// Sweeps a fixed cross-section along the samples. Sub-mesh 0 is the running surface; sub-mesh 1
// holds the sides, underside, rails and end caps. The samples need non-zero `right` and `up`
// vectors that are not parallel, since both and their cross product are normalised.
std::shared_ptr<Mesh> MeshFactory::RoadRibbon(const std::vector<RoadSample>& samples, const RoadRibbonSettings& s) {
  Builder b(2);
  // One sample spans no length, so the mesh comes back without vertices but still with its two
  // sub-meshes.
  if (samples.size() < 2) return b.Finish("Road");

  // Cross-section edges in (right, up) coordinates with outward normals.
  struct Edge {
    Vec2 a, b, normal;
    int sub;
    float u0, u1;
  };
  const float w = s.width * 0.5f, t = s.thickness;
  // A rail takes at most 45% of the half width, so the two never meet: with w = 2 and railWidth
  // 1.5, rw is 0.9 and the inner edge sits at 1.1. Without rails both values are 0, so the surface
  // spans the full width and the outer sides end level with it.
  const float rw = s.rails ? std::min(s.railWidth, w * 0.45f) : 0.0f, rh = s.rails ? s.railHeight : 0.0f;
  const float in = w - rw;  // inner edge of a rail
  std::vector<Edge> edges = {
      {{-in, 0}, {in, 0}, {0, 1}, 0, 0.0f, 1.0f},    // running surface
      {{w, -t}, {-w, -t}, {0, -1}, 1, 0.0f, 1.0f},   // underside
      {{w, rh}, {w, -t}, {1, 0}, 1, 0.0f, 1.0f},     // right outer side
      {{-w, -t}, {-w, rh}, {-1, 0}, 1, 0.0f, 1.0f},  // left outer side
  };
  if (s.rails) {
    edges.push_back({{in, 0}, {in, rh}, {-1, 0}, 1, 0.0f, 1.0f});   // right rail, inner face
    edges.push_back({{in, rh}, {w, rh}, {0, 1}, 1, 0.0f, 1.0f});    // right rail top
    edges.push_back({{-in, rh}, {-in, 0}, {1, 0}, 1, 0.0f, 1.0f});  // left rail, inner face
    edges.push_back({{-w, rh}, {-in, rh}, {0, 1}, 1, 0.0f, 1.0f});  // left rail top
  }

  struct Frame {
    Vec3 p, r, u, f;
    float v;
  };
  std::vector<Frame> frames;
  float along = 0.0f;
  for (size_t i = 0; i < samples.size(); ++i) {
    // Distance is summed in straight lines between samples, so the texture keeps its scale where
    // samples are unevenly spaced.
    if (i > 0) along += glm::length(samples[i].position - samples[i - 1].position);
    Vec3 r = glm::normalize(samples[i].right), u = glm::normalize(samples[i].up);
    // right × up gives the direction of travel, as x × y = z. v counts texture lengths: 10 units
    // along with uvLength 4 is 2.5. The floor of 1e-3 keeps a zero uvLength from dividing by zero.
    frames.push_back(
        {samples[i].position, r, u, glm::normalize(glm::cross(r, u)), along / std::max(1e-3f, s.uvLength)});
  }
  // Places a (right, up) cross-section point in the space of the samples.
  auto at = [](const Frame& f, Vec2 q) { return f.p + f.r * q.x + f.u * q.y; };

  // Each edge makes its own strip of vertices, so creases between edges stay sharp, while
  // consecutive frames share vertices and shade smoothly along the road.
  for (const Edge& e : edges) {
    uint32_t prevA = 0, prevB = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      const Frame& f = frames[i];
      const Vec3 n = glm::normalize(f.r * e.normal.x + f.u * e.normal.y);
      const uint32_t ia = b.Vertex(at(f, e.a), n, {e.u0, f.v}), ib = b.Vertex(at(f, e.b), n, {e.u1, f.v});
      // The facing direction is the newer frame's normal, so neighbouring samples must not turn so
      // sharply that the face between them points away from it.
      if (i > 0) b.QuadFacing(prevA, prevB, ib, ia, n, e.sub);
      prevA = ia;
      prevB = ib;
    }
  }
  // End caps, split into convex pieces whose corners are all corners of the
  // cross-section, so the caps meet the sides edge to edge.
  for (int end = 0; end < 2; ++end) {
    const Frame& f = end ? frames.back() : frames.front();
    // The start cap faces back along the road, the end cap forward.
    const Vec3 n = end ? f.f : -f.f;
    auto piece = [&](Vec2 a, Vec2 bq, Vec2 c, Vec2 d) { b.FlatQuad(at(f, a), at(f, bq), at(f, c), at(f, d), n, 1); };
    if (s.rails) {
      // The floor piece widens downwards from the inner rail edges to the outer bottom corners,
      // and each rail piece reaches down to the same corner. Cutting level at (w, 0) instead would
      // put a vertex in the middle of the outer side's edge, where cracks can show.
      piece({-in, 0.0f}, {in, 0.0f}, {w, -t}, {-w, -t});
      piece({in, 0.0f}, {in, rh}, {w, rh}, {w, -t});
      piece({-w, -t}, {-w, rh}, {-in, rh}, {-in, 0.0f});
    } else {
      piece({-w, 0.0f}, {w, 0.0f}, {w, -t}, {-w, -t});
    }
  }
  return b.Finish("Road");
}

}  // namespace engine
