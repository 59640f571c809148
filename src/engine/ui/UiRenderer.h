// UiRenderer: draws every canvas after the 3D renderer (Render hook, order
// 200). Each frame it lays the canvases out, walks them in sorting order
// and hierarchy order, and collects their geometry into as few draw calls
// as the textures allow; the built batches are kept for tests and tools.
// The batches are built with or without a GL context; they are drawn only
// when Graphics::available(). Shaders stay inside GLSL ES 3.00.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/ui/UiBatcher.h"

namespace engine {

class Canvas;
class RectTransform;
class GameObject;
struct UiNodeState;

struct UiRenderStats {
  int canvases = 0;
  int graphics = 0;   // graphics that emitted this frame
  int drawCalls = 0;
  int vertices = 0;
  int triangles = 0;
  int culled = 0;     // pieces dropped as clipped or invisible
};

class UiRenderer : public System {
 public:
  static UiRenderer& Instance() { return Runtime::GetSystem<UiRenderer>(); }
  ~UiRenderer() override;

  int Order() const override { return 200; }
  void Render() override;
  void OnReset() override;

  /// Lays out and collects this frame's geometry (no GL needed).
  void BuildBatches();
  /// Draws what BuildBatches collected into the letterboxed viewport.
  void Draw();

  const UiBatcher& batcher() const { return batcher_; }
  const UiRenderStats& stats() const { return stats_; }

 private:
  void Walk(GameObject* go, const RectTransform* rt, UiNodeState s, bool isStart, float scale);
  bool EnsureGl();
  unsigned Link(const char* fragmentBody, int slots, int& canvasSizeLocation);
  void ReleaseGl();

  UiBatcher batcher_;
  UiRenderStats stats_;
  unsigned program_ = 0, program4_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  int uCanvasSize_ = -1, uCanvasSize4_ = -1;
  bool glFailed_ = false;
  std::vector<Canvas*> canvases_;  // kept between frames: no allocation per frame
};

}  // namespace engine
