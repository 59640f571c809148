// Mesh: triangles kept on the CPU and uploaded to GL on first draw or after
// a change. Procedural meshes come from MeshFactory.
//
// Winding: seen from the side a triangle faces, cross(b - a, c - a) points
// out of the surface. In our left-handed world that makes front faces wind
// clockwise on screen, which is what the renderer culls by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

class Mesh {
 public:
  /// A range of `indices` drawn with one material (materials()[i] of a renderer).
  struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };

  explicit Mesh(std::string name = "Mesh");
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& name() const { return name_; }
  void name(std::string n) { name_ = std::move(n); }

  // Vertex data, in the mesh's local space. normals and uvs, when present,
  // have one entry per position; colors may be empty (white).
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Vec4> colors;
  std::vector<uint32_t> indices;
  /// Empty means one sub-mesh over all indices.
  std::vector<SubMesh> subMeshes;

  /// Call after editing the vectors: recomputes the bounds and uploads again
  /// before the next draw.
  void MarkChanged();
  /// Smooth normals from the triangles (area weighted).
  void RecalculateNormals();

  const Bounds& bounds() const { return bounds_; }
  int vertexCount() const { return int(positions.size()); }
  int triangleCount() const { return int(indices.size() / 3); }
  int subMeshCount() const { return subMeshes.empty() ? 1 : int(subMeshes.size()); }
  SubMesh subMesh(int i) const;

  /// Appends another mesh's triangles (all, or one of its sub-meshes)
  /// transformed by `m`; normals follow the inverse transpose and a mirroring
  /// transform flips the winding back. The triangles join the last sub-mesh.
  void Append(const Mesh& other, const Mat4& m, int otherSubMesh = -1);

  // GL side (no-ops without a context).
  /// The vertex array, uploading first if needed; 0 without a GL context.
  unsigned GlVertexArray();
  /// Forgets the GL buffers (the context is going away).
  void ReleaseGl();

  /// Interleaved vertex as uploaded to GL; also the renderer's streaming format.
  struct GpuVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    uint8_t color[4];
  };
  /// Sets up attribute pointers 0..3 for GpuVertex on the bound VAO and buffer.
  static void SetVertexLayout();

 private:
  std::string name_;
  Bounds bounds_;
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  unsigned glGeneration_ = 0;
  bool dirty_ = true;
};

}  // namespace engine
