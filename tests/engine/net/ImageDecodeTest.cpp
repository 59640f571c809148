// Decoding under caps: a header that claims a huge picture is refused from
// the header alone.
#include <gtest/gtest.h>

#include "LocalHttpServer.h"
#include "engine/net/ImageDecode.h"

using engine::DecodeImage;
using engine::ImageLimits;

namespace {
// PNG's IHDR width and height are big-endian at bytes 16..23; stb_image does
// not check the chunk's CRC, so a patched header reads as the claim it makes.
std::string WithClaimedSize(std::string png, uint32_t w, uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[size_t(16 + i)] = char((w >> (24 - 8 * i)) & 0xff);
    png[size_t(20 + i)] = char((h >> (24 - 8 * i)) & 0xff);
  }
  return png;
}
}  // namespace

TEST(ImageDecode, AcceptsWhatFitsAndRefusesTheRest) {
  const std::string png = nettest::MakePng(4, 3);
  ImageLimits limits;
  std::string why;
  auto ok = DecodeImage(png, limits, &why);
  ASSERT_TRUE(ok) << why;
  EXPECT_EQ(ok->width, 4);
  EXPECT_EQ(ok->height, 3);
  EXPECT_EQ(ok->rgba.size(), 4u * 3u * 4u);

  struct Case {
    std::string bytes;
    const char* expectInReason;
  } cases[] = {
      {"", "empty"},
      {"GIF89a", "broken image"},
      {"plain text, not a picture", "not a readable image"},
      {png.substr(0, 40), "broken image"},
      {WithClaimedSize(png, 100000, 100000), ""},  // stb itself refuses this one
      {WithClaimedSize(png, 5000, 5000), "over the limit"},
      {WithClaimedSize(png, 4, 3000), "over the limit"},
      {std::string(limits.maxBytes + 1, '\0'), "over the cap"},
  };
  for (const Case& c : cases) {
    why.clear();
    EXPECT_FALSE(DecodeImage(c.bytes, limits, &why)) << c.expectInReason;
    EXPECT_NE(why.find(c.expectInReason), std::string::npos) << c.expectInReason << " / " << why;
  }
}
