// Painting skips the blocks of a sprite a shape cannot reach: the pixels
// must be exactly those of visiting every pixel, for every kind of shape,
// soft edges, erasing, and sizes that are no multiple of the block.
#include <gtest/gtest.h>

#include "engine/ui/SpritePaint.h"

using namespace engine;

namespace {

// Every pixel, the same formulas as painting.
void FillEveryPixel(SpritePaint& p, const Sdf& sdf, Vec4 color, float soft) {
  p.ForEach([&](Vec4& dst, Vec2 q) {
    const float cov = Clamp01(0.5f - sdf(q) / soft) * color.w;
    if (cov > 0.0f) dst = Vec4(Vec3(color) * cov, cov) + dst * (1.0f - cov);
  });
}
void EraseEveryPixel(SpritePaint& p, const Sdf& sdf) {
  p.ForEach([&](Vec4& dst, Vec2 q) { dst *= (1.0f - Clamp01(0.5f - sdf(q))); });
}

TEST(SpritePaint, SkippingEmptyBlocksPaintsTheSamePixels) {
  using namespace sdf;
  struct Case {
    const char* name;
    int w, h;
    Sdf shape;
    float soft;
  };
  const Case cases[] = {
      {"circle", 64, 64,
       [](Vec2 q) {
         return Circle(q, {32, 32}, 20);
       },
       1.0f},
      {"thin ring, odd size", 37, 53,
       [](Vec2 q) {
         return Ring(q, {18, 26}, 15, 0.6f);
       },
       1.0f},
      {"rounded box, soft", 90, 30,
       [](Vec2 q) {
         return Box(q, {45, 15}, {35, 8}, 6);
       },
       6.0f},
      {"polygon grown", 50, 50,
       [](Vec2 q) {
         return Polygon(q, {{10, 10}, {10, 40}, {42, 25}}) - 3.0f;
       },
       1.0f},
      {"arc", 64, 64,
       [](Vec2 q) {
         return Arc(q, {32, 32}, 22, 3, 20, 250);
       },
       1.0f},
      {"subtraction", 64, 40,
       [](Vec2 q) {
         return Subtract(Box(q, {32, 20}, {28, 16}, 4), Circle(q, {32, 20}, 10));
       },
       1.0f},
      {"a dot at a corner", 40, 40,
       [](Vec2 q) {
         return Circle(q, {1, 39}, 1.5f);
       },
       1.0f},
      {"everywhere", 12, 9, [](Vec2) { return -10.0f; }, 1.0f},
  };
  for (const Case& c : cases) {
    SpritePaint painted(c.w, c.h), reference(c.w, c.h);
    const Vec4 colour(0.9f, 0.4f, 0.2f, 0.8f);
    painted.Fill(c.shape, Vec4(1.0f));
    FillEveryPixel(reference, c.shape, Vec4(1.0f), 1.0f);
    painted.Fill(c.shape, colour, c.soft);
    FillEveryPixel(reference, c.shape, colour, c.soft);
    const Sdf hole = [&c](Vec2 q) { return Circle(q, {float(c.w) * 0.4f, float(c.h) * 0.6f}, 5); };
    painted.Erase(hole);
    EraseEveryPixel(reference, hole);
    int differing = 0;
    for (size_t i = 0; i < painted.px.size(); ++i) differing += painted.px[i] != reference.px[i];
    EXPECT_EQ(differing, 0) << c.name;
  }
}

}  // namespace
