/*
 * Draws the built-in sprites from distance functions and packs them into one square atlas. Defs
 * lists each sprite with its size, slicing and drawing function, Layout finds places from the
 * sizes alone, and AtlasPixels paints everything into those places. RegisterBuiltIns hands the
 * library sprites on a deferred texture, so painting waits until the texture asks for its pixels.
 * Placement and AtlasPixels keep their results for the life of the process, and both the sprite
 * rects and the pixels come from the one stored layout, so they agree.
 */
#include "engine/ui/UiSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

// Signed distances in pixels, negative inside. Drawing coordinates have the
// origin at the bottom left of the sprite, y up.
float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// Rounded rectangle; `half` is the full half size, so a larger radius rounds the corners without
// growing the box. With half (10, 10) and radius 3, a point 12 to the right of the centre has q =
// (5, -7) and distance 5 - 3 = 2. The min term supplies the distance inside, giving -10 at the
// centre.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
  const Vec2 q = glm::abs(p - c) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A line with round ends: the point is projected onto a-b, the projection is clamped to the ends,
// and r is taken off the distance. The ends must differ, as the squared length is a divisor.
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
  return glm::length(pa - ba * h) - r;
}

// Takes the nearest edge by squared distance, with one square root at the end. The sign flips for
// each edge crossed by a horizontal ray from p, so an odd count means inside and the points may
// run either way round. Neighbouring points must differ, since each edge's squared length is a
// divisor.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * Clamp01(glm::dot(w, e) / glm::dot(e, e));
    d = std::min(d, glm::dot(b, b));
    // One end of the edge is tested with >= and the other with <, so a corner exactly level with p
    // is counted for one of two edges passing through it, not for both.
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float Ring(Vec2 p, Vec2 c, float r, float halfWidth) { return std::abs(glm::length(p - c) - r) - halfWidth; }

// A ring between two angles (degrees, counter-clockwise from +x) with round caps.
float Arc(Vec2 p, Vec2 c, float r, float halfWidth, float a0, float a1) {
  const Vec2 d = p - c;
  float ang = std::atan2(d.y, d.x) * kRad2Deg;
  while (ang < a0) ang += 360.0f;
  if (ang <= a1) return Ring(p, c, r, halfWidth);
  const Vec2 e0 = c + r * Vec2(std::cos(a0 * kDeg2Rad), std::sin(a0 * kDeg2Rad));
  const Vec2 e1 = c + r * Vec2(std::cos(a1 * kDeg2Rad), std::sin(a1 * kDeg2Rad));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}

float Union(float a, float b) { return std::min(a, b); }
// Negating b swaps its inside and outside, so the larger value is negative just where a point is
// in a and not in b.
float Subtract(float a, float b) { return std::max(a, -b); }
float Intersect(float a, float b) { return std::max(a, b); }

using Sdf = std::function<float(Vec2)>;

// A small premultiplied RGBA canvas; shapes are composited "over" with
// coverage from the distance (one pixel of anti-aliasing).
struct Paint {
  int w, h;
  // Colours are stored already multiplied by their alpha, row by row from the top of the drawing.
  std::vector<Vec4> px;
  Vec3 base;  // colour given to fully transparent pixels, so filtering does not fringe

  Paint(int width, int height, Vec3 baseColor = Vec3(1.0f))
      : w(width), h(height), px(size_t(width) * size_t(height), Vec4(0.0f)), base(baseColor) {}

  template <class F>
  void ForEach(F&& f) {
    // Samples at pixel centres and turns y around: in a sprite 64 high, the first row is drawn
    // with y 63.5 and the last with 0.5.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f(px[size_t(y) * size_t(w) + size_t(x)], Vec2(float(x) + 0.5f, float(h - y) - 0.5f));
  }
  // `soft` is the width in pixels of the fade across the edge. Coverage is 0.5 on the outline
  // itself; with soft 18 it reaches 1 at 9 pixels inside and 0 at 9 pixels outside.
  void Fill(const Sdf& sdf, Vec4 color, float soft = 1.0f) {
    ForEach([&](Vec4& dst, Vec2 p) {
      const float cov = Clamp01(0.5f - sdf(p) / soft) * color.w;
      if (cov <= 0.0f) return;
      const Vec4 src(Vec3(color) * cov, cov);
      // What is already there keeps the share the new colour leaves uncovered, so later fills lie
      // over earlier ones.
      dst = src + dst * (1.0f - cov);
    });
  }
  void Erase(const Sdf& sdf) {
    ForEach([&](Vec4& dst, Vec2 p) {
      const float cov = Clamp01(0.5f - sdf(p));
      dst *= (1.0f - cov);
    });
  }
};

