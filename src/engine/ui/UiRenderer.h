// UiRenderer: draws every canvas after the 3D renderer (Render hook, order
// 200). Each frame with a GL context it lays the canvases out, walks them in
// sorting order and hierarchy order, and collects their geometry into as few
// draw calls as the textures allow; the built batches are kept for tests and
// tools. Headless frames build nothing (BuildBatches still works when called).
// Shaders stay inside GLSL ES 3.00.
//
// Rebuilding only what changed: the walk lists every visible graphic with
// what its geometry depends on (its draw version, matrix, rect, clip, group
// alpha, canvas scale). A graphic whose entry matches the one its geometry
// was captured under is appended from that capture without running its
// Populate; a list equal to the previous frame's keeps the whole batch (and
// the uploaded buffers) as they are. So a still screen costs the walk only.
#pragma once

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/render/Shader.h"
#include "engine/ui/UiBatcher.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class GameObject;
struct UiNodeState;

struct UiRenderStats {
  int canvases = 0;
  int graphics = 0;   // graphics that emitted this frame
  int drawCalls = 0;  // GL draws: a batch call split into one-texture runs counts each run
  int vertices = 0;
  int triangles = 0;
  int culled = 0;  // pieces dropped as clipped or invisible
  /// Graphics whose Populate ran in the last build (the rest were reused).
  int populated = 0;
  /// Whether the last build changed the batch at all.
  bool rebuilt = false;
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
  /// Draws what BuildBatches collected over the whole drawable.
  void Draw();

  const UiBatcher& batcher() const { return batcher_; }
  const UiRenderStats& stats() const { return stats_; }
  /// Builds that changed the batch, since the renderer was made.
  uint64_t batchBuilds() const { return batchBuilds_; }
  /// Vertex and index uploads to GL, since the renderer was made.
  uint64_t uploads() const { return uploads_; }
  /// Forgets every kept geometry: the next build populates every graphic
  /// (for changes the UI cannot see, such as a font replaced in place).
  void Invalidate();

 private:
  struct Visit {
    Graphic* graphic;
    UiGeometryKey key;
    bool operator==(const Visit& o) const { return graphic == o.graphic && key == o.key; }
  };
  void Walk(GameObject* go, const RectTransform* rt, UiNodeState s, bool isStart, float scale);
  uint64_t Epoch() const;
  bool EnsureGl();
  /// The program of kVertexShader and `fragmentBody`, its samplers bound to
  /// units 0..slots-1; null (and the build's error logged) on failure.
  std::unique_ptr<ShaderProgram> Link(const char* name, const char* fragmentBody, int slots, int& canvasSizeLocation);
  void ReleaseGl();
  /// Plans the GL draws of the built batch (see kSplitRuns).
  void PlanDraws();

  /// One GL draw: a range of the batch's indices, with one texture (the
  /// one-texture program) or with every texture of its call.
  struct GlDraw {
    uint32_t firstIndex, indexCount;
    Texture* texture;
    size_t call;
    bool allTextures;
  };
  /// A call with several textures whose triangles change texture at most
  /// this many times less one is drawn as one-texture runs: on a software
  /// rasteriser every fragment of a several-texture draw samples every
  /// texture, which costs far more than a few more draws.
  static constexpr int kSplitRuns = 24;

  UiBatcher batcher_;
  std::vector<GlDraw> draws_;  // kept between builds
  UiRenderStats stats_;
  std::unique_ptr<ShaderProgram> program_, program4_;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  int uCanvasSize_ = -1, uCanvasSize4_ = -1;
  bool glFailed_ = false;
  unsigned glGeneration_ = 0;      // context the GL names belong to
  std::vector<Canvas*> canvases_;  // kept between frames: no allocation per frame
  std::vector<Visit> visits_, lastVisits_;
  uint64_t epoch_ = 0, invalidations_ = 0;
  bool haveBatch_ = false;
  uint64_t batchBuilds_ = 0, uploads_ = 0, uploadedBuild_ = 0;
};

}  // namespace engine
