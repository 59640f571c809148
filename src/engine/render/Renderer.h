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
class RenderTexture;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  /// Renderers drawn as part of a dynamic batch.
  int batchedRenderers = 0;
  /// Renderers skipped as outside the camera's view.
  int culledRenderers = 0;
  /// Of drawCalls, those of the shadow map pass.
  int shadowDrawCalls = 0;
};

struct RenderSettingsState {
  Vec4 ambientLight{0.55f, 0.57f, 0.62f, 1.0f};
  bool fog = false;
  Vec4 fogColor{1.0f};
  float fogDensity = 0.005f;
  float fogStart = 0.0f;
  bool shadows = true;
  float shadowStrength = 0.5f;
  std::shared_ptr<Material> skybox;
};

/// A picture drawn into a RenderTexture: its own eye, light and layers,
/// no sky and no fog (the clear colour shows where nothing is drawn).
struct OffscreenView {
  Mat4 view{1.0f};                         // world to view, left-handed like Camera::ViewMatrix
  Mat4 projection{1.0f};                   // view to clip, e.g. glm::perspectiveLH_NO
  uint32_t layerMask = 0;                  // object layers drawn (bit n = layer n)
  Vec4 background{0.0f};                   // transparent by default
  Vec3 lightDirection{0.3f, -0.8f, 0.5f};  // the way the light travels
  Vec3 lightColor{0.9f};
  Vec3 ambient{0.55f, 0.57f, 0.62f};
};

class Renderer final : public System {
 public:
  static constexpr int kBatchVertexLimit = 900;
  /// Objects on this layer are drawn only by RenderTo, never by the main view
  /// (a preview model kept somewhere in the world stays out of the race).
  static constexpr int kOffscreenLayer = 30;

  Renderer();
  ~Renderer() override;

  int Order() const override { return 100; }
  void Render() override;
  void OnReset() override;

  /// Counters of the last rendered frame.
  const RenderStats& stats() const;
  /// Counters of the last RenderTo.
  const RenderStats& offscreenStats() const;
  /// Draws the objects on `view.layerMask` into `target` at once (any time
  /// in the frame; the main view's state is set afresh each frame). False,
  /// drawing nothing, without a GL context.
  bool RenderTo(RenderTexture& target, const OffscreenView& view);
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