// A sprite as start-up needs it (name, size, slicing) plus how to draw its
// pixels, which only a frame that renders needs.
struct Def {
  std::string name;
  int w, h;
  std::function<void(Paint&)> draw;
  Vec4 border{0.0f};
  Rect inner;                // sub-rectangle used as the sprite (empty: all of it)
  Vec3 base = Vec3(1.0f);    // colour of fully transparent pixels
  // Place of the sprite's first pixel in the atlas, filled in by Layout.
  int x = 0, y = 0;
};

Vec4 White() { return Vec4(1.0f); }

// Icons are plain white, so the colour of the image showing them, which the UI shader multiplies
// in, becomes their colour.
std::function<void(Paint&)> Icon(Sdf sdf) {
  return [sdf = std::move(sdf)](Paint& p) { p.Fill(sdf, White()); };
}

// Ten corners 36 degrees apart, starting straight up and alternating between the outer and inner
// radius. That gives five tips.
std::vector<Vec2> Star(Vec2 c, float outer, float inner) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    const float a = (90.0f + 36.0f * float(i)) * kDeg2Rad;
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

// Shared by the sound on and off icons, so the speaker does not shift when one replaces the other.
float Speaker(Vec2 p) {
  return Union(Box(p, {36, 64}, {12, 16}, 3), Polygon(p, {{44, 48}, {70, 24}, {70, 104}, {44, 80}}) - 2.0f);
}

float Note(Vec2 p) {
  float d = Union(Circle(p, {42, 38}, 14), Circle(p, {88, 48}, 14));
  d = Union(d, Segment(p, {53, 40}, {53, 100}, 5));
  d = Union(d, Segment(p, {99, 50}, {99, 110}, 5));
  return Union(d, Polygon(p, {{48, 92}, {104, 102}, {104, 118}, {48, 108}}));
}

