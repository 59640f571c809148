#include "engine/render/RenderTexture.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), color_(Texture::GpuOnly(width_, height_)) {
  color_->linear(true);
}

RenderTexture::~RenderTexture() { Release(); }

void RenderTexture::Release() {
  // Names are deleted only in the context that made them; in a newer one the same numbers may
  // belong to other objects.
  if (fbo_ && Graphics::available() && generation_ == Graphics::contextGeneration()) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &depth_);
  }
  fbo_ = depth_ = 0;
}

bool RenderTexture::Ensure() {
  if (!Graphics::available()) return false;
  if (fbo_ && generation_ == Graphics::contextGeneration()) return true;
  if (failed_ && generation_ == Graphics::contextGeneration()) return false;
  // Names from a context that is gone are not ours to delete.
  fbo_ = depth_ = 0;
  generation_ = Graphics::contextGeneration();
  failed_ = false;
  const unsigned color = color_->GlId();
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // A context the browser has just taken away answers every check with a
  // refusal, before the platform hears of the loss: no framebuffer of it
  // exists any more. That is no fault of ours; the next context tries again.
  const bool lost = !glIsFramebuffer(fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (lost)
      Log::Info("RenderTexture: the GL context is gone; {}x{} waits for the next one", width_, height_);
    else
      Log::Error("RenderTexture: framebuffer {}x{} incomplete (0x{:x})", width_, height_, unsigned(status));
    Release();
    failed_ = true;
    return false;
  }
  return true;
}

bool RenderTexture::Bind() {
  if (!Ensure()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  return true;
}

std::vector<uint8_t> RenderTexture::ReadPixels() {
  std::vector<uint8_t> out;
  if (!Ensure()) return out;
  // Four bytes a pixel: 64 x 32 gives 8192 bytes.
  out.resize(size_t(width_) * size_t(height_) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Drawn upside down, so GL's bottom-first rows come out top row first.
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return out;
}

}  // namespace engine
