// Texture: RGBA8 pixels kept on the CPU and uploaded to GL on first use or
// after a change. Shared by 3D materials, sprites and the UI. A deferred
// texture knows its size at once but draws its pixels only when something
// first reads, changes or uploads them: headless runs never pay for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba = {});
  /// `draw` fills the (empty) vector with width*height*4 bytes, once, when
  /// the pixels are first needed; a wrong size gives opaque white.
  static std::shared_ptr<Texture> Deferred(int width, int height, std::function<void(std::vector<uint8_t>&)> draw);
  /// A texture drawn into by the GPU (a render target's colour): GlId gives
  /// storage of its size and never uploads; it has no CPU pixels (pixels() is empty).
  static std::shared_ptr<Texture> GpuOnly(int width, int height);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const {
    if (draw_) Materialize();
    return pixels_;
  }
  /// Replaces the pixels (size must be width*height*4); uploaded again on next use.
  void SetPixels(std::vector<uint8_t> rgba);
  uint8_t* MutablePixels() {
    if (draw_) Materialize();
    dirty_ = true;
    return pixels_.data();
  }
  /// False while a deferred texture has not drawn its pixels yet.
  bool pixelsDrawn() const { return !draw_; }
  bool gpuOnly() const { return gpuOnly_; }
  bool linear() const { return linear_; }
  void linear(bool on) {
    linear_ = on;
    dirty_ = true;
  }
  bool repeat() const { return repeat_; }
  void repeat(bool on) {
    repeat_ = on;
    dirty_ = true;
  }
  bool mipmaps() const { return mipmaps_; }
  void mipmaps(bool on) {
    mipmaps_ = on;
    dirty_ = true;
  }

  /// The GL texture name, uploading first if needed; 0 without a GL context.
  unsigned GlId();
  /// Forgets the GL texture (the context is going away).
  void ReleaseGl();

  /// A 1x1 white texture, for untextured draws.
  static std::shared_ptr<Texture> White();

 private:
  void Materialize() const;

  int width_, height_;
  // Drawn on demand, so both may change behind a const accessor.
  mutable std::vector<uint8_t> pixels_;
  mutable std::function<void(std::vector<uint8_t>&)> draw_;
  unsigned gl_ = 0;
  unsigned glGeneration_ = 0;  // context the name belongs to
  bool dirty_ = true;
  bool linear_ = true;
  bool repeat_ = false;
  bool mipmaps_ = false;
  bool gpuOnly_ = false;
};

}  // namespace engine