// The order here is the order of BuiltInNames and of registration, though not of the places in the
// atlas. The drawing functions are only stored at this point; none of them runs.
std::vector<Def> Defs() {
  std::vector<Def> out;
  auto add = [&](std::string name, int w, int h, std::function<void(Paint&)> draw, Vec4 border = Vec4(0.0f),
                 Rect inner = {}, Vec3 base = Vec3(1.0f)) {
    out.push_back({std::move(name), w, h, std::move(draw), border, inner, base});
  };
  auto icon = [&](std::string name, Sdf sdf) { add(std::move(name), 128, 128, Icon(std::move(sdf))); };

  // The distance is inside everywhere, so all 64 pixels are white. The sprite uses the middle 4 x
  // 4, which leaves a white rim of 2 for filtering to read at its edges.
  add("white", 8, 8, [](Paint& p) { p.Fill([](Vec2) { return -10.0f; }, White()); }, Vec4(0.0f), Rect(2, 2, 4, 4));
  // The corners end 2 + 40 = 42 pixels in, within the border of 48, so the part that stretches
  // holds nothing but straight edges.
  add("panel", 128, 128, [](Paint& p) { p.Fill([](Vec2 q) { return Box(q, {64, 64}, {62, 62}, 40); }, White()); },
      Vec4(48));
  add("panel_small", 64, 64, [](Paint& p) { p.Fill([](Vec2 q) { return Box(q, {32, 32}, {30, 30}, 16); }, White()); },
      Vec4(22));
  add(
      "button", 128, 128,
      [](Paint& p) {
        // The grey shape spans y 2 to 126 and the white face painted over it 14 to 126, which
        // leaves a darker lip of 12 pixels along the bottom. The face's lower corners end at 14 +
        // 34 = 48, hence the one larger border of 50.
        p.Fill([](Vec2 q) { return Box(q, {64, 64}, {62, 62}, 36); }, Vec4(0.72f, 0.72f, 0.72f, 1.0f));
        p.Fill([](Vec2 q) { return Box(q, {64, 70}, {62, 56}, 34); }, White());
      },
      Vec4(40, 50, 40, 40));
  // The round ends reach 2 + 30 = 32 pixels in, just the side border, so slicing stretches the
  // middle 32 columns and 2 rows.
  add("pill", 96, 64, [](Paint& p) { p.Fill([](Vec2 q) { return Box(q, {48, 32}, {46, 30}, 30); }, White()); },
      Vec4(32, 31, 32, 31));
  // The absolute value of a distance turns a filled shape into its outline, here 3 pixels to
  // either side of the edge.
  add(
      "bar_frame", 96, 64,
      [](Paint& p) { p.Fill([](Vec2 q) { return std::abs(Box(q, {48, 32}, {43, 27}, 27)) - 3.0f; }, White()); },
      Vec4(32, 31, 32, 31));
  icon("circle", [](Vec2 q) { return Circle(q, {64, 64}, 62); });
  icon("ring", [](Vec2 q) { return Ring(q, {64, 64}, 56, 6); });
  // The fade is 18 pixels wide around an edge 20 in from the sprite's side, so it has run out 11
  // pixels before the side and is not cut off.
  add(
      "soft_shadow", 128, 128,
      [](Paint& p) { p.Fill([](Vec2 q) { return Box(q, {64, 64}, {44, 44}, 24); }, White(), 18.0f); }, Vec4(60));
  add(
      "gradient", 4, 64,
      [](Paint& p) {
        p.ForEach([](Vec4& d, Vec2 q) {
          // Clear up to y 2 and full from y 62, with 0.5 at y 32. The same value goes into all
          // four channels because the canvas holds premultiplied white.
          const float a = Clamp01((q.y - 2.0f) / 60.0f);
          d = Vec4(a, a, a, a);
        });
      },
      Vec4(0.0f), Rect(1, 1, 2, 62));

  // Discs painted from back to front, each smaller one leaving a rim of the one before. The base
  // colour is that of the outer rim, so filtering at the edge blends towards it and not towards
  // white.
  add(
      "icon_coin", 128, 128,
      [](Paint& p) {
        p.Fill([](Vec2 q) { return Circle(q, {64, 64}, 58); }, Vec4(0.80f, 0.50f, 0.05f, 1.0f));
        p.Fill([](Vec2 q) { return Circle(q, {64, 64}, 48); }, Vec4(1.00f, 0.78f, 0.16f, 1.0f));
        p.Fill([](Vec2 q) { return Ring(q, {64, 64}, 38, 2.5f); }, Vec4(1.0f, 0.92f, 0.55f, 1.0f));
        p.Fill([](Vec2 q) { return Box(q, {64, 64}, {7, 22}, 7); }, Vec4(0.86f, 0.56f, 0.06f, 1.0f));
      },
      Vec4(0.0f), Rect(), Vec3(0.80f, 0.50f, 0.05f));
  // Taking a constant off a distance grows the shape by that much and rounds its corners, here by
  // 6 pixels.
  icon("icon_play", [](Vec2 q) { return Polygon(q, {{42, 30}, {42, 98}, {100, 64}}) - 6.0f; });
  icon("icon_pause", [](Vec2 q) { return Union(Box(q, {44, 64}, {12, 36}, 6), Box(q, {84, 64}, {12, 36}, 6)); });
  {
    // Teeth directions worked out once, not per pixel.
    struct Tooth {
      Vec2 centre;
      float c, s;
    };
    std::vector<Tooth> teeth;
    for (int k = 0; k < 8; ++k) {
      const float a = 45.0f * float(k) * kDeg2Rad;
      // The negative angle turns a point back into the tooth's own axes, so one upright box serves
      // all eight. A tooth reaches from 32 to 56 pixels out and overlaps the disc of radius 38,
      // leaving no seam.
      teeth.push_back({Vec2(64.0f) + Vec2(std::cos(a), std::sin(a)) * 44.0f, std::cos(-a), std::sin(-a)});
    }
    // The teeth are captured by value, since the drawing function outlives this block.
    icon("icon_gear", [teeth](Vec2 q) {
      float d = Circle(q, {64, 64}, 38);
      for (const Tooth& t : teeth) {
        const Vec2 r = q - t.centre;
        d = Union(d, Box(Vec2(r.x * t.c - r.y * t.s, r.x * t.s + r.y * t.c), Vec2(0.0f), {12, 10}, 3));
      }
      return Subtract(d, Circle(q, {64, 64}, 16));
    });
  }
  icon("icon_shop", [](Vec2 q) {
    const float body = Box(q, {64, 50}, {42, 36}, 8);
    // The second operand is negative above y 84, so only the upper part of the ring stays. The
    // body's top is at 86, which hides the cut.
    const float handle = Intersect(Ring(q, {64, 86}, 20, 6), 84.0f - q.y);
    return Subtract(Union(body, handle), Union(Circle(q, {46, 70}, 5), Circle(q, {82, 70}, 5)));
  });
  icon("icon_close", [](Vec2 q) { return Union(Segment(q, {36, 36}, {92, 92}, 11), Segment(q, {36, 92}, {92, 36}, 11)); });
  icon("icon_plus", [](Vec2 q) { return Union(Segment(q, {64, 28}, {64, 100}, 11), Segment(q, {28, 64}, {100, 64}, 11)); });
  icon("icon_check", [](Vec2 q) { return Union(Segment(q, {28, 66}, {54, 40}, 11), Segment(q, {54, 40}, {102, 92}, 11)); });
  icon("icon_arrow", [](Vec2 q) {
    return Union(Segment(q, {26, 64}, {80, 64}, 10), Polygon(q, {{68, 98}, {106, 64}, {68, 30}}) - 4.0f);
  });
  // The corners are worked out once and kept in the drawing function rather than made again for
  // each pixel.
  icon("icon_star", [pts = Star({64, 60}, 58, 24)](Vec2 q) { return Polygon(q, pts) - 3.0f; });
  icon("icon_sound_on", [](Vec2 q) {
    float d = Speaker(q);
    d = Union(d, Arc(q, {70, 64}, 22, 5, -45, 45));
    return Union(d, Arc(q, {70, 64}, 40, 5, -45, 45));
  });
  icon("icon_sound_off", [](Vec2 q) {
    return Union(Speaker(q), Union(Segment(q, {82, 48}, {110, 80}, 6), Segment(q, {82, 80}, {110, 48}, 6)));
  });
  icon("icon_music_on", [](Vec2 q) { return Note(q); });
  icon("icon_music_off", [](Vec2 q) {
    const float slash = Segment(q, {22, 22}, {106, 106}, 6);
    // The note is cut back 13 pixels from the line and the slash fills 6 of them, which leaves a
    // clear gap of 7 on both sides.
    return Union(Subtract(Note(q), Segment(q, {22, 22}, {106, 106}, 13)), slash);
  });
  icon("icon_lock", [](Vec2 q) {
    float body = Box(q, {64, 46}, {38, 30}, 8);
    body = Subtract(body, Union(Circle(q, {64, 52}, 9), Box(q, {64, 38}, {4, 12}, 2)));
    float shackle = Intersect(Ring(q, {64, 80}, 22, 7), 78.0f - q.y);
    // Straight legs under the half ring, at its radius of 22 either side of x 64. They run down to
    // y 66, below the body's top at 76, so the two parts join.
    shackle = Union(shackle, Union(Segment(q, {42, 80}, {42, 66}, 7), Segment(q, {86, 80}, {86, 66}, 7)));
    return Union(body, shackle);
  });
  icon("icon_home", [](Vec2 q) {
    const float roof = Polygon(q, {{18, 62}, {64, 108}, {110, 62}}) - 4.0f;
    const float body = Box(q, {64, 44}, {32, 30}, 4);
    return Subtract(Union(roof, body), Box(q, {64, 30}, {10, 18}, 3));
  });
  icon("icon_replay", [](Vec2 q) {
    const Vec2 c(64, 64);
    const float r = 34, a1 = 40.0f;
    const float arc = Arc(q, c, r, 9, a1 - 300.0f, a1);
    const Vec2 n(std::cos(a1 * kDeg2Rad), std::sin(a1 * kDeg2Rad));
    const Vec2 e = c + r * n;
    const Vec2 t(-n.y, n.x);
    return Union(arc, Polygon(q, {e + n * 20.0f, e + t * 22.0f, e - n * 20.0f}) - 2.0f);
  });
  icon("icon_video", [](Vec2 q) {
    return Union(Box(q, {52, 64}, {36, 28}, 9), Polygon(q, {{86, 64}, {112, 86}, {112, 42}}) - 3.0f);
  });
  return out;
}

