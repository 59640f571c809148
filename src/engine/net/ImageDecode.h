// Decoding downloaded pictures with stb_image under caps: the header is read
// first, so a picture that claims huge dimensions is refused before any pixel
// memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ImageLimits {
  /// Largest width and height accepted, in pixels.
  int maxWidth = 2048;
  int maxHeight = 2048;
  /// Largest encoded file accepted (also the download's body cap), in bytes.
  size_t maxBytes = size_t(2) << 20;
};

/// RGBA8 pixels, rows top-down.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

/// The picture, or none with the reason in `error` (too many bytes, not a
/// picture stb_image knows, dimensions over the limits, a broken file).
std::optional<DecodedImage> DecodeImage(std::string_view bytes, const ImageLimits& limits,
                                        std::string* error = nullptr);

}  // namespace engine
