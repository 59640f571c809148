/*
 * Turns the active canvases into one shared vertex and index batch and draws it with OpenGL.
 * Render first has BuildBatches walk the canvases into visits_; if that list differs from the last
 * one, batcher_ is refilled from cached or newly populated geometry and PlanDraws lists the GL
 * draws. Draw then issues that list, uploading only when batchBuilds_ has moved past
 * uploadedBuild_. GL objects are made on the first draw in a context and made again when the
 * context generation changes.
 */
#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>
#include <algorithm>

#include <cstddef>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

// The bodies use only GLSL ES 3.00 features; the version line is the
// renderer's (GLSL 3.30 on the desktop, ES 3.00 in the browser).

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSlot;
layout(location = 4) in vec4 aClip;
uniform vec2 uCanvasSize;
out vec2 vUv;
out vec4 vColor;
out vec2 vPosition;
flat out float vSlot;
flat out vec4 vClip;
void main() {
  vUv = aUv;
  vColor = aColor;
  vPosition = aPosition;
  vSlot = aSlot;
  vClip = aClip;
  gl_Position = vec4(aPosition / uCanvasSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One texture: the usual case, as sprites and glyphs share an atlas.
constexpr const char* kFragmentShader1 = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vPosition;
flat in float vSlot;
flat in vec4 vClip;
uniform sampler2D uTex0;
out vec4 fragColor;
void main() {
  if (vPosition.x < vClip.x || vPosition.y < vClip.y || vPosition.x > vClip.z || vPosition.y > vClip.w) discard;
  fragColor = textureLod(uTex0, vUv, 0.0) * vColor;
}
)";

// Up to four textures picked per vertex (sampler arrays cannot be indexed
// by a variable within GLSL ES 3.00). Software renderers run every branch,
// so calls with one texture use the shader above.
constexpr const char* kFragmentShader4 = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vPosition;
flat in float vSlot;
flat in vec4 vClip;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uTex2;
uniform sampler2D uTex3;
out vec4 fragColor;
void main() {
  if (vPosition.x < vClip.x || vPosition.y < vClip.y || vPosition.x > vClip.z || vPosition.y > vClip.w) discard;
  vec4 t;
  if (vSlot < 0.5) t = textureLod(uTex0, vUv, 0.0);
  else if (vSlot < 1.5) t = textureLod(uTex1, vUv, 0.0);
  else if (vSlot < 2.5) t = textureLod(uTex2, vUv, 0.0);
  else t = textureLod(uTex3, vUv, 0.0);
  fragColor = t * vColor;
}
)";

}  // namespace

UiRenderer::~UiRenderer() { ReleaseGl(); }

// The visit lists hold raw Graphic pointers and draws_ raw Texture pointers, so they are dropped
// together with the batch built from them.
void UiRenderer::OnReset() {
  ReleaseGl();
  visits_.clear();
  lastVisits_.clear();
  draws_.clear();
  haveBatch_ = false;
  batcher_.Clear();
}

void UiRenderer::Invalidate() {
  // The count feeds Epoch and so every key, which makes the per-graphic caches miss. Clearing
  // haveBatch_ alone would only append the same cached geometry again.
  ++invalidations_;
  haveBatch_ = false;
}

uint64_t UiRenderer::Epoch() const {
  // Glyph uvs are only valid until the atlas is wiped.
  const FontLibrary* fonts = Runtime::TryGetSystem<FontLibrary>();
  const uint64_t atlas = fonts ? fonts->atlasGeneration() : 0;
  const SpriteLibrary* sprites = Runtime::TryGetSystem<SpriteLibrary>();
  const uint64_t sheet = sprites ? sprites->defaultSheetVersion() : 0;
  // Packs three counters into one value: atlas from bit 0, sheet from bit 20, invalidations from
  // bit 40. They stay in separate fields while atlas and sheet are below 2^20; sheet 2 with atlas
  // 3 gives 2 * 1048576 + 3 = 2097155.
  return (invalidations_ << 40) ^ (sheet << 20) ^ atlas;
}

void UiRenderer::ReleaseGl() {
  // Names of a context that is gone are not ours to delete.
  if (Graphics::available() && glGeneration_ == Graphics::contextGeneration()) {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
  }
  // The programs know their own context.
  program_.reset();
  program4_.reset();
  vao_ = vbo_ = ibo_ = 0;
  // Forces an upload into the next set of buffers: batchBuilds_ is at least 1 whenever there is a
  // batch to draw, so it cannot equal 0 then.
  uploadedBuild_ = 0;
}

void UiRenderer::Render() {
  // Headless, nothing would ever read the batches: build none (the layout
  // still runs for input in EventSystem).
  if (!Graphics::available()) return;
  BuildBatches();
  Draw();
}