// Where each sprite goes in the atlas. Placing them needs only their sizes,
// so start-up (and every headless run) stops here; the pixels are drawn the
// first time the atlas texture is read or uploaded.
struct AtlasLayout {
  static constexpr int kSize = 1024;  // square: the rows the sprites leave free take glyphs
  int usedRows = 0;                   // rows below this are free for glyphs
  std::vector<Def> defs;
  struct Entry {
    std::string name;
    Rect rect;
    Vec4 border;
  };
  std::vector<Entry> entries;
};

// Places the sprites and works out their rects without painting anything.
AtlasLayout Layout() {
  AtlasLayout out;
  out.defs = Defs();
  std::vector<Def>& items = out.defs;
  // Shelf packing, tallest first, with two pixels of air so filtering never
  // reaches a neighbour.
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A stable sort keeps sprites of equal height in the order of Defs, so each run gives the same
  // places.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].h > items[b].h; });
  const int width = AtlasLayout::kSize, pad = 2;
  int x = pad, y = pad, shelf = 0;
  for (size_t i : order) {
    Def& p = items[i];
    // Starts a new shelf when the sprite and its gap no longer fit. Sprites 128 wide start at 2,
    // 132 and so on up to 782; an eighth at 912 would need 1042 pixels, so it moves down to the
    // next shelf.
    if (x + p.w + pad > width) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    p.x = x;
    p.y = y;
    x += p.w + pad;
    shelf = std::max(shelf, p.h);
  }
  // The last shelf counts in full. With the sprites above, four shelves take 522 of the 1024 rows.
  out.usedRows = y + shelf + pad;
  for (const Def& p : items) {
    Rect r(float(p.x), float(p.y), float(p.w), float(p.h));
    // Narrows the rect but not the place: the whole sprite is still painted, and the part outside
    // `inner` serves as a margin.
    if (p.inner.width > 0) r = Rect(r.x + p.inner.x, r.y + p.inner.y, p.inner.width, p.inner.height);
    out.entries.push_back({p.name, r, p.border});
  }
  return out;
}

