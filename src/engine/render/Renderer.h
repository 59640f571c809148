// Renderer: the forward renderer, hooked into the frame's Render step.
//
// Each frame with a GL context and a main camera it clears the drawable to
// the camera's background (the view fills the window at any shape: the
// camera's projection widens its field of view instead of leaving bars;
// black only when there is no camera), then draws the opaque surfaces
// (sorted by shader, material and mesh), the sky, the blob shadows, then the
// transparent surfaces, sprites and particles sorted back to front. The UI
// draws after it (a system with a higher Order). Without a context it draws
// nothing. The sky lies at the far plane and goes after the opaque surfaces:
// the picture is the one of sky-first drawing, but only uncovered pixels pay.
//
// Draw calls stay low by dynamic batching: small opaque meshes (at most
// kBatchVertexLimit vertices) that share a material are transformed on the
// CPU into one streamed buffer and drawn together. Large static geometry is
// merged once with StaticBatch instead. A steady frame allocates nothing.
// Every GL state the frame relies on is set at its start; GL errors are
// checked in debug builds only.
#pragma once

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace engine {

class MeshRenderer;
class SpriteRenderer;
class ParticleSystem;
class BlobShadow;
class Light;
class Material;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  /// Renderers drawn as part of a dynamic batch.
  int batchedRenderers = 0;
  /// Renderers skipped as outside the camera's view.
  int culledRenderers = 0;
};

struct RenderSettingsState {
  Vec4 ambientLight{0.55f, 0.57f, 0.62f, 1.0f};
  bool fog = false;
  Vec4 fogColor{1.0f};
  float fogDensity = 0.005f;
  std::shared_ptr<Material> skybox;
};

class Renderer final : public System {
 public:
  static constexpr int kBatchVertexLimit = 900;

  Renderer();
  ~Renderer() override;

  int Order() const override { return 100; }
  void Render() override;
  void OnReset() override;

  /// Counters of the last rendered frame.
  const RenderStats& stats() const;
  bool dynamicBatching() const;
  void dynamicBatching(bool on);
  /// Backing store of RenderSettings.
  RenderSettingsState& settings();

  // Components register themselves while enabled.
  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(SpriteRenderer* s);
  void Remove(SpriteRenderer* s);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Add(BlobShadow* b);
  void Remove(BlobShadow* b);
  void Add(Light* l);
  void Remove(Light* l);
  /// The first enabled light, or null.
  Light* mainLight() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