// Depth first, a node's graphics before its children's, so children are drawn over their parent.
// The state is passed by value, so what one child does to it never reaches its siblings. The start
// node skips UiEnterChild because UiCanvasStart has already made its state.
void UiRenderer::Walk(GameObject* go, const RectTransform* rt, UiNodeState s, bool isStart, float scale) {
  if (!go->activeInHierarchy()) return;
  if (!isStart) UiEnterChild(go, rt, s);
  // Leaves out the whole subtree, not only this node's graphics, as the loop over the children is
  // not reached.
  if (s.alpha <= 0.0f || s.clip.width <= 0.0f || s.clip.height <= 0.0f) return;
  if (rt) {
    for (Graphic* g : rt->parts().graphics) {
      if (!g->alive() || !g->isActiveAndEnabled()) continue;
      UiGeometryKey key;
      key.m = Affine2::From(s.toCanvas);
      key.rect = s.rect;
      key.clip = s.clip;
      key.alpha = s.alpha;
      key.scale = scale;
      key.version = g->drawVersion();
      key.epoch = epoch_;
      visits_.push_back({g, key});
    }
  }
  for (auto& ch : go->children()) {
    const RectTransform* crt = RectTransform::Find(ch.get());
    if (UiIsNestedCanvas(crt)) continue;  // its own layer, in its own order
    Walk(ch.get(), crt, s, false, scale);
  }
}

void UiRenderer::BuildBatches() {
  visits_.clear();
  // Read once, before any Populate runs. If the atlas generation moves during the build, the keys
  // still carry the older epoch, so the next build matches none of them and populates afresh.
  epoch_ = Epoch();
  std::vector<Canvas*>& canvases = canvases_;
  Canvas::ActiveCanvases(canvases);
  // Must come before the walk, which copies rects and matrices into the keys.
  if (!canvases.empty()) Canvas::ForceUpdateCanvases();
  const float scale = Canvas::scaleFactor();
  for (Canvas* c : canvases) Walk(c->gameObject(), RectTransform::Find(c->gameObject()), UiCanvasStart(c), true, scale);

  stats_.canvases = int(canvases.size());
  stats_.graphics = int(visits_.size());
  stats_.populated = 0;
  stats_.rebuilt = false;
  // On this return the draw call, vertex, triangle and culled figures keep their values from the
  // last rebuild, which still describe the batch. Order counts in the comparison, so two graphics
  // changing places cause a rebuild.
  if (haveBatch_ && visits_ == lastVisits_) return;  // the same graphics, each as it was: the same batch

  batcher_.Clear();
  for (const Visit& v : visits_) {
    UiGraphicCache& cache = v.graphic->drawCache();
    if (cache.valid && cache.key == v.key) {
      batcher_.Append(cache.geometry);
      continue;
    }
    const UiGeometryKey& k = v.key;
    batcher_.BeginGraphic(k.m, k.alpha, k.clip, k.scale, k.rect);
    batcher_.BeginCapture(cache.geometry);
    v.graphic->Populate(batcher_);
    batcher_.EndCapture();
    // Keyed by the version from before Populate: should Populate itself
    // change the graphic, the next build sees a new version and runs it again.
    cache.key = k;
    cache.valid = true;
    ++stats_.populated;
  }
  // Swapping keeps the storage of both vectors for later frames. From here on visits_ holds the
  // older list, which the next build clears.
  std::swap(visits_, lastVisits_);
  haveBatch_ = true;
  ++batchBuilds_;
  stats_.rebuilt = true;
  PlanDraws();
  stats_.drawCalls = int(draws_.size());
  stats_.vertices = int(batcher_.vertices().size());
  stats_.triangles = int(batcher_.indices().size() / 3);
  stats_.culled = batcher_.culled();
}

// Turns each batch call into GL draws. A call of ten triangles, six on texture A and then four on
// B, becomes a run of 18 indices and a run of 12, in that order so that overlaps blend as before.
void UiRenderer::PlanDraws() {
  draws_.clear();
  const auto& calls = batcher_.drawCalls();
  const auto& idx = batcher_.indices();
  const auto& verts = batcher_.vertices();
  for (size_t c = 0; c < calls.size(); ++c) {
    const UiDrawCall& call = calls[c];
    if (call.indexCount == 0) continue;
    if (call.textureCount <= 1) {
      draws_.push_back({call.firstIndex, call.indexCount, call.textures[0], c, false});
      continue;
    }
    // Runs of triangles on one texture, in draw order.
    const size_t before = draws_.size();
    bool split = true;
    for (uint32_t i = call.firstIndex; i < call.firstIndex + call.indexCount; i += 3) {
      // The slot is stored as a float, so adding 0.5 before the cast rounds to the nearest whole
      // slot. The triangle's first vertex speaks for all three.
      const int slot = int(verts[idx[i]].slot + 0.5f);
      Texture* tex = call.textures[size_t(std::clamp(slot, 0, call.textureCount - 1))];
      // The size test keeps a run from growing into the draw of an earlier call, which may use the
      // same texture.
      if (draws_.size() > before && draws_.back().texture == tex) {
        draws_.back().indexCount += 3;
        continue;
      }
      // Reached when a 25th run would be needed: 24 runs, or 23 texture changes, are still split.
      if (int(draws_.size() - before) == kSplitRuns) {
        split = false;
        break;
      }
      draws_.push_back({i, 3, tex, c, false});
    }
    if (!split) {
      // Takes back the runs already planned for this call, or their triangles would be drawn
      // twice.
      draws_.resize(before);
      draws_.push_back({call.firstIndex, call.indexCount, nullptr, c, true});
    }
  }
}

