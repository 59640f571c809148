// The developer's frame-time overlay (F1): a bar per recent frame, lines at
// 60 and 30 fps, and gauges of draw calls and triangles against the frame
// budget. Plain quads, no text.
#pragma once

#include <array>
#include <memory>

#include "engine/math/Math.h"

namespace engine {

class ShaderProgram;

class FrameTimeOverlay {
 public:
  static constexpr int kFrames = 120;
  static constexpr int kDrawCallBudget = 60;
  static constexpr int kTriangleBudget = 60000;

  FrameTimeOverlay();
  ~FrameTimeOverlay();

  void Record(double frameSeconds);
  /// Draws over whatever is in the back buffer; no-op without GL.
  void Draw(int drawCalls, int triangles);
  const std::array<float, kFrames>& history() const { return history_; }

 private:
  struct Vertex {
    Vec2 position;
    Vec4 color;
  };
  static constexpr int kMaxQuads = kFrames + 8;
  void Quad(int& n, Vec2 lo, Vec2 hi, const Vec4& c);

  std::array<float, kFrames> history_{};
  int next_ = 0;
  std::array<Vertex, size_t(kMaxQuads) * 6> vertices_{};
  std::unique_ptr<ShaderProgram> program_;
  int uScreen_ = -1;
  unsigned vao_ = 0, vbo_ = 0, generation_ = 0;
};

}  // namespace engine
