/*
 * Turns the shapes that graphics emit into one shared vertex array, one index array and a list of
 * draw calls. BeginGraphic sets the matrix, alpha and clip for the Add calls that follow; these
 * end in Emit, which culls, picks a texture slot and appends. Between BeginCapture and EndCapture
 * the same output is also cut out into a UiGeometry, which Append can replay later.
 */
#include "engine/ui/UiBatcher.h"

#include <algorithm>
#include <cmath>

namespace engine {

void UiBatcher::Clear() {
  vertices_.clear();
  indices_.clear();
  calls_.clear();
  culled_ = 0;
  capture_ = nullptr;
}

void UiBatcher::BeginCapture(UiGeometry& into) {
  into.Clear();
  capture_ = &into;
  captureVertex_ = uint32_t(vertices_.size());
  captureIndex_ = uint32_t(indices_.size());
  captureCulled_ = culled_;
}

// Copies the tail of the shared arrays written since BeginCapture. Indices there count from the
// start of the frame, so each is lowered by the capture's first vertex: with 100 vertices already
// present, index 102 is stored as 2.
void UiBatcher::EndCapture() {
  if (!capture_) return;
  UiGeometry& g = *capture_;
  g.vertices.assign(vertices_.begin() + captureVertex_, vertices_.end());
  g.indices.resize(indices_.size() - captureIndex_);
  for (size_t i = 0; i < g.indices.size(); ++i) g.indices[i] = indices_[captureIndex_ + i] - captureVertex_;
  g.culled = culled_ - captureCulled_;
  capture_ = nullptr;
}

void UiBatcher::Append(const UiGeometry& g) {
  culled_ += g.culled;
  for (const UiGeometry::Run& r : g.runs) {
    const float slot = SlotFor(r.texture);
    const uint32_t base = uint32_t(vertices_.size());
    for (uint32_t i = 0; i < r.vertexCount; ++i) {
      vertices_.push_back(g.vertices[r.firstVertex + i]);
      vertices_.back().slot = slot;
    }
    // The index loses its run's start, then gains the new base: index 6 in a run starting at
    // vertex 4 becomes 102 when base is 100.
    for (uint32_t i = 0; i < r.indexCount; ++i) indices_.push_back(g.indices[r.firstIndex + i] - r.firstVertex + base);
    calls_.back().indexCount += r.indexCount;
  }
}

void UiBatcher::BeginGraphic(const Affine2& m, float alpha, const Rect& clip, float canvasScale, const Rect& rect) {
  rect_ = rect;
  m_ = m;
  alpha_ = alpha;
  clip_ = clip;
  // Goes into each vertex, so graphics with different clip rects can share one draw call.
  clipVec_ = Vec4(clip.xMin(), clip.yMin(), clip.xMax(), clip.yMax());
  canvasScale_ = canvasScale;
}

uint32_t UiBatcher::PackColor(const Vec4& c) {
  auto b = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); };
  return b(c.x) | (b(c.y) << 8) | (b(c.z) << 16) | (b(c.w) << 24);
}

// Tests the bounding box, so a rotated shape may pass without really overlapping the clip rect. A
// shape that merely touches an edge is culled. Needs n of at least 1.
bool UiBatcher::Visible(const Vec2* p, int n) const {
  Vec2 mn = p[0], mx = p[0];
  for (int i = 1; i < n; ++i) {
    mn = glm::min(mn, p[i]);
    mx = glm::max(mx, p[i]);
  }
  return mx.x > clip_.xMin() && mn.x < clip_.xMax() && mx.y > clip_.yMin() && mn.y < clip_.yMax();
}

float UiBatcher::SlotFor(Texture* tex) {
  if (calls_.empty()) calls_.push_back({uint32_t(indices_.size()), 0, {}, 0});
  UiDrawCall* call = &calls_.back();
  for (int i = 0; i < call->textureCount; ++i)
    if (call->textures[size_t(i)] == tex) return float(i);
  // Only the last call is searched or extended. A fifth distinct texture opens a new call at the
  // current end of the indices, which keeps the draw order.
  if (call->textureCount == UiDrawCall::kSlots) {
    calls_.push_back({uint32_t(indices_.size()), 0, {}, 0});
    call = &calls_.back();
  }
  call->textures[size_t(call->textureCount)] = tex;
  return float(call->textureCount++);
}

void UiBatcher::Emit(const Vec2* p, const Vec2* uv, int n, const uint16_t* idx, int ni, const Vec4& color,
                     Texture* tex) {
  const float a = color.w * alpha_;
  if (a <= 0.0f || !Visible(p, n)) {
    ++culled_;
    return;
  }
  // Has to run before the index count is raised below, since it may open the call those indices
  // belong to.
  const float slot = SlotFor(tex);
  const uint32_t packed = PackColor(Vec4(color.x, color.y, color.z, a));
  const uint32_t base = uint32_t(vertices_.size());
  if (capture_) {
    // Runs are relative to the captured graphic's first vertex and index.
    const uint32_t v = base - captureVertex_, i = uint32_t(indices_.size()) - captureIndex_;
    auto& runs = capture_->runs;
    if (!runs.empty() && runs.back().texture == tex) {
      runs.back().vertexCount += uint32_t(n);
      runs.back().indexCount += uint32_t(ni);
    } else {
      runs.push_back({tex, v, uint32_t(n), i, uint32_t(ni)});
    }
  }
  for (int i = 0; i < n; ++i) vertices_.push_back({p[i], uv[i], packed, slot, clipVec_});
  for (int i = 0; i < ni; ++i) indices_.push_back(base + idx[i]);
  calls_.back().indexCount += uint32_t(ni);
}

void UiBatcher::AddRect(const Rect& r, const Vec4& uv, const Vec4& color, Texture* tex) {
  const Vec2 pos[4] = {{r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
  // Positions start at the bottom left while uv names the top left first, so the lower corners
  // take v1 (uv.w).
  const Vec2 tc[4] = {{uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}, {uv.x, uv.y}};
  AddQuad(pos, tc, color, tex);
}

void UiBatcher::AddQuad(const Vec2 pos[4], const Vec2 uv[4], const Vec4& color, Texture* tex) {
  Vec2 c[4];
  for (int i = 0; i < 4; ++i) c[i] = m_ * pos[i];
  AddCanvasQuad(c, uv, color, tex);
}

void UiBatcher::AddCanvasQuad(const Vec2 pos[4], const Vec2 uv[4], const Vec4& color, Texture* tex) {
  static constexpr uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  Emit(pos, uv, 4, kQuad, 6, color, tex);
}

void UiBatcher::AddTriangles(const Vec2* pos, const Vec2* uv, int n, const uint16_t* idx, int ni, const Vec4& color,
                             Texture* tex) {
  if (n <= 0 || ni <= 0) return;
  // Up to 64 points are mapped on the stack; only larger meshes need a heap buffer.
  Vec2 local[64];
  std::vector<Vec2> big;
  Vec2* c = local;
  if (n > 64) {
    big.resize(size_t(n));
    c = big.data();
  }
  for (int i = 0; i < n; ++i) c[i] = m_ * pos[i];
  Emit(c, uv, n, idx, ni, color, tex);
}

}  // namespace engine
