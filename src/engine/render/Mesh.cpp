/*
 * Holds triangles in CPU vectors together with their GL copy, linked by a dirty flag. MarkChanged
 * and RecalculateNormals set the flag, and the next GlVertexArray call uploads. GL names count
 * only within the context generation that made them; after that they are forgotten, not deleted.
 */
#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "engine/render/Graphics.h"

namespace engine {

namespace {
// Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return uint8_t(Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Mesh::Mesh(std::string name) : name_(std::move(name)) {}

Mesh::~Mesh() {
  // In a newer context the same numbers may name other objects, so only names of the current
  // generation are deleted.
  if (vao_ && Graphics::available() && glGeneration_ == Graphics::contextGeneration()) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
  }
}

void Mesh::MarkChanged() {
  // Starting from fresh bounds lets the box shrink as well as grow.
  bounds_ = {};
  for (const Vec3& p : positions) bounds_.Encapsulate(p);
  dirty_ = true;
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0.0f));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // The cross product is left unnormalised: its length is twice the triangle's area, which gives
    // the area weighting.
    const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    // Vertices without a triangle, or whose normals cancel out, point up instead of dividing by
    // zero.
    n = len > 1e-12f ? n / len : Vec3(0.0f, 1.0f, 0.0f);
  }
  dirty_ = true;
}

Mesh::SubMesh Mesh::subMesh(int i) const {
  // Without a list, any i yields the whole index range; with one, an i out of range yields an
  // empty range.
  if (subMeshes.empty()) return {0, uint32_t(indices.size())};
  if (i < 0 || i >= int(subMeshes.size())) return {};
  return subMeshes[size_t(i)];
}

void Mesh::Append(const Mesh& other, const Mat4& m, int otherSubMesh) {
  const uint32_t base = uint32_t(positions.size());
  const Mat3 normalMat = glm::transpose(glm::inverse(Mat3(m)));
  const bool mirrored = glm::determinant(Mat3(m)) < 0.0f;

  // Pads the arrays to one entry per existing vertex, so the entries appended below line up with
  // their positions.
  normals.resize(base, Vec3(0.0f, 1.0f, 0.0f));
  uvs.resize(base, Vec2(0.0f));
  for (size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(Vec3(m * Vec4(other.positions[i], 1.0f)));
    const Vec3 n = i < other.normals.size() ? normalMat * other.normals[i] : Vec3(0.0f, 1.0f, 0.0f);
    const float len = glm::length(n);
    normals.push_back(len > 1e-12f ? n / len : Vec3(0.0f, 1.0f, 0.0f));
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0.0f));
  }
  // Colours stay optional: the array exists once any part has one.
  if (!other.colors.empty() || !colors.empty()) {
    // Vertices from before the first coloured part become white.
    colors.resize(base, Vec4(1.0f));
    for (size_t i = 0; i < other.positions.size(); ++i)
      colors.push_back(i < other.colors.size() ? other.colors[i] : Vec4(1.0f));
  }

  const SubMesh range = otherSubMesh < 0 ? SubMesh{0, uint32_t(other.indices.size())} : other.subMesh(otherSubMesh);
  const uint32_t end = std::min(range.firstIndex + range.indexCount, uint32_t(other.indices.size()));
  // Leftover indices that do not make a full triangle are dropped.
  for (uint32_t i = range.firstIndex; i + 3 <= end; i += 3) {
    const uint32_t a = other.indices[i] + base, b = other.indices[i + 1] + base, c = other.indices[i + 2] + base;
    indices.push_back(a);
    indices.push_back(mirrored ? c : b);
    indices.push_back(mirrored ? b : c);
  }
  // The last range is stretched to the end of the index list, taking in the new triangles.
  if (!subMeshes.empty()) subMeshes.back().indexCount = uint32_t(indices.size()) - subMeshes.back().firstIndex;
  MarkChanged();
}

void Mesh::SetVertexLayout() {
  const GLsizei stride = sizeof(GpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(3);
  // GL_TRUE maps the bytes 0..255 back to 0..1 in the shader.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
}

unsigned Mesh::GlVertexArray() {
  if (!Graphics::available()) return 0;
  // These names died with their context, so they are zeroed and new ones are made below.
  if (vao_ && glGeneration_ != Graphics::contextGeneration()) vao_ = vbo_ = ebo_ = 0;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glGeneration_ = Graphics::contextGeneration();
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    SetVertexLayout();
    // New buffers hold no data, so an upload is due even if the vectors did not change.
    dirty_ = true;
  } else {
    glBindVertexArray(vao_);
  }
  if (dirty_) {
    // Builds full vertices even when an attribute array is short: up for the normal, zero uv,
    // white colour.
    std::vector<GpuVertex> v(positions.size());
    for (size_t i = 0; i < v.size(); ++i) {
      v[i].position = positions[i];
      v[i].normal = i < normals.size() ? normals[i] : Vec3(0.0f, 1.0f, 0.0f);
      v[i].uv = i < uvs.size() ? uvs[i] : Vec2(0.0f);
      const Vec4 c = i < colors.size() ? colors[i] : Vec4(1.0f);
      for (int k = 0; k < 4; ++k) v[i].color[k] = ToByte(c[k]);
    }
    // Unlike the element buffer, this binding is not stored in the VAO and may have changed since
    // the last call.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(GpuVertex)), v.data(), GL_STATIC_DRAW);
    // The element buffer binding is part of the VAO, which is bound here.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    dirty_ = false;
  }
  return vao_;
}

void Mesh::ReleaseGl() {
  // No glDelete calls here; the vectors stay, so GlVertexArray can rebuild everything later.
  vao_ = vbo_ = ebo_ = 0;
  dirty_ = true;
}

}  // namespace engine
