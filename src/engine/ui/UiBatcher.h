// UiBatcher: collects the UI's triangles for one frame, in draw order, and
// cuts them into as few draw calls as the textures allow (four texture slots
// per call). Graphics emit in their local units; the batcher maps them into
// canvas units, applies the group alpha and the clip rect, and drops
// geometry that is fully clipped or invisible. Pure CPU work: it runs the
// same with or without a GL context.
//
// What one graphic emits can be captured (UiGeometry) and appended again in
// a later frame without running the graphic's Populate: the texture slots
// are assigned afresh, since they depend on what was emitted before it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Texture;

struct UiVertex {
  Vec2 position;  // canvas units
  Vec2 uv;
  uint32_t color;  // RGBA8, R in the lowest byte
  float slot;      // texture slot of the draw call
  Vec4 clip;       // xMin, yMin, xMax, yMax in canvas units
};

struct UiDrawCall {
  static constexpr int kSlots = 4;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  std::array<Texture*, kSlots> textures{};
  int textureCount = 0;
};

/// 2D affine map: p' = x * p.x + y * p.y + t.
struct Affine2 {
  Vec2 x{1.0f, 0.0f}, y{0.0f, 1.0f}, t{0.0f};
  Vec2 operator*(Vec2 p) const { return x * p.x + y * p.y + t; }
  /// The xy part of a 4x4 transform (the UI is flat on the canvas plane).
  static Affine2 From(const Mat4& m) {
    return {Vec2(m[0][0], m[0][1]), Vec2(m[1][0], m[1][1]), Vec2(m[3][0], m[3][1])};
  }
  /// No rotation or shear: axis-aligned rectangles stay axis-aligned.
  bool axisAligned() const { return std::abs(x.y) < 1e-6f && std::abs(y.x) < 1e-6f; }
};

/// One graphic's emitted geometry, in canvas units, cut into runs of one texture.
struct UiGeometry {
  struct Run {
    Texture* texture;
    uint32_t firstVertex, vertexCount, firstIndex, indexCount;
  };
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;  // into `vertices`
  std::vector<Run> runs;
  int culled = 0;
  void Clear() {
    vertices.clear();
    indices.clear();
    runs.clear();
    culled = 0;
  }
};

/// What a graphic's geometry was built from; equal keys give equal geometry.
struct UiGeometryKey {
  Affine2 m;
  Rect rect, clip;
  float alpha = 1.0f, scale = 1.0f;
  uint64_t version = 0;  // the graphic's draw version
  uint64_t epoch = 0;    // shared state all graphics draw from (glyph atlas, invalidations)
  bool operator==(const UiGeometryKey& o) const {
    return version == o.version && epoch == o.epoch && alpha == o.alpha && scale == o.scale && m.x == o.m.x &&
           m.y == o.m.y && m.t == o.m.t && rect == o.rect && clip == o.clip;
  }
};

/// A graphic's kept geometry and the key it was captured under.
struct UiGraphicCache {
  UiGeometry geometry;
  UiGeometryKey key;
  bool valid = false;
};

class UiBatcher {
 public:
  void Clear();

  /// Everything emitted until EndCapture is also recorded into `into` (cleared first).
  void BeginCapture(UiGeometry& into);
  void EndCapture();
  /// Appends geometry captured earlier, as if it were emitted now.
  void Append(const UiGeometry& g);

  /// Set by the renderer before each graphic emits.
  void BeginGraphic(const Affine2& localToCanvas, float alpha, const Rect& clip, float canvasScale, const Rect& rect);
  const Affine2& matrix() const { return m_; }
  /// The emitting graphic's rect, local units.
  const Rect& rect() const { return rect_; }
  /// Drawable pixels per local unit along x (for picking glyph sizes).
  float pixelsPerUnit() const { return canvasScale_ * glm::length(m_.x); }
  float canvasScale() const { return canvasScale_; }

  /// An axis-aligned local rect; uv is u0, v0 (top left), u1, v1 (bottom right).
  void AddRect(const Rect& r, const Vec4& uv, const Vec4& color, Texture* tex);
  /// A quad of local corners (bottom left, bottom right, top right, top left).
  void AddQuad(const Vec2 pos[4], const Vec2 uv[4], const Vec4& color, Texture* tex);
  /// A quad already in canvas units (pixel-snapped text).
  void AddCanvasQuad(const Vec2 pos[4], const Vec2 uv[4], const Vec4& color, Texture* tex);
  /// Triangles of local points.
  void AddTriangles(const Vec2* pos, const Vec2* uv, int vertexCount, const uint16_t* indices, int indexCount,
                    const Vec4& color, Texture* tex);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UiDrawCall>& drawCalls() const { return calls_; }
  int culled() const { return culled_; }

  static uint32_t PackColor(const Vec4& c);

 private:
  bool Visible(const Vec2* canvasPos, int n) const;
  float SlotFor(Texture* tex);
  void Emit(const Vec2* canvasPos, const Vec2* uv, int n, const uint16_t* idx, int ni, const Vec4& color, Texture* tex);

  Affine2 m_;
  float alpha_ = 1.0f;
  Rect clip_;
  Rect rect_;
  Vec4 clipVec_{0.0f};
  float canvasScale_ = 1.0f;
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiDrawCall> calls_;
  int culled_ = 0;
  UiGeometry* capture_ = nullptr;
  uint32_t captureVertex_ = 0, captureIndex_ = 0;
  int captureCulled_ = 0;
};

}  // namespace engine
