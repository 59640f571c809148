// Screenshots: the frame just drawn, read back from the GL back buffer.
// Capture after the frame's rendering and before Present (the swap leaves
// the back buffer undefined).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// RGBA8 pixels, top row first.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return rgba.empty(); }
  /// The pixel at (x, y) from the top left; x and y must be inside.
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

class Screenshot {
 public:
  /// The whole drawable; empty without a GL context.
  static PixelImage Capture();
  /// Captures and writes a PNG; false (and logged) on failure.
  static bool WritePng(const std::string& path);
  static bool WritePng(const PixelImage& image, const std::string& path);
};

}  // namespace engine
