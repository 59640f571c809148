/*
 * Holds an image on the CPU and mirrors it in a GL texture. Changes only set dirty_; GlId does the
 * GL work later, creating the name, running a pending draw callback and uploading. Names are tied
 * to a context generation, so GlId makes a new one after the context is replaced.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include "engine/render/Graphics.h"

namespace engine {

Texture::Texture(int w, int h, std::vector<uint8_t> rgba) : width_(w), height_(h), pixels_(std::move(rgba)) {
  // A missing or wrongly sized buffer becomes opaque white; 2x2 needs exactly 16 bytes.
  if (pixels_.size() != size_t(w) * size_t(h) * 4) pixels_.assign(size_t(w) * size_t(h) * 4, 255);
}

std::shared_ptr<Texture> Texture::Deferred(int w, int h, std::function<void(std::vector<uint8_t>&)> draw) {
  // Built with a 1x1 buffer: the full one is only allocated when drawn.
  auto t = std::make_shared<Texture>(1, 1);
  t->width_ = w;
  t->height_ = h;
  t->pixels_.clear();
  t->draw_ = std::move(draw);
  return t;
}

std::shared_ptr<Texture> Texture::GpuOnly(int w, int h) {
  auto t = std::make_shared<Texture>(1, 1);
  t->width_ = w;
  t->height_ = h;
  t->gpuOnly_ = true;
  t->pixels_.clear();
  return t;
}

void Texture::Materialize() const {
  // The callback is cleared before it runs, so reading pixels() from inside it cannot start a
  // second draw.
  auto draw = std::move(draw_);
  draw_ = nullptr;
  pixels_.clear();
  draw(pixels_);
  if (pixels_.size() != size_t(width_) * size_t(height_) * 4) pixels_.assign(size_t(width_) * size_t(height_) * 4, 255);
}

Texture::~Texture() {
  // In a newer context the same number may name another texture, so only the matching generation
  // deletes it.
  if (gl_ && Graphics::available() && glGeneration_ == Graphics::contextGeneration()) glDeleteTextures(1, &gl_);
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  if (gpuOnly_ || rgba.size() != size_t(width_) * size_t(height_) * 4) return;
  // Drops a pending deferred draw, which would otherwise overwrite the new pixels.
  draw_ = nullptr;
  pixels_ = std::move(rgba);
  dirty_ = true;
}

unsigned Texture::GlId() {
  if (!Graphics::available()) return 0;
  // A name from a context that has since been replaced is not ours to use.
  if (gl_ && glGeneration_ != Graphics::contextGeneration()) gl_ = 0;
  if (!gl_) {
    glGenTextures(1, &gl_);
    glGeneration_ = Graphics::contextGeneration();
    dirty_ = true;
  }
  if (dirty_) {
    if (draw_) Materialize();
    glBindTexture(GL_TEXTURE_2D, gl_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Null data allocates storage without filling it. Filter and wrap changes also come through
    // here, so they respecify the whole image.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 gpuOnly_ ? nullptr : pixels_.data());
    const GLint wrap = repeat_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = linear_ ? GL_LINEAR : GL_NEAREST;
    // Only minification has mipmap modes, so magnification uses the plain filter.
    const GLint min = mipmaps_ ? (linear_ ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    dirty_ = false;
  }
  return gl_;
}

void Texture::ReleaseGl() {
  gl_ = 0;
  dirty_ = true;
}

std::shared_ptr<Texture> Texture::White() {
  static std::shared_ptr<Texture> white = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
  return white;
}

}  // namespace engine
