// Texture: RGBA8 pixels kept on the CPU and uploaded to GL on first use or
// after a change. Shared by 3D materials, sprites and the UI.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba = {});
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// Replaces the pixels (size must be width*height*4); uploaded again on next use.
  void SetPixels(std::vector<uint8_t> rgba);
  uint8_t* MutablePixels() {
    dirty_ = true;
    return pixels_.data();
  }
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
  int width_, height_;
  std::vector<uint8_t> pixels_;
  unsigned gl_ = 0;
  unsigned glGeneration_ = 0;  // context the name belongs to
  bool dirty_ = true;
  bool linear_ = true;
  bool repeat_ = false;
  bool mipmaps_ = false;
};

}  // namespace engine