const AtlasLayout& Placement() {
  static const AtlasLayout layout = Layout();
  return layout;
}

// Drawing is pure and always gives the same pixels, so one copy serves
// every engine reset of the process.
const std::vector<uint8_t>& AtlasPixels() {
  static const std::vector<uint8_t> rgba = [] {
    const AtlasLayout& a = Placement();
    const int width = AtlasLayout::kSize, height = AtlasLayout::kSize;
    std::vector<uint8_t> out;
    // Empty texels are white and clear: glyphs written later set only alpha.
    out.assign(size_t(width) * size_t(height) * 4, 255);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 0;
    for (const Def& d : a.defs) {
      Paint p(d.w, d.h, d.base);
      d.draw(p);
      for (int py = 0; py < p.h; ++py) {
        for (int px = 0; px < p.w; ++px) {
          const Vec4 c = p.px[size_t(py) * size_t(p.w) + size_t(px)];
          // Divides the alpha back out, as the texture holds plain colour: half covered white is
          // stored as 0.5 four times and comes out as 255, 255, 255, 128. Almost clear pixels take
          // the base colour, which also avoids dividing by about zero.
          const Vec3 rgb = c.w > 1e-4f ? Vec3(c) / c.w : p.base;
          uint8_t* o = &out[(size_t(d.y + py) * size_t(width) + size_t(d.x + px)) * 4];
          o[0] = uint8_t(std::lround(Clamp01(rgb.x) * 255.0f));
          o[1] = uint8_t(std::lround(Clamp01(rgb.y) * 255.0f));
          o[2] = uint8_t(std::lround(Clamp01(rgb.z) * 255.0f));
          o[3] = uint8_t(std::lround(Clamp01(c.w) * 255.0f));
        }
      }
    }
    return out;
  }();
  return rgba;
}

}  // namespace

// Needs the placement only, so asking for the names does not paint the atlas.
const std::vector<std::string>& UiSprites::BuiltInNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (auto& e : Placement().entries) n.push_back(e.name);
    return n;
  }();
  return names;
}

void UiSprites::RegisterBuiltIns(SpriteLibrary& library) {
  const AtlasLayout& a = Placement();
  // The assignment copies the kept pixels, so whatever is later done to the texture's own buffer
  // does not reach the copy shared across resets.
  auto texture = Texture::Deferred(AtlasLayout::kSize, AtlasLayout::kSize, [](std::vector<uint8_t>& px) { px = AtlasPixels(); });
  // Tells the library where the painted rows end, so glyphs can go below them in the same texture.
  library.SetSharedAtlas(texture, a.usedRows);
  for (auto& e : a.entries) {
    auto s = Sprite::Create(texture, e.rect, {0.5f, 0.5f}, 1.0f, e.border);
    s->name = e.name;
    library.Register(e.name, s);
  }
}

}  // namespace engine
