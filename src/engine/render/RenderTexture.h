// RenderTexture: an offscreen colour target with its own depth buffer, for
// pictures drawn from a few objects rather than from the main camera (shop
// icons, a turning preview model). The colour is a GPU-only Texture that
// sprites and the UI can show directly while the target keeps drawing into
// it; ReadPixels copies it out for pictures that must outlive the context.
//
// Rows are stored top row first, like every other Texture: the renderer
// draws into targets upside down (and flips its face winding to match), so
// nothing that shows or reads the colour has to flip it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Texture;

class RenderTexture {
 public:
  RenderTexture(int width, int height);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  /// The colour; stays valid (and shown) for the life of the target.
  const std::shared_ptr<Texture>& texture() const { return color_; }

  /// Binds the target for drawing and sets the viewport to it; false
  /// without a GL context or when the driver refuses the framebuffer.
  bool Bind();
  /// RGBA8, top row first, of what was drawn last; empty without a context.
  std::vector<uint8_t> ReadPixels();

 private:
  bool Ensure();
  void Release();

  int width_, height_;
  std::shared_ptr<Texture> color_;
  unsigned fbo_ = 0;
  unsigned depth_ = 0;
  unsigned generation_ = 0;  // context the names belong to
  bool failed_ = false;
};

}  // namespace engine
