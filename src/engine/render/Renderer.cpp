/*
 * Draws the registered meshes, sprites, particles and blob shadows for the main camera, or into a
 * RenderTexture on request. Frame and Offscreen both store the eye, the light and the pass
 * switches in Impl and then call DrawPass, which collects items, merges small opaque meshes into
 * one streamed buffer, uploads it, fills the shadow map and draws opaque surfaces, sky, blob
 * shadows and transparent items in that order. GL objects are built on first use and belong to one
 * context generation. Blend, cull, program and texture state is cached in Impl, so ResetState has
 * to come before a pass and changes within it go through the helpers.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderShaders.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Skybox.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Lit and Unlit each have a plain and a textured variant; the last program
// draws the shadow map's depth.
constexpr int kPrograms = 7;
// ProgramIndex does not return this one; the shadow pass asks UseProgram for it directly.
constexpr int kDepthProgram = 6;
// The shadow map's texture unit (surfaces sample theirs on unit 0).
constexpr int kShadowUnit = 1;
// The numbers are rows of the sources table in EnsureGl and have to change together with it. Water
// and Sky ignore `textured`, so a water material with a texture still gets program 4.
int ProgramIndex(ShaderKind kind, bool textured) {
  switch (kind) {
    case ShaderKind::Lit: return textured ? 1 : 0;
    case ShaderKind::Unlit: return textured ? 3 : 2;
    case ShaderKind::Water: return 4;
    case ShaderKind::Sky: return 5;
  }
  return 0;
}

// A built shader with the locations of its uniforms. A location below 0 marks a uniform the shader
// does not have; UseProgram tests for that before each upload, so one routine serves all the
// programs.
struct Program {
  std::unique_ptr<ShaderProgram> shader;
  int uModel = -1, uViewProj = -1, uNormalMatrix = -1, uUvRect = -1, uColor = -1, uDeepColor = -1, uTexture = -1,
      uLightDir = -1, uLightColor = -1, uAmbient = -1, uCameraPos = -1, uFogColor = -1, uFogDensity = -1, uWave = -1,
      uViewRotProj = -1, uTop = -1, uHorizon = -1, uBottom = -1, uExponent = -1, uFogStart = -1, uShadowMatrix = -1,
      uShadowMap = -1, uShadowParams = -1, uSkyTop = -1, uSkyHorizon = -1;
  // Impl::frame is raised before a pass draws, so the 0 of a fresh Program never matches and its
  // first use uploads the shared uniforms.
  uint64_t frame = 0;  // frame whose shared uniforms it holds

  // Needs `shader` to be set. The locations belong to that one build, so they are looked up again
  // whenever the program is rebuilt.
  void Locate() {
    const ShaderProgram& s = *shader;
    uModel = s.Uniform("uModel");
    uViewProj = s.Uniform("uViewProj");
    uNormalMatrix = s.Uniform("uNormalMatrix");
    uUvRect = s.Uniform("uUvRect");
    uColor = s.Uniform("uColor");
    uDeepColor = s.Uniform("uDeepColor");
    uTexture = s.Uniform("uTexture");
    uLightDir = s.Uniform("uLightDir");
    uLightColor = s.Uniform("uLightColor");
    uAmbient = s.Uniform("uAmbient");
    uCameraPos = s.Uniform("uCameraPos");
    uFogColor = s.Uniform("uFogColor");
    uFogDensity = s.Uniform("uFogDensity");
    uWave = s.Uniform("uWave");
    uViewRotProj = s.Uniform("uViewRotProj");
    uTop = s.Uniform("uTop");
    uHorizon = s.Uniform("uHorizon");
    uBottom = s.Uniform("uBottom");
    uExponent = s.Uniform("uExponent");
    uFogStart = s.Uniform("uFogStart");
    uShadowMatrix = s.Uniform("uShadowMatrix");
    uShadowMap = s.Uniform("uShadowMap");
    uShadowParams = s.Uniform("uShadowParams");
    uSkyTop = s.Uniform("uSkyTop");
    uSkyHorizon = s.Uniform("uSkyHorizon");
  }
};

/// One draw: a mesh range, or a range of this frame's streamed buffer.
struct Item {
  Mat4 model;
  Mesh* mesh;                // null: streamed
  const Material* material;  // null: sprite, particles, shadows
  Texture* texture;          // null: white
  // Draw uploads this only for items without a material; with one, it asks the material.
  // CompareLook reads this copy for both sorting and batching.
  Vec4 color;
  // xy is an offset and zw a scale on the mesh's uv. With kMeshUv, v = 0.25 becomes 1 - 0.25 =
  // 0.75.
  Vec4 uvRect;
  uint32_t first, count;  // in indices
  float depth;            // distance along the view, for sorting
  ShaderKind kind;
  // `mirrored` means that the model matrix turns the triangles' winding around, so the front face
  // has to be swapped for this draw.
  bool blend, cull, mirrored;
};

// Our textures store the top row first; flipping v puts uv (0, 0) at the
// image's bottom-left as meshes expect.
constexpr Vec4 kMeshUv{0.0f, 1.0f, 1.0f, -1.0f};

// Takes out one entry and keeps the order of the others, which matters for lights: the front one
// is the main light. A pointer that is not in the list is ignored.
template <class T>
void RemoveFrom(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}

// Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the result
// within a byte.
uint8_t ToByte(float v) { return uint8_t(Clamp01(v) * 255.0f + 0.5f); }

#ifndef NDEBUG
// Reads errors until the queue is empty, so that an old one is not blamed on a later place. After
// 20 reports it goes on draining without logging, which keeps an error in each frame from flooding
// the log.
void CheckGl(const char* where) {
  static int reported = 0;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    if (reported < 20) {
      ++reported;
      Log::Error("GL error 0x{:x} after {}", unsigned(e), where);
    }
}
#else
void CheckGl(const char*) {}
#endif

}  // namespace

namespace {
// Room reserved up front, not a limit; the list still grows past it.
constexpr size_t kParticleSystemRoom = 64;
// Texels across and along the view: about 8 by 13 cm. Software GL pays for
// every texel of the map each frame, so it is no larger than it must be.
constexpr int kShadowMapWidth = 512;
constexpr int kShadowMapHeight = 768;
// The shadowed stretch, in metres: across the view, along it, and how far
// it starts behind the eye.
constexpr float kShadowWidth = 40.0f;
constexpr float kShadowLength = 100.0f;
// Of the 100 m along the view, measured in the map's plane, 8 lie behind the eye and 92 ahead of
// it.
constexpr float kShadowBehind = 8.0f;
constexpr float kShadowDepth = 70.0f;   // metres, each way along the light
// The depth range is twice kShadowDepth, 140 m, so this is 140 * 0.0004 = 0.056 m. It has to be
// worked out again if kShadowDepth changes.
constexpr float kShadowBias = 0.0004f;  // of the depth range: about 6 cm
}  // namespace

// All the renderer's state. The eye, light, layer and flip members are inputs of the pass being
// drawn: Frame and Offscreen set them before DrawPass, and the collecting and drawing steps read
// them from here instead of taking parameters.
struct Renderer::Impl {
  RenderStats stats;
  RenderSettingsState settings;
  bool batching = true;

  // These lists hold plain pointers and own nothing; a component has to be removed before it is
  // destroyed.
  std::vector<MeshRenderer*> meshRenderers;
  std::vector<SpriteRenderer*> sprites;
  std::vector<ParticleSystem*> particleSystems;
  std::vector<BlobShadow*> shadows;
  // The front entry lights the scene; the others wait until those before them are removed.
  std::vector<Light*> lights;

  // GL objects of the context `generation`.
  unsigned generation = 0;
  // True once everything below has been built in context `generation`.
  bool ready = false;
  // A shader did not build in this generation; EnsureGl then gives up at once until a new context
  // comes.
  bool failed = false;
  Program programs[kPrograms];
  GLuint streamVao = 0, streamVbo = 0, streamEbo = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  // The streamed vertices again, with the indices of the batched meshes
  // that reach the sun's box only.
  GLuint shadowVao = 0, shadowEbo = 0;
  // Made once and kept across a lost context; ReleaseGl drops only their GL side.
  std::shared_ptr<Mesh> quad, skyDome;
  std::shared_ptr<Texture> dot, blob;

  // Per frame; cleared, never shrunk, so a steady frame allocates nothing.
  std::vector<Item> opaque, transparent, ordered;
  // Points into `ordered`, so that list must not change while the shadow map is drawn.
  std::vector<const Item*> casters;
  std::vector<Mesh::GpuVertex> streamVertices;
  // shadowIndices repeats some of streamIndices and refers to the same streamed vertices.
  std::vector<uint32_t> streamIndices, shadowIndices;
  // Counts passes rather than frames shown: an offscreen pass raises it too, which makes the
  // programs take that pass's eye and light.
  uint64_t frame = 0;

  Mat4 viewProj{1.0f};
  Vec3 cameraPos{0.0f}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
  // World-space frustum planes facing inwards. They are not normalised, which is enough because
  // only the sign of the distance is used.
  Vec4 planes[6];
  // lightDir points towards the light, against the way it shines.
  Vec3 lightDir{0, 1, 0}, lightColor{0.0f};
  // The sun's shadow map for the pass being drawn: world to map texture
  // space, the map's own view-projection, and whether the pass draws it.
  Mat4 shadowMatrix{1.0f}, shadowViewProj{1.0f};
  Vec4 shadowBox[6];
  bool shadowOn = false;
  // DrawShadowMap changes the viewport and scissor and puts them back from this.
  glm::ivec4 passViewport{0};
  Vec4 skyTop{1.0f}, skyHorizon{1.0f};
  // What the pass being drawn takes: layers, fog and ambient, and whether it
  // draws upside down into a render target (which turns the face winding).
  uint32_t layerMask = ~0u;
  // Turns the front face in SetCull; it must match the flip in the projection handed to SetEye.
  bool flipY = false;
  bool fogOn = false;
  Vec3 ambient{0.55f, 0.57f, 0.62f};
  RenderStats offscreenStats;

  // GL state as last set this frame.
  int boundProgram = -1;
  // False after ResetState, when boundProgram may no longer be what GL has in use.
  bool haveProgram = false;
  const Material* boundMaterial = nullptr;
  GLuint boundTexture = 0;
  // -1 stands for unknown and differs from both 0 and 1, so the first request reaches GL.
  int blendState = -1, cullState = -1, frontState = -1;

  ~Impl() { ReleaseGl(); }

  // Deletes the names only while the context that made them is current: in a newer context the
  // same numbers may belong to other objects. Either way the members are zeroed, so that EnsureGl
  // can build everything again.
  void ReleaseGl() {
    const bool ours = ready && Graphics::available() && generation == Graphics::contextGeneration();
    if (ours) {
      glDeleteVertexArrays(1, &streamVao);
      glDeleteBuffers(1, &streamVbo);
      glDeleteBuffers(1, &streamEbo);
      glDeleteFramebuffers(1, &shadowFbo);
      glDeleteTextures(1, &shadowTex);
      glDeleteVertexArrays(1, &shadowVao);
      glDeleteBuffers(1, &shadowEbo);
    }
    // A fresh Program also has frame 0, so the shared uniforms are uploaded again after a rebuild.
    for (Program& p : programs) p = Program{};
    if (!ours && quad) quad->ReleaseGl();
    if (!ours && skyDome) skyDome->ReleaseGl();
    if (!ours && dot) dot->ReleaseGl();
    if (!ours && blob) blob->ReleaseGl();
    streamVao = streamVbo = streamEbo = 0;
    shadowFbo = shadowTex = shadowVao = shadowEbo = 0;
    ready = false;
  }

  // Builds the programs, shadow map, stream buffers and shared shapes for the current context, or
  // returns at once if they exist. Callers check Graphics::available() first. False means that
  // nothing can be drawn.
  bool EnsureGl() {
    if (ready && generation == Graphics::contextGeneration()) return true;
    if (ready) ReleaseGl();  // the old context is gone; its names with it
    // Without this a shader that does not build would be compiled, and its error logged, again in
    // each frame.
    if (failed && generation == Graphics::contextGeneration()) return false;
    generation = Graphics::contextGeneration();
    failed = false;
    struct Source {
      ShaderKind kind;
      bool textured;
      const char* name;
      const char* vs;
      const char* fs;
    };
    // A row's position is its program index: ProgramIndex, kPrograms and kDepthProgram have to
    // follow a change here. The two Lit rows share their sources and differ by the TEXTURED
    // define, as do the two Unlit ones.
    const Source sources[kPrograms] = {
        {ShaderKind::Lit, false, "lit", shaders::kSurfaceVertex, shaders::kLitFragment},
        {ShaderKind::Lit, true, "lit textured", shaders::kSurfaceVertex, shaders::kLitFragment},
        {ShaderKind::Unlit, false, "unlit", shaders::kSurfaceVertex, shaders::kUnlitFragment},
        {ShaderKind::Unlit, true, "unlit textured", shaders::kSurfaceVertex, shaders::kUnlitFragment},
        {ShaderKind::Water, false, "water", shaders::kWaterVertex, shaders::kWaterFragment},
        {ShaderKind::Sky, false, "sky", shaders::kSkyVertex, shaders::kSkyFragment},
        {ShaderKind::Unlit, false, "shadow depth", shaders::kDepthVertex, shaders::kDepthFragment},
    };
    for (const Source& s : sources) {
      auto result = ShaderProgram::Build(s.name, s.vs, s.fs, s.textured ? "#define TEXTURED\n" : "");
      if (!result.program) {
        Log::Error("Renderer: {}", result.error);
        failed = true;
        for (Program& p : programs) p = Program{};
        return false;
      }
      // `s` refers into the array itself, so the pointer difference is the row number; a loop over
      // copies would break this.
      Program& p = programs[&s - sources];
      p.shader = std::move(result.program);
      p.Locate();
      // glUniform writes to the program in use, so it has to be made current before the sampler
      // units are set.
      p.shader->Use();
      // Sampler units are kept by the program, and these do not change, so once per build is
      // enough.
      if (p.uTexture >= 0) glUniform1i(p.uTexture, 0);
      if (p.uShadowMap >= 0) glUniform1i(p.uShadowMap, kShadowUnit);
    }
    MakeShadowMap();
    glGenVertexArrays(1, &streamVao);
    glGenBuffers(1, &streamVbo);
    glGenBuffers(1, &streamEbo);
    // The vertex array remembers the index buffer bound while it is current, and its attributes
    // remember the vertex buffer bound when they are set. Hence the order: array, both buffers,
    // then the layout.
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamEbo);
    Mesh::SetVertexLayout();
    glGenVertexArrays(1, &shadowVao);
    glGenBuffers(1, &shadowEbo);
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shadowEbo);
    Mesh::SetVertexLayout();
    // With no array bound, a later index buffer binding cannot alter the ones just set up.
    glBindVertexArray(0);

    if (!quad) quad = MeshFactory::Quad(Vec2(1.0f));
    if (!skyDome) skyDome = MeshFactory::Sphere(1.0f, 24, 16);
    // A soft round dot for particles, and a disc with a solid core for shadows.
    auto disc = [](float solid) {
      constexpr int n = 64;
      // Filled with 255 for white; only the alpha is written below, so the colour comes from the
      // vertices and the item.
      std::vector<uint8_t> px(size_t(n * n * 4), 255);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          // Samples at pixel centres, which keeps the disc symmetric: x = 0 gives 1/64 - 1 =
          // -0.984 and x = 63 gives 0.984.
          const float dx = (float(x) + 0.5f) / float(n) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(n) * 2.0f - 1.0f;
          // Full strength out to `solid`, then falling to 0 at radius 1. With solid 0.5, distance
          // 0.4 gives 1.2, clamped to 1, and distance 0.75 gives 0.5. `solid` must stay below 1 or
          // the division fails.
          const float a = Clamp01((1.0f - std::sqrt(dx * dx + dy * dy)) / (1.0f - solid));
          // Smooths both ends of the falloff: a = 0.25 becomes 0.0625 * 2.5 = 0.156, stored as 40.
          px[size_t((y * n + x) * 4 + 3)] = ToByte(a * a * (3.0f - 2.0f * a));
        }
      return std::make_shared<Texture>(n, n, std::move(px));
    };
    if (!dot) dot = disc(0.0f);
    if (!blob) blob = disc(0.5f);
    ready = true;
    CheckGl("renderer setup");
    return true;
  }

  /// The depth target the sun draws into; a compare sampler, so that one
  /// linear lookup filters four depth tests.
  void MakeShadowMap() {
    glGenTextures(1, &shadowTex);
    // Works on the shadow unit, where the surface shaders look for the map; unit 0 is made active
    // again at the end for ordinary textures.
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapWidth, kShadowMapHeight, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup yields 1, lit, where the surface is no farther from the sun than the stored depth,
    // and 0 where something nearer was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has no colour attachment, so colour writes and reads are switched off for
    // it.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // Cleared once, so a pass without shadows samples a map that shades nothing.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Renderer: no shadow map");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
  }

  /// Fits the sun's view over the stretch of world in front of the camera:
  /// kShadowWidth metres across and kShadowLength along the view, from a
  /// little behind the eye, the map's long axis turned along the view. Its
  /// corner snaps to whole texels so that shadow edges hold still while the
  /// camera slides.
  void FitShadow() {
    const Vec3 down = -lightDir;  // the way the light travels
    // The view direction without its part along the light. As the map's up axis it lays the long
    // side of the map along the view.
    Vec3 up = cameraForward - down * glm::dot(cameraForward, down);
    // Looking straight along the light leaves almost nothing of it, and normalising that would
    // give garbage; world z without its part along the light is used instead.
    if (glm::length(up) < 1e-3f) up = Vec3(0, 0, 1) - down * down.z;
    up = glm::normalize(up);
    // A rotation about the world origin, without the camera's position. The texel grid therefore
    // stays put in the world while the camera only moves, which the snapping below relies on.
    const Mat4 rot = glm::lookAt(Vec3(0.0f), down, up);
    const Vec3 eye = Vec3(rot * Vec4(cameraPos, 1.0f));
    // Only its z is used: the point 50 m ahead of the eye is the middle of the depth range.
    const Vec3 mid = Vec3(rot * Vec4(cameraPos + cameraForward * (kShadowLength * 0.5f), 1.0f));
    const float tx = kShadowWidth / float(kShadowMapWidth), ty = kShadowLength / float(kShadowMapHeight);
    // A texel is 40 / 512 = 0.078 m wide. With eye.x = 10 the edge is -10 / 0.078125 = -128
    // texels, so -10 m; at eye.x = 10.05 it is -127.4, floored to -128 again, and the map does not
    // move.
    const float left = std::floor((eye.x - kShadowWidth * 0.5f) / tx) * tx;
    const float bottom = std::floor((eye.y - kShadowBehind) / ty) * ty;
    // kShadowDepth metres up the light from the middle of the stretch and as
    // far past it: room for tall traps and for the ground below the course.
    const Mat4 proj = glm::ortho(left, left + kShadowWidth, bottom, bottom + kShadowLength, -mid.z - kShadowDepth,
                                 -mid.z + kShadowDepth);
    shadowViewProj = proj * rot;
    const Mat4& m = shadowViewProj;
    // glm stores columns, so m[c][i] collected over c gives row i.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    for (int i = 0; i < 3; ++i) {
      // Clip space holds -w <= x <= w. Row 3 plus or minus row i turns both limits into planes
      // that are 0 or more inside, in world space.
      shadowBox[2 * i] = row(3) + row(i);
      shadowBox[2 * i + 1] = row(3) - row(i);
    }
    // Halves and shifts clip space from -1..1 to the 0..1 of texture lookups: -1 gives 0 and 1
    // gives 1. Depth is also drawn kShadowBias towards the sun, so that a surface does not shade
    // itself through rounding.
    Mat4 bias(0.5f);
    bias[3] = Vec4(0.5f, 0.5f, 0.5f - kShadowBias, 1.0f);
    shadowMatrix = bias * shadowViewProj;
  }

  // --- Culling -------------------------------------------------------------

  /// Whether world bounds reach into the sun's box.
  bool InShadowBox(const Bounds& b) const {
    // Tests, for each plane, only the corner that lies farthest along its normal: if that one is
    // outside, so is the whole box. A box near an edge may pass without touching, which costs a
    // needless draw but loses no shadow.
    for (const Vec4& q : shadowBox) {
      const Vec3 v(q.x >= 0.0f ? b.max.x : b.min.x, q.y >= 0.0f ? b.max.y : b.min.y, q.z >= 0.0f ? b.max.z : b.min.z);
      if (q.x * v.x + q.y * v.y + q.z * v.z + q.w < 0.0f) return false;
    }
    return true;
  }

  // Reads the six planes off viewProj the way FitShadow does for the sun's box. They go stale when
  // viewProj changes, so SetEye calls this right after setting it.
  void ExtractPlanes() {
    const Mat4& m = viewProj;
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
  }

  // The corner test of InShadowBox against the view's planes. Empty bounds are turned away first,
  // since their corners describe no real box.
  bool Visible(const Bounds& b) const {
    if (b.empty()) return false;
    for (const Vec4& p : planes) {
      const Vec3 v(p.x >= 0.0f ? b.max.x : b.min.x, p.y >= 0.0f ? b.max.y : b.min.y, p.z >= 0.0f ? b.max.z : b.min.z);
      if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0.0f) return false;
    }
    return true;
  }

  // --- Streamed geometry ---------------------------------------------------

  /// Appends a mesh range transformed to world space; returns the first index.
  void StreamMesh(const Mesh& mesh, const Mat4& model, uint32_t first, uint32_t count, bool mirrored) {
    // The mesh's indices count from 0 and are moved by this: with 24 vertices already streamed,
    // index 3 becomes 27. The mesh's whole vertex list is copied, even for the range of one
    // sub-mesh, so that an offset is all they need.
    const uint32_t base = uint32_t(streamVertices.size());
    const size_t nv = mesh.positions.size();
    streamVertices.resize(base + nv);
    // The inverse transpose keeps normals at right angles to their surface under uneven scaling.
    // It can change their length; the vertex shader normalises them.
    const Mat3 normalMat = glm::transpose(glm::inverse(Mat3(model)));
    // An attribute whose count differs from the positions is taken as missing and replaced: normal
    // up, uv 0, colour white.
    const bool hasN = mesh.normals.size() == nv, hasUv = mesh.uvs.size() == nv, hasC = mesh.colors.size() == nv;
    for (size_t i = 0; i < nv; ++i) {
      Mesh::GpuVertex& v = streamVertices[base + i];
      v.position = Vec3(model * Vec4(mesh.positions[i], 1.0f));
      v.normal = hasN ? normalMat * mesh.normals[i] : Vec3(0, 1, 0);
      v.uv = hasUv ? mesh.uvs[i] : Vec2(0.0f);
      if (hasC) {
        for (int k = 0; k < 4; ++k) v.color[k] = ToByte(mesh.colors[i][k]);
      } else {
        v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
      }
    }
    // Limits the range to the indices that exist; the loop then takes whole triangles, so 7
    // indices give two and the last is dropped.
    const uint32_t end = std::min(first + count, uint32_t(mesh.indices.size()));
    for (uint32_t i = first; i + 3 <= end; i += 3) {
      streamIndices.push_back(mesh.indices[i] + base);
      // A merged draw has a single winding, so a mirrored mesh is turned back here by swapping the
      // last two corners of each triangle.
      streamIndices.push_back(mesh.indices[i + (mirrored ? 2 : 1)] + base);
      streamIndices.push_back(mesh.indices[i + (mirrored ? 1 : 2)] + base);
    }
  }

  /// A quad of four streamed vertices around `c` spanned by a and b (half sizes).
  void StreamQuad(const Vec3& c, const Vec3& a, const Vec3& b, const Vec4& color, const Vec3& normal) {
    const uint32_t base = uint32_t(streamVertices.size());
    // The corners go around the quad, so that 0-1-2 and 0-2-3 cover it with 0-2 as the shared
    // diagonal. The quads streamed here are drawn without culling, so the side they face does not
    // matter.
    const Vec3 corners[4] = {c - a - b, c + a - b, c + a + b, c - a + b};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    uint8_t col[4];
    for (int k = 0; k < 4; ++k) col[k] = ToByte(color[k]);
    for (int k = 0; k < 4; ++k) {
      Mesh::GpuVertex v;
      v.position = corners[k];
      v.normal = normal;
      v.uv = uvs[k];
      for (int j = 0; j < 4; ++j) v.color[j] = col[j];
      streamVertices.push_back(v);
    }
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    for (uint32_t i : idx) streamIndices.push_back(base + i);
  }

  // Covers everything streamed from firstIndex up to now, so it has to be called before other
  // geometry is appended. The vertices are already in world space and their uvs final, hence the
  // identity matrix and the plain uv rectangle.
  Item StreamItem(uint32_t firstIndex, ShaderKind kind, const Material* mat, Texture* tex, const Vec4& color,
                  bool blend, bool cull, float depth) const {
    return Item{Mat4(1.0f), nullptr,
                mat,        tex,
                color,      Vec4(0, 0, 1, 1),
                firstIndex, uint32_t(streamIndices.size()) - firstIndex,
                depth,      kind,
                blend,      cull,
                false};
  }

  // --- Collecting ----------------------------------------------------------

  float DepthOf(const Vec3& p) const { return glm::dot(p - cameraPos, cameraForward); }
  // One bit per layer: layer 5 is drawn when bit 5 of layerMask is set. The & 31 keeps the shift
  // within the 32 bits.
  bool InPass(const Component* c) const { return (layerMask >> (unsigned(c->gameObject()->layer()) & 31u)) & 1u; }

  // Makes one item per sub-mesh, sorted into opaque or transparent by its material. Culling
  // happens once per renderer with the bounds of the whole mesh, so its sub-meshes are kept or
  // dropped together.
  void CollectMeshes() {
    for (MeshRenderer* r : meshRenderers) {
      Mesh* mesh = r->mesh().get();
      if (!mesh || mesh->indices.empty() || r->materials().empty() || !InPass(r)) continue;
      const Mat4 model = r->transform()->localToWorldMatrix();
      const Bounds world = mesh->bounds().Transformed(model);
      if (!Visible(world)) {
        stats.culledRenderers++;
        continue;
      }
      // A scale of (-1, 1, 1) has determinant -1 and turns the triangles around; (-1, -1, 1) has
      // 1, a half turn, and does not.
      const bool mirrored = glm::determinant(Mat3(model)) < 0.0f;
      const float depth = DepthOf(world.center());
      for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const Material* m = r->MaterialFor(s);
        const Mesh::SubMesh sub = mesh->subMesh(s);
        // A Sky material is left out because its program takes uniforms that only DrawSky sets.
        if (!m || sub.indexCount == 0 || m->shader() == ShaderKind::Sky) continue;
        Item it{model,          mesh,  m,           m->mainTexture().get(), m->color(),        kMeshUv, sub.firstIndex,
                sub.indexCount, depth, m->shader(), m->transparent(),       !m->doubleSided(), mirrored};
        (m->transparent() ? transparent : opaque).push_back(it);
      }
    }
  }

  // Sprites go out as blended, two-sided Unlit quads that share one mesh; size and placement are
  // in the model matrix.
  void CollectSprites() {
    for (SpriteRenderer* s : sprites) {
      if (s->color().w <= 0.0f || !InPass(s)) continue;
      Transform* t = s->transform();
      const Vec3 scale = t->lossyScale();
      const Vec2 size = s->size() * Vec2(scale.x, scale.y);
      Mat4 model;
      if (s->billboard()) {
        // Built from the camera's axes, so the sprite faces the view whatever the object's
        // rotation; only position and scale are taken from the object.
        model = Mat4(Vec4(cameraRight * size.x, 0.0f), Vec4(cameraUp * size.y, 0.0f), Vec4(cameraForward, 0.0f),
                     Vec4(t->position(), 1.0f));
      } else {
        model = t->localToWorldMatrix() * glm::scale(Mat4(1.0f), Vec3(s->size(), 1.0f));
      }
      const Vec3 centre(model[3]);
      const float radius = 0.5f * std::max(std::abs(size.x), std::abs(size.y));
      Bounds b{centre - Vec3(radius), centre + Vec3(radius)};
      if (!Visible(b)) {
        stats.culledRenderers++;
        continue;
      }
      const Vec4 r = s->uvRect();
      // Turns v over within the sprite's rectangle, as kMeshUv does for whole textures. For (0,
      // 0.5, 1, 0.25), v = 0 reads 0.75 and v = 1 reads 0.5.
      transparent.push_back(Item{model, quad.get(), nullptr, s->texture().get(), s->color(),
                                 Vec4(r.x, r.y + r.w, r.z, -r.w), 0, uint32_t(quad->indices.size()), DepthOf(centre),
                                 ShaderKind::Unlit, true, false, false});
    }
  }

  // Streams a system's particles as quads in one item, placed among the other transparent items by
  // the centre of the particles it shows. Within a system they keep their list order and are not
  // sorted by depth.
  void CollectParticles() {
    for (ParticleSystem* ps : particleSystems) {
      if (ps->particleCount() == 0 || !InPass(ps)) continue;
      const uint32_t first = uint32_t(streamIndices.size());
      Bounds b;
      for (const ParticleSystem::Particle& p : ps->particles()) {
        const float half = ps->SizeOf(p) * 0.5f;
        const Vec4 c = ps->ColorOf(p);
        if (half <= 0.0f || c.w <= 0.0f) continue;
        StreamQuad(p.position, cameraRight * half, cameraUp * half, c, -cameraForward);
        b.Encapsulate(p.position);
      }
      // Each particle was too small or fully transparent; an item without indices would still cost
      // a draw.
      if (uint32_t(streamIndices.size()) == first) continue;
      const ParticleSettings& st = ps->settings();
      Texture* tex = st.texture ? st.texture.get() : dot.get();
      transparent.push_back(
          StreamItem(first, ShaderKind::Unlit, nullptr, tex, Vec4(1.0f), true, false, DepthOf(b.center())));
    }
  }

  // Puts all blob shadows of the pass into one item, as they share a texture. It goes straight
  // into `ordered`, so this has to run between BatchOpaque and the adding of the transparent
  // items.
  void CollectShadows() {
    const uint32_t first = uint32_t(streamIndices.size());
    for (BlobShadow* s : shadows) {
      if (!InPass(s)) continue;
      const BlobShadow::Placement p = s->Place();
      if (!p.visible || p.alpha <= 0.0f) continue;
      // A flat quad 2 cm above the placement. Together with the polygon offset in DrawPass this
      // keeps it from flickering against the ground.
      StreamQuad(p.center + Vec3(0.0f, 0.02f, 0.0f), Vec3(p.radius, 0, 0), Vec3(0, 0, p.radius),
                 Vec4(0.0f, 0.0f, 0.0f, p.alpha), Vec3(0, 1, 0));
    }
    if (uint32_t(streamIndices.size()) == first) return;
    ordered.push_back(StreamItem(first, ShaderKind::Unlit, nullptr, blob.get(), Vec4(1.0f), true, false, 0.0f));
  }

  /// Opaque items in draw order, runs of small meshes with one material merged.
  /// Orders materials that draw alike (Lit and Unlit read only their colour
  /// and texture) next to each other: separate copies of one look, as every
  /// clone of a template makes, batch together. 0 when they draw alike.
  static int CompareLook(const Item& a, const Item& b) {
    // Items of one material have the same colour, texture and culling, so the pointer settles it.
    if (a.material == b.material) return 0;
    // Other kinds read further parameters, such as the wave settings, so two different materials
    // of theirs never count as alike. std::less is used because plain < gives no dependable order
    // for unrelated pointers.
    if (a.kind != ShaderKind::Lit && a.kind != ShaderKind::Unlit)
      return std::less<const Material*>()(a.material, b.material) ? -1 : 1;
    if (a.texture != b.texture) return std::less<const Texture*>()(a.texture, b.texture) ? -1 : 1;
    if (a.cull != b.cull) return a.cull ? -1 : 1;
    for (int k = 0; k < 4; ++k)
      if (a.color[k] != b.color[k]) return a.color[k] < b.color[k] ? -1 : 1;
    return 0;
  }

  // Sorts the opaque items so that equal looks are neighbours, then streams each run of two or
  // more small meshes as one item. Needs shadowOn and the sun's box already set, as it also picks
  // out the shadow casters.
  void BatchOpaque() {
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
      if (a.kind != b.kind) return a.kind < b.kind;
      // Kind and presence of a texture choose the program, so comparing them first keeps program
      // changes few.
      if ((a.texture != nullptr) != (b.texture != nullptr)) return a.texture == nullptr;
      if (const int look = CompareLook(a, b)) return look < 0;
      if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
      return std::less<const Mesh*>()(a.mesh, b.mesh);
    });
    // Batched vertices are transformed on the CPU in each pass, so large meshes draw from their
    // own buffers instead. Only the two kinds that CompareLook can judge by look are merged.
    auto batchable = [&](const Item& it) {
      return batching && (it.kind == ShaderKind::Lit || it.kind == ShaderKind::Unlit) && it.mesh &&
             it.mesh->vertexCount() <= kBatchVertexLimit;
    };
    size_t i = 0;
    while (i < opaque.size()) {
      size_t j = i + 1;
      if (batchable(opaque[i]))
        while (j < opaque.size() && opaque[j].kind == opaque[i].kind && CompareLook(opaque[j], opaque[i]) == 0 &&
               batchable(opaque[j]))
          ++j;
      // A run of one gains nothing from being copied and is drawn as it is. For looks A, A, B this
      // gives one merged item and one plain one.
      if (j - i < 2) {
        ordered.push_back(opaque[i]);
        i = j;
        continue;
      }
      const uint32_t first = uint32_t(streamIndices.size());
      for (size_t k = i; k < j; ++k) {
        const Item& it = opaque[k];
        // Marks where this mesh's indices begin, so that just its part can be copied for the
        // shadow pass.
        const size_t from = streamIndices.size();
        StreamMesh(*it.mesh, it.model, it.first, it.count, it.mirrored);
        if (shadowOn && InShadowBox(it.mesh->bounds().Transformed(it.model)))
          shadowIndices.insert(shadowIndices.end(), streamIndices.begin() + std::ptrdiff_t(from), streamIndices.end());
      }
      const Item& head = opaque[i];
      Item merged = StreamItem(first, head.kind, head.material, head.texture, head.color, false, head.cull, 0.0f);
      // StreamItem leaves uvs as they are, but StreamMesh copied the mesh's own, which still need
      // the flip.
      merged.uvRect = kMeshUv;
      ordered.push_back(merged);
      stats.batchedRenderers += int(j - i);
      i = j;
    }
  }

  // --- Drawing -------------------------------------------------------------

  void SetBlend(bool on) {
    if (blendState == int(on)) return;
    blendState = int(on);
    if (on) {
      glEnable(GL_BLEND);
      // Alpha has its own factors, so that a target's alpha gathers coverage: 0.5 drawn over 0.5
      // gives 0.5 + 0.5 * 0.5 = 0.75. With the colour's factors it would stay at 0.5.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glBlendEquation(GL_FUNC_ADD);
      // Blended surfaces are tested against depth but do not write it, so one of them cannot cut
      // out another drawn later.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
  }
  void SetCull(bool on, bool mirrored) {
    // Drawing upside down turns the winding as a mirrored model does; a mirrored mesh in an
    // upside-down pass is turned twice and keeps the usual front.
    mirrored = mirrored != flipY;
    if (cullState != int(on)) {
      cullState = int(on);
      on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    }
    if (frontState != int(mirrored)) {
      frontState = int(mirrored);
      glFrontFace(mirrored ? GL_CCW : GL_CW);
    }
  }

  Program& Use(ShaderKind kind, bool textured) { return UseProgram(ProgramIndex(kind, textured)); }
  // Makes a program current and, at its first use in a pass, gives it the values shared by all
  // draws. Those values must therefore be final before the first draw of the pass.
  Program& UseProgram(int index) {
    Program& p = programs[index];
    if (!haveProgram || boundProgram != index) {
      p.shader->Use();
      boundProgram = index;
      haveProgram = true;
      // uColor is kept per program, so the new one needs the material's colour even if the same
      // material was drawn last.
      boundMaterial = nullptr;
    }
    if (p.frame != frame) {
      p.frame = frame;
      if (p.uViewProj >= 0) glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, &viewProj[0][0]);
      if (p.uCameraPos >= 0) glUniform3fv(p.uCameraPos, 1, &cameraPos[0]);
      if (p.uFogColor >= 0) glUniform4fv(p.uFogColor, 1, &settings.fogColor[0]);
      // Density 0 makes FogKeep return 1, so fog is switched off without a shader of its own.
      if (p.uFogDensity >= 0) glUniform1f(p.uFogDensity, fogOn ? settings.fogDensity : 0.0f);
      if (p.uLightDir >= 0) glUniform3fv(p.uLightDir, 1, &lightDir[0]);
      if (p.uLightColor >= 0) glUniform3fv(p.uLightColor, 1, &lightColor[0]);
      if (p.uAmbient >= 0) glUniform3fv(p.uAmbient, 1, &ambient[0]);
      if (p.uFogStart >= 0) glUniform1f(p.uFogStart, settings.fogStart);
      // The depth pass needs clip-space positions, while the surfaces need the map's 0..1 lookup
      // coordinates; both shaders name the uniform alike.
      if (p.uShadowMatrix >= 0)
        glUniformMatrix4fv(p.uShadowMatrix, 1, GL_FALSE,
                           &(index == kDepthProgram ? shadowViewProj : shadowMatrix)[0][0]);
      // Strength 0 makes SunLit return 1 whatever the map holds.
      if (p.uShadowParams >= 0)
        glUniform4f(p.uShadowParams, 1.0f / float(kShadowMapWidth), shadowOn ? settings.shadowStrength : 0.0f, 0.0f,
                    0.0f);
      if (p.uSkyTop >= 0) glUniform4fv(p.uSkyTop, 1, &skyTop[0]);
      if (p.uSkyHorizon >= 0) glUniform4fv(p.uSkyHorizon, 1, &skyHorizon[0]);
    }
    return p;
  }

  void BindTexture(Texture* t) {
    // Without a texture the shared white one is bound, which leaves the colour unchanged when
    // multiplied.
    const GLuint id = (t ? t : Texture::White().get())->GlId();
    if (id == boundTexture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    boundTexture = id;
  }

  // Draws one item and sets only the state that differs from the last. Items have to arrive in
  // their final order, since nothing here sorts.
  void Draw(const Item& it) {
    Program& p = Use(it.kind, it.texture != nullptr);
    SetBlend(it.blend);
    SetCull(it.cull, it.mirrored);
    if (it.material) {
      if (boundMaterial != it.material) {
        boundMaterial = it.material;
        const Vec4 c = it.material->color();
        if (p.uColor >= 0) glUniform4fv(p.uColor, 1, &c[0]);
        if (it.kind == ShaderKind::Water) {
          const Vec4 deep = it.material->GetColor("_DeepColor");
          glUniform4fv(p.uDeepColor, 1, &deep[0]);
        }
      }
    } else {
      // Forgetting the material makes the next item that has one upload its colour over this one.
      boundMaterial = nullptr;
      if (p.uColor >= 0) glUniform4fv(p.uColor, 1, &it.color[0]);
    }
    if (it.kind == ShaderKind::Water && p.uWave >= 0) {
      // A water item has a material: only CollectMeshes makes them, and it skips null ones.
      const Material& m = *it.material;
      glUniform4f(p.uWave, m.GetFloat("_WaveHeight"), m.GetFloat("_WaveLength"), m.GetFloat("_WaveSpeed"),
                  Time::time());
    }
    if (p.uUvRect >= 0) glUniform4fv(p.uUvRect, 1, &it.uvRect[0]);
    if (p.uTexture >= 0) BindTexture(it.texture);
    if (p.uModel >= 0) glUniformMatrix4fv(p.uModel, 1, GL_FALSE, &it.model[0][0]);
    if (p.uNormalMatrix >= 0) {
      // Streamed normals were turned into world space on the CPU, so they must not be transformed
      // again.
      const Mat3 n = it.mesh ? glm::transpose(glm::inverse(Mat3(it.model))) : Mat3(1.0f);
      glUniformMatrix3fv(p.uNormalMatrix, 1, GL_FALSE, &n[0][0]);
    }
    if (it.mesh) {
      // No array is bound here for a mesh, so the draw below counts on this call to leave the
      // mesh's own one bound.
      if (!it.mesh->GlVertexArray()) return;
    } else {
      glBindVertexArray(streamVao);
    }
    // GL wants the start in bytes: first = 30 becomes 30 * 4 = 120.
    glDrawElements(GL_TRIANGLES, GLsizei(it.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(uintptr_t(it.first) * sizeof(uint32_t)));
    stats.drawCalls++;
    stats.triangles += int(it.count / 3);
  }

  void DrawSky(const Material& sky, const Mat4& view, const Mat4& proj) {
    Program& p = Use(ShaderKind::Sky, false);
    SetBlend(false);
    // The dome is seen from the inside, so culling has to be off.
    SetCull(false, false);
    // At the far plane behind the opaque surfaces: only the pixels they left
    // uncovered are shaded, which is the same picture for far less fill.
    glDepthMask(GL_FALSE);
    // Mat3 drops the camera's position, so the dome stays centred on the eye and the sky does not
    // shift as the camera moves.
    const Mat4 viewRotProj = proj * Mat4(Mat3(view));
    glUniformMatrix4fv(p.uViewRotProj, 1, GL_FALSE, &viewRotProj[0][0]);
    const Vec4 top = sky.GetColor("_TopColor"), horizon = sky.GetColor("_HorizonColor"),
               bottom = sky.GetColor("_BottomColor");
    glUniform4fv(p.uTop, 1, &top[0]);
    glUniform4fv(p.uHorizon, 1, &horizon[0]);
    glUniform4fv(p.uBottom, 1, &bottom[0]);
    glUniform1f(p.uExponent, sky.GetFloat("_Exponent"));
    if (!skyDome->GlVertexArray()) return;
    glDrawElements(GL_TRIANGLES, GLsizei(skyDome->indices.size()), GL_UNSIGNED_INT, nullptr);
    glDepthMask(GL_TRUE);
    stats.drawCalls++;
    stats.triangles += skyDome->triangleCount();
  }

  // Sends all streamed geometry at once. It has to come after the last StreamMesh or StreamQuad of
  // the pass and before the first draw.
  void Upload() {
    if (streamIndices.empty()) return;
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamVertices.size() * sizeof(Mesh::GpuVertex)), streamVertices.data(),
                 GL_STREAM_DRAW);
    // The index buffer needs no binding of its own, since streamVao brings it along.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(streamIndices.size() * sizeof(uint32_t)), streamIndices.data(),
                 GL_STREAM_DRAW);
  }

  /// Every GL state the frame relies on, set afresh: other code (the UI,
  /// tools) may leave anything behind.
  void ResetState() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    // Stays bound on its own unit for the whole pass; BindTexture touches only unit 0.
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // These have to repeat the calls above: blending off, culling on, clockwise front. If they
    // disagreed, the helpers would skip a change that GL still needs.
    blendState = 0;
    cullState = 1;
    frontState = 0;
    boundTexture = 0;
    haveProgram = false;
    boundMaterial = nullptr;
  }

  // Draws the main camera's view: clears, sets the pass inputs from the camera, the main light and
  // the settings, and hands over to DrawPass. The counters are cleared first, so they read 0 when
  // nothing could be drawn.
  void Frame() {
    stats = {};
    if (!Graphics::available() || !EnsureGl()) return;
    ++frame;
    ResetState();
    const glm::ivec2 size = Graphics::drawableSize();
    Camera* cam = Camera::main();
    const glm::ivec4 vp = Graphics::viewport();
    const bool drawing = cam && vp.z > 0 && vp.w > 0;
    // Black only where nothing is drawn: without a camera, or outside a viewport smaller than the drawable.
    const bool bars = !drawing || vp.x > 0 || vp.y > 0 || vp.z < size.x || vp.w < size.y;
    if (bars) {
      glViewport(0, 0, size.x, size.y);
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!drawing) return;
    glViewport(vp.x, vp.y, vp.z, vp.w);
    // glClear ignores the viewport but obeys the scissor, which keeps the background colour out of
    // the black bars.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);
    const Vec4 bg = cam->backgroundColor();
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    // With bars the depth of the whole drawable was cleared above, so only the colour is left to
    // do.
    glClear(bars ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Mat4 view = cam->ViewMatrix();
    const Mat4 proj = cam->ProjectionMatrix(float(vp.z) / float(vp.w));
    SetEye(view, proj);
    if (Light* l = lights.empty() ? nullptr : lights.front()) {
      lightDir = -glm::normalize(l->direction());
      lightColor = Vec3(l->color()) * l->intensity();
    } else {
      // Without a light the colour is black and surfaces show the ambient light alone; the
      // direction still has to be a unit vector for the shaders.
      lightDir = Vec3(0, 1, 0);
      lightColor = Vec3(0.0f);
    }
    // Objects on the offscreen layer are drawn for RenderTo views and stay out of the main one.
    layerMask = ~(1u << Renderer::kOffscreenLayer);
    flipY = false;
    fogOn = settings.fog;
    ambient = Vec3(settings.ambientLight);
    // Skips the whole shadow pass when it could not be seen: strength 0, no light, or a black one.
    shadowOn = settings.shadows && settings.shadowStrength > 0.0f && !lights.empty() &&
               glm::dot(lightColor, lightColor) > 0.0f;
    // Uses lightDir and the camera vectors, so it has to follow both the light and SetEye.
    if (shadowOn) FitShadow();
    passViewport = vp;

    const Material* sky = nullptr;
    if (auto* box = cam->gameObject()->GetComponent<Skybox>(); box && box->enabled() && box->material())
      sky = box->material().get();
    if (!sky && settings.skybox) sky = settings.skybox.get();
    // A material of another kind lacks the sky's parameters; the background colour then shows
    // instead.
    if (sky && sky->shader() != ShaderKind::Sky) sky = nullptr;
    // Water mirrors the sky; without one, the fog colour stands in.
    skyTop = sky ? sky->GetColor("_TopColor") : settings.fogColor;
    skyHorizon = sky ? sky->GetColor("_HorizonColor") : settings.fogColor;
    DrawPass(sky, view, proj);
    CheckGl("frame");
  }

  void SetEye(const Mat4& view, const Mat4& proj) {
    viewProj = proj * view;
    // The inverse view matrix is the camera's placement: its columns are right, up, forward and
    // position. Coming from the view alone, they are not affected by the flip in an offscreen
    // projection.
    const Mat4 camWorld = glm::inverse(view);
    cameraPos = Vec3(camWorld[3]);
    cameraRight = glm::normalize(Vec3(camWorld[0]));
    cameraUp = glm::normalize(Vec3(camWorld[1]));
    cameraForward = glm::normalize(Vec3(camWorld[2]));
    ExtractPlanes();
  }

  /// Collects what the pass's layers hold and draws it with the eye set.
  void DrawPass(const Material* sky, const Mat4& view, const Mat4& proj) {
    // clear() keeps the capacity, so later passes refill the same memory.
    opaque.clear();
    transparent.clear();
    ordered.clear();
    streamVertices.clear();
    streamIndices.clear();
    shadowIndices.clear();
    CollectMeshes();
    CollectSprites();
    CollectParticles();
    BatchOpaque();
    // Both equal the number of opaque items. The sky is drawn when the loop reaches that index,
    // just before the item there, so the blob shadows blend over opaque surfaces and sky alike.
    const size_t skyAt = ordered.size(), shadowAt = ordered.size();
    CollectShadows();
    const bool haveShadows = ordered.size() > shadowAt;
    // Farthest first, because blending is right only over what already lies behind: a depth of 20
    // is drawn before one of 5.
    std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    ordered.insert(ordered.end(), transparent.begin(), transparent.end());
    Upload();
    // Batched casters draw from the streamed vertices, so the upload has to be done by now.
    if (shadowOn) DrawShadowMap(skyAt);

    // Runs one step past the end, so that the sky is still drawn when nothing follows the opaque
    // items, or when there are no items at all.
    for (size_t i = 0; i <= ordered.size(); ++i) {
      if (i == skyAt && sky) DrawSky(*sky, view, proj);
      if (i == ordered.size()) break;
      const bool shadow = haveShadows && i == shadowAt;
      if (shadow) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // A negative offset pulls the blob shadows towards the eye, so they win the depth test
        // against the ground they lie on.
        glPolygonOffset(-1.0f, -2.0f);
      }
      Draw(ordered[i]);
      if (shadow) glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Leaves plain state for whatever draws next. The caches are not updated here; ResetState sets
    // them again before the next pass.
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  /// The sun's depth over the opaque surfaces of the pass (the first
  /// `opaqueEnd` items) that reach its box: each mesh in one draw, whatever
  /// its materials, and the batched meshes together in one more.
  void DrawShadowMap(size_t opaqueEnd) {
    const int before = stats.drawCalls;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    // The scissor of the main view would also cut the clearing and drawing of the map.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, kShadowMapWidth, kShadowMapHeight);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A positive offset pushes the stored depth away from the sun, more on steep slopes, which
    // with kShadowBias keeps lit surfaces from shading themselves in stripes.
    glPolygonOffset(2.0f, 4.0f);
    SetBlend(false);
    // Both sides cast, so an open or mirrored mesh leaves no hole in its shadow.
    SetCull(false, false);
    Program& p = UseProgram(kDepthProgram);
    casters.clear();
    for (size_t i = 0; i < opaqueEnd; ++i) {
      const Item& it = ordered[i];
      if (it.kind == ShaderKind::Water || it.kind == ShaderKind::Sky) continue;
      if (!it.mesh) continue;  // batched: in shadowIndices
      // A mesh of several materials comes once per part: draw it whole, once.
      bool seen = false;
      // Mesh and matrix together identify a placed mesh: a car body and its windows as two
      // sub-meshes share both and go in once, with the full index list.
      for (const Item* c : casters) seen = seen || (c->mesh == it.mesh && c->model == it.model);
      if (seen || !InShadowBox(it.mesh->bounds().Transformed(it.model))) continue;
      casters.push_back(&it);
      if (!it.mesh->GlVertexArray()) continue;
      const GLsizei count = GLsizei(it.mesh->indices.size());
      glUniformMatrix4fv(p.uModel, 1, GL_FALSE, &it.model[0][0]);
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      stats.drawCalls++;
      stats.triangles += int(count / 3);
    }
    if (!shadowIndices.empty()) {
      const Mat4 identity(1.0f);
      // The batched vertices are already in world space.
      glUniformMatrix4fv(p.uModel, 1, GL_FALSE, &identity[0][0]);
      glBindVertexArray(shadowVao);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shadowEbo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shadowIndices.size() * sizeof(uint32_t)), shadowIndices.data(),
                   GL_STREAM_DRAW);
      glDrawElements(GL_TRIANGLES, GLsizei(shadowIndices.size()), GL_UNSIGNED_INT, nullptr);
      stats.drawCalls++;
      stats.triangles += int(shadowIndices.size() / 3);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const glm::ivec4 vp = passViewport;
    // Gives the main view back its viewport and scissor, which the draws after this rely on.
    glViewport(vp.x, vp.y, vp.z, vp.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);
    stats.shadowDrawCalls = stats.drawCalls - before;
  }

  // Draws one view into a target with its own eye, light and layers, without fog, sun shadows or
  // sky. The pass inputs are overwritten; Frame sets its own again, so the two can follow each
  // other in either order.
  bool Offscreen(RenderTexture& target, const OffscreenView& v) {
    if (!Graphics::available() || !EnsureGl()) return false;
    // The main frame's counters stay the main view's.
    const RenderStats mainStats = stats;
    stats = {};
    ++frame;
    // Has to come before Bind, as it binds the default framebuffer.
    ResetState();
    if (!target.Bind()) {
      // The target could not be bound; the main view's counters go back as they were.
      stats = mainStats;
      return false;
    }
    glClearColor(v.background.x, v.background.y, v.background.z, v.background.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Upside down, so the target's rows read top row first like every texture.
    const Mat4 flip = glm::scale(Mat4(1.0f), Vec3(1.0f, -1.0f, 1.0f));
    // Flipped here for culling and drawing alike, and flipY below turns the winding to match; one
    // without the other would show back faces.
    SetEye(v.view, flip * v.projection);
    // The direction must not be zero, as it is normalised.
    lightDir = -glm::normalize(v.lightDirection);
    lightColor = v.lightColor;
    layerMask = v.layerMask;
    flipY = true;
    fogOn = false;
    shadowOn = false;
    ambient = v.ambient;
    DrawPass(nullptr, v.view, flip * v.projection);
    flipY = false;
    layerMask = ~0u;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGl("offscreen pass");
    offscreenStats = stats;
    stats = mainStats;
    return true;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  // Effects come and go in play (a coin's sparks): their list has room for
  // more than a level shows at once from the start.
  impl_->particleSystems.reserve(kParticleSystemRoom);
}
// Defined here, where Impl is complete; unique_ptr needs that to delete it.
Renderer::~Renderer() = default;

void Renderer::Render() { impl_->Frame(); }

// Forgets the components and returns the settings to their defaults. GL objects and the batching
// switch are kept, so the next scene starts without building shaders again.
void Renderer::OnReset() {
  impl_->meshRenderers.clear();
  impl_->sprites.clear();
  impl_->particleSystems.clear();
  impl_->shadows.clear();
  impl_->lights.clear();
  impl_->settings = {};
}

const RenderStats& Renderer::stats() const { return impl_->stats; }
const RenderStats& Renderer::offscreenStats() const { return impl_->offscreenStats; }
bool Renderer::RenderTo(RenderTexture& target, const OffscreenView& view) { return impl_->Offscreen(target, view); }
bool Renderer::dynamicBatching() const { return impl_->batching; }
void Renderer::dynamicBatching(bool on) { impl_->batching = on; }
// A reference to the live values: a change through it is seen by the next pass.
RenderSettingsState& Renderer::settings() { return impl_->settings; }

// Adding does not check for duplicates: a renderer added twice is collected twice and needs two
// removals.
void Renderer::Add(MeshRenderer* r) { impl_->meshRenderers.push_back(r); }
void Renderer::Remove(MeshRenderer* r) { RemoveFrom(impl_->meshRenderers, r); }
void Renderer::Add(SpriteRenderer* s) { impl_->sprites.push_back(s); }
void Renderer::Remove(SpriteRenderer* s) { RemoveFrom(impl_->sprites, s); }
void Renderer::Add(ParticleSystem* p) { impl_->particleSystems.push_back(p); }
void Renderer::Remove(ParticleSystem* p) { RemoveFrom(impl_->particleSystems, p); }
void Renderer::Add(BlobShadow* b) { impl_->shadows.push_back(b); }
void Renderer::Remove(BlobShadow* b) { RemoveFrom(impl_->shadows, b); }
void Renderer::Add(Light* l) { impl_->lights.push_back(l); }
void Renderer::Remove(Light* l) { RemoveFrom(impl_->lights, l); }
Light* Renderer::mainLight() const { return impl_->lights.empty() ? nullptr : impl_->lights.front(); }

}  // namespace engine
