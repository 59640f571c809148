// Procedural meshes for the game's low-poly look. Sizes are in metres.
// Unless a function says otherwise a mesh is centred on its origin, with +y
// up and +z forward. Flat faces get flat normals, round ones smooth normals.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

/// One cross-section of a road: the centre of its running surface and the
/// directions to its right and up there (a spline path's evaluation gives these).
struct RoadSample {
  Vec3 position{0.0f};
  Vec3 right{1.0f, 0.0f, 0.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
};

struct RoadRibbonSettings {
  float width = 4.0f;      // edge to edge, rails included
  float thickness = 0.4f;  // of the slab below the running surface
  bool rails = true;
  float railWidth = 0.2f;
  float railHeight = 0.35f;  // above the running surface
  float uvLength = 4.0f;     // metres along the road per texture repeat
};

class MeshFactory {
 public:
  static std::shared_ptr<Mesh> Box(const Vec3& size = Vec3(1.0f));
  /// A box whose edges and corners are rounded by `radius` (at most just under
  /// half the smallest side), with `segments` steps per quarter round.
  static std::shared_ptr<Mesh> RoundedBox(const Vec3& size, float radius, int segments = 2);
  /// Along y.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 12);
  /// Along y: base at -height/2, tip at +height/2.
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 12);
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 12, int rings = 8);
  /// Along y; `height` is end to end, caps included (at least 2 * radius).
  /// `rings` per half sphere.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int rings = 4);
  /// Ring in the xz plane around y: `radius` to the tube's centre line.
  static std::shared_ptr<Mesh> Torus(float radius = 0.5f, float tube = 0.15f, int segments = 16, int sides = 8);
  /// A wedge `size.x` wide standing on y = 0, rising along +z from the
  /// ground at z = -size.z/2 to `size.y` at z = +size.z/2.
  static std::shared_ptr<Mesh> Ramp(const Vec3& size = Vec3(1.0f));
  /// `steps` steps standing on y = 0, climbing along +z to `size.y`.
  static std::shared_ptr<Mesh> Stairs(const Vec3& size = Vec3(1.0f), int steps = 4);
  /// Ground or water grid in the xz plane facing +y; uvs span 0..1.
  static std::shared_ptr<Mesh> Plane(const Vec2& size = Vec2(10.0f), int divisionsX = 1, int divisionsZ = 1);
  /// Quad in the xy plane facing -z (towards a camera looking down +z).
  static std::shared_ptr<Mesh> Quad(const Vec2& size = Vec2(1.0f));
  /// A road slab swept through the samples, with optional side rails.
  /// Sub-mesh 0 is the running surface, sub-mesh 1 the sides, underside, end
  /// caps and rails, so a road can carry two materials. Fewer than two
  /// samples give an empty mesh.
  static std::shared_ptr<Mesh> RoadRibbon(const std::vector<RoadSample>& samples,
                                          const RoadRibbonSettings& settings = {});
};

}  // namespace engine
