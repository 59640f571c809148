/*
 * Reads the back buffer of the default framebuffer into a tightly packed RGBA image and writes
 * such images as PNG. Capture returns an empty image when there is no context or the drawable has
 * no area, and WritePng turns that into a logged failure, so the two chain without a check in
 * between.
 */
#include "engine/render/Screenshot.h"

#include <epoxy/gl.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"

// The only place the PNG writer's implementation is compiled; kept static so
// another module's copy cannot clash with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

PixelImage Screenshot::Capture() {
  PixelImage img;
  if (!Graphics::available()) return img;
  const glm::ivec2 size = Graphics::drawableSize();
  if (size.x <= 0 || size.y <= 0) return img;
  img.width = size.x;
  img.height = size.y;
  img.rgba.resize(size_t(size.x) * size_t(size.y) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows must be packed without padding: at an alignment of 8, a width of 3 would take 16 bytes
  // per row instead of 12 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL reads bottom row first.
  const size_t row = size_t(size.x) * 4;
  std::vector<uint8_t> tmp(row);
  // Stops at the middle: with height 5, rows 0 and 4, then 1 and 3 are swapped, and row 2 stays.
  for (int y = 0; y < size.y / 2; ++y) {
    uint8_t* a = &img.rgba[size_t(y) * row];
    uint8_t* b = &img.rgba[size_t(size.y - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return img;
}

bool Screenshot::WritePng(const PixelImage& image, const std::string& path) {
  if (image.empty()) {
    Log::Error("Screenshot: nothing to write to {}", path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    Log::Error("Screenshot: cannot write {}", path);
    return false;
  }
  return true;
}

bool Screenshot::WritePng(const std::string& path) { return WritePng(Capture(), path); }

}  // namespace engine