std::unique_ptr<ShaderProgram> UiRenderer::Link(const char* name, const char* fragmentBody, int slots,
                                                int& canvasSizeLocation) {
  ShaderProgram::Result built = ShaderProgram::Build(name, kVertexShader, fragmentBody);
  if (!built.program) {
    Log::Error("UiRenderer: {}", built.error);
    return nullptr;
  }
  // glUniform1i acts on the program in use, so this comes first. Sampler units are stored in the
  // program and need setting only once.
  built.program->Use();
  canvasSizeLocation = built.program->Uniform("uCanvasSize");
  for (int i = 0; i < slots; ++i) glUniform1i(built.program->Uniform(("uTex" + std::to_string(i)).c_str()), i);
  return std::move(built.program);
}

bool UiRenderer::EnsureGl() {
  if (program_ && glGeneration_ == Graphics::contextGeneration()) return true;
  if (program_) ReleaseGl();  // a new context: build afresh, upload again
  // A failed build is not tried again in the same context, which would compile and log the error
  // every frame. A new context gets a fresh attempt.
  if (glFailed_ && glGeneration_ == Graphics::contextGeneration()) return false;
  glGeneration_ = Graphics::contextGeneration();
  glFailed_ = false;
  program_ = Link("UI", kFragmentShader1, 1, uCanvasSize_);
  if (program_) program4_ = Link("UI four-texture", kFragmentShader4, UiDrawCall::kSlots, uCanvasSize4_);
  if (!program_ || !program4_) {
    // The tests at the top look at program_ alone, so it must not outlive a failure of the
    // four-texture program.
    program_.reset();
    glFailed_ = true;
    return false;
  }

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  // The vertex array records the attribute pointers and the index buffer binding made while it is
  // bound, so Draw need only bind vao_.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // Four bytes normalised to 0 to 1, so the shader reads 255 as 1.0 and 51 as 0.2.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, slot)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, clip)));
  glBindVertexArray(0);
  return true;
}

void UiRenderer::Draw() {
  if (!Graphics::available() || batcher_.indices().empty()) return;
  if (!EnsureGl()) return;
  const glm::ivec4 vp = Graphics::viewport();
  glViewport(vp.x, vp.y, vp.z, vp.w);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that coverage adds up: alpha 0.5 over an opaque target gives 0.5
  // + 1 * 0.5 = 1. With the colour factors it would fall to 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  const Vec2 canvasSize = Canvas::size();
  program4_->Use();
  glUniform2f(uCanvasSize4_, canvasSize.x, canvasSize.y);
  // The one-texture program is made current last, to agree with the starting value of `current`
  // below.
  program_->Use();
  glUniform2f(uCanvasSize_, canvasSize.x, canvasSize.y);
  unsigned current = program_->id();
  glBindVertexArray(vao_);
  if (uploadedBuild_ != batchBuilds_) {
    // A batch that did not change is still in the buffers from its last upload.
    const auto& v = batcher_.vertices();
    const auto& idx = batcher_.indices();
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(UiVertex)), v.data(), GL_DYNAMIC_DRAW);
    // The index buffer binding belongs to the bound vertex array, so vao_ has to be bound before
    // this.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_DYNAMIC_DRAW);
    uploadedBuild_ = batchBuilds_;
    ++uploads_;
  }

  const auto& calls = batcher_.drawCalls();
  for (const GlDraw& d : draws_) {
    const UiDrawCall& call = calls[d.call];
    const bool four = d.allTextures;
    const unsigned want = four ? program4_->id() : program_->id();
    if (want != current) glUseProgram(current = want);
    const int slots = four ? UiDrawCall::kSlots : 1;
    for (int i = 0; i < slots; ++i) {
      // Units beyond the call's textures get its first one, so none keeps a binding from an
      // earlier draw. With two textures the four units hold 0, 1, 0, 0.
      Texture* t = four ? call.textures[size_t(i < call.textureCount ? i : 0)] : d.texture;
      glActiveTexture(GLenum(GL_TEXTURE0 + i));
      glBindTexture(GL_TEXTURE_2D, t ? t->GlId() : 0);
    }
    // The last argument is a byte offset into the index buffer: firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(d.firstIndex) * sizeof(uint32_t)));
  }
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  // Depth writes go back on because glClear leaves the depth buffer alone while the mask is off.
  // The depth test, culling, scissor and stencil stay disabled and blending stays enabled, so
  // later passes must set what they need.
  glDepthMask(GL_TRUE);
#ifndef NDEBUG
  // GL keeps an error flag until it is read, so the code logged here may come from a call made
  // before this method.
  if (const GLenum err = glGetError(); err != GL_NO_ERROR) Log::Error("UI draw left GL error 0x{:x}", unsigned(err));
#endif
}

}  // namespace engine
