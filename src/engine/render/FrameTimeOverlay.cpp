/*
 * Draws a graph of the last 120 frame times, plus two budget gauges, as coloured quads over what
 * is already in the back buffer. Record only fills a ring buffer and touches no GL, so it needs no
 * context. Draw rebuilds the vertex list on the CPU through Quad, uploads it and issues one draw
 * call. The GL objects are made in the first Draw that has a context and made again when the
 * context generation changes.
 */
#include "engine/render/FrameTimeOverlay.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {
// Positions come in pixels from the bottom left corner and are mapped to -1..1: on a target 540
// pixels wide, x = 270 lands at 0.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
constexpr float kPixelsPerMs = 4.0f;
}  // namespace

FrameTimeOverlay::FrameTimeOverlay() = default;

FrameTimeOverlay::~FrameTimeOverlay() {
  // Names from an older context are left alone, since the new context may have given the same
  // numbers to other objects.
  if (vao_ && Graphics::available() && generation_ == Graphics::contextGeneration()) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
  }
}

void FrameTimeOverlay::Record(double frameSeconds) {
  history_[size_t(next_)] = float(frameSeconds);
  // After this step next_ is the oldest sample, where Draw starts reading and the next Record
  // overwrites.
  next_ = (next_ + 1) % kFrames;
}

void FrameTimeOverlay::Quad(int& n, Vec2 lo, Vec2 hi, const Vec4& c) {
  // A quad that does not fit whole is dropped. Draw needs 1 + 120 + 2 + 2 = 125 of the 128
  // reserved, so more than three new ones need a larger kMaxQuads.
  if (n + 6 > int(vertices_.size())) return;
  const Vec2 corners[6] = {lo, {hi.x, lo.y}, hi, lo, hi, {lo.x, hi.y}};
  for (const Vec2& p : corners) vertices_[size_t(n++)] = {p, c};
}

void FrameTimeOverlay::Draw(int drawCalls, int triangles) {
  if (!Graphics::available()) return;
  if (vao_ && generation_ != Graphics::contextGeneration()) {
    vao_ = vbo_ = 0;
    program_.reset();
  }
  if (!program_) {
    auto r = ShaderProgram::Build("overlay", kVertex, kFragment);
    if (!r.program) {
      Log::Error("Overlay: {}", r.error);
      return;
    }
    program_ = std::move(r.program);
    uScreen_ = program_->Uniform("uScreen");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    generation_ = Graphics::contextGeneration();
    glBindVertexArray(vao_);
    // Must be bound before the attribute pointers are set, as each pointer call stores the current
    // buffer in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  }

  const glm::ivec2 size = Graphics::drawableSize();
  const float scale = std::max(1.0f, float(size.y) / 960.0f);
  const Vec2 origin(8.0f * scale, 8.0f * scale);
  const float barWidth = 3.0f * scale;
  int n = 0;
  // Backdrop, then a bar per frame, oldest on the left.
  Quad(n, origin - Vec2(4 * scale),
       origin + Vec2(barWidth * kFrames + 4 * scale, 40 * kPixelsPerMs * scale + 28 * scale), {0, 0, 0, 0.55f});
  for (int i = 0; i < kFrames; ++i) {
    const float ms = history_[size_t((next_ + i) % kFrames)] * 1000.0f;
    const Vec4 c = ms <= 17.0f   ? Vec4(0.3f, 0.9f, 0.3f, 0.9f)
                   : ms <= 34.0f ? Vec4(0.95f, 0.8f, 0.2f, 0.9f)
                                 : Vec4(0.95f, 0.25f, 0.2f, 0.9f);
    // Capped at 40 ms, 160 pixels at scale 1, so a long hitch stays below the gauges, which start
    // 6 pixels higher.
    const float h = std::min(ms, 40.0f) * kPixelsPerMs * scale;
    const Vec2 lo = origin + Vec2(float(i) * barWidth, 0.0f);
    Quad(n, lo, lo + Vec2(barWidth - scale, h), c);
  }
  for (float ms : {1000.0f / 60.0f, 1000.0f / 30.0f}) {
    const float y = origin.y + ms * kPixelsPerMs * scale;
    Quad(n, {origin.x, y}, {origin.x + barWidth * kFrames, y + scale}, {1, 1, 1, 0.7f});
  }
  // Budget gauges above the graph: full width is the whole budget.
  const float gaugeY = origin.y + 40 * kPixelsPerMs * scale + 6 * scale, width = barWidth * kFrames;
  // Past the budget the bar turns red and runs beyond the graph, up to 1.5 widths: 90 calls
  // against 60 reach that cap.
  const float calls = std::min(1.5f, float(drawCalls) / float(kDrawCallBudget));
  const float tris = std::min(1.5f, float(triangles) / float(kTriangleBudget));
  Quad(n, {origin.x, gaugeY}, {origin.x + width * calls, gaugeY + 8 * scale},
       calls <= 1.0f ? Vec4(0.3f, 0.7f, 1.0f, 0.9f) : Vec4(1.0f, 0.3f, 0.2f, 0.9f));
  Quad(n, {origin.x, gaugeY + 12 * scale}, {origin.x + width * tris, gaugeY + 20 * scale},
       tris <= 1.0f ? Vec4(0.8f, 0.5f, 1.0f, 0.9f) : Vec4(1.0f, 0.3f, 0.2f, 0.9f));

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_->Use();
  glUniform2f(uScreen_, float(size.x), float(size.y));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(n) * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, n);
  glBindVertexArray(0);
  // Depth testing comes back on, but culling and scissoring stay off and framebuffer 0 stays
  // bound, so later passes must set what they need.
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
