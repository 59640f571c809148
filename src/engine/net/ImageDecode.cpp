/*
 * Turns an encoded picture into RGBA pixels with stb_image, running its checks from cheap to
 * costly: byte count, then the size in the header, then the full decode. Each refusal leaves
 * through Fail, which writes the reason only when the caller passed a string and gives back the
 * empty optional. After a successful load stb's buffer belongs to this code, so both exits from
 * there free it.
 */
#include "engine/net/ImageDecode.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>

namespace engine {

namespace {
std::nullopt_t Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}
}  // namespace

std::optional<DecodedImage> DecodeImage(std::string_view bytes, const ImageLimits& limits, std::string* error) {
  if (bytes.empty()) return Fail(error, "empty image");
  // stb_image takes the length as an int, so INT_MAX bounds it even when maxBytes is larger.
  if (bytes.size() > limits.maxBytes || bytes.size() > size_t(INT_MAX))
    return Fail(error, "image of " + std::to_string(bytes.size()) + " bytes is over the cap of " +
                           std::to_string(limits.maxBytes));
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = int(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &channels))
    return Fail(error,
                std::string("not a readable image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
  if (w <= 0 || h <= 0) return Fail(error, "broken image: no size in its header");
  if (w > limits.maxWidth || h > limits.maxHeight)
    return Fail(error, "image of " + std::to_string(w) + "x" + std::to_string(h) + " is over the limit of " +
                           std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight));
  int dw = 0, dh = 0;
  // The 4 forces four channels whatever the file holds; the copy below relies on it.
  stbi_uc* px = stbi_load_from_memory(data, len, &dw, &dh, &channels, 4);
  if (!px)
    return Fail(error, std::string("broken image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
  // The header and the decoder agree for every format stb reads; a file that
  // lies anyway is refused rather than trusted for the buffer size.
  if (dw != w || dh != h) {
    stbi_image_free(px);
    return Fail(error, "broken image: size changed while decoding");
  }
  DecodedImage out;
  out.width = w;
  out.height = h;
  out.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return out;
}

}  // namespace engine
