// The game's icons, drawn into the UI atlas next to the toolkit's shapes.
// All are white (tinted through the image colour) except the coin, which
// carries its own colours. Each is 128 x 128.
#include "content/GameSprites.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/SpritePaint.h"
#include "engine/ui/UiSprites.h"

using namespace engine;
using namespace engine::sdf;

namespace content {

namespace {

// Describes each icon as a signed distance function, negative inside the shape, in a 128 x 128
// space with y pointing up. Simple shapes are joined, cut and clipped into one distance, and Star,
// Speaker and Note supply the outlines that need more work. Icons collects the drawings in a list
// without painting them itself, and RegisterGameSprites moves them into the atlas and sets the
// sheet that texts use.
std::vector<Vec2> Star(Vec2 c, float outer, float inner) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    const float a = (90.0f + 36.0f * float(i)) * kDeg2Rad;
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

// Shared by the sound-on and sound-off icons so that the speaker stays the same when they swap.
// The box reaches x 48 and the cone starts at 44, so the two overlap without a seam.
float Speaker(Vec2 p) {
  return Union(Box(p, {36, 64}, {12, 16}, 3), Polygon(p, {{44, 48}, {70, 24}, {70, 104}, {44, 80}}) - 2.0f);
}

// The right head, stem and beam end sit 10 higher than the left ones, which gives the beam its
// slant. Each stem stands 11 right of its head's centre, within the head's radius of 14.
float Note(Vec2 p) {
  float d = Union(Circle(p, {42, 38}, 14), Circle(p, {88, 48}, 14));
  d = Union(d, Segment(p, {53, 40}, {53, 100}, 5));
  d = Union(d, Segment(p, {99, 50}, {99, 110}, 5));
  return Union(d, Polygon(p, {{48, 92}, {104, 102}, {104, 118}, {48, 108}}));
}

// The order is the atlas's: shelves are packed in the order sprites come.
std::vector<SpriteDrawing> Icons() {
  std::vector<SpriteDrawing> out;
  auto add = [&](std::string name, int w, int h, std::function<void(SpritePaint&)> draw, Vec4 border = Vec4(0.0f),
                 Rect inner = {}, Vec3 base = Vec3(1.0f)) {
    out.push_back({std::move(name), w, h, std::move(draw), border, inner, base});
  };
  // Shorthand for the one-colour icons: fixed size, white shape and the defaults of `add`. The
  // coin calls `add` directly because it paints several colours.
  auto icon = [&](std::string name, Sdf sdf) { add(std::move(name), 128, 128, WhiteShape(std::move(sdf))); };

  add(
      "icon_coin", 128, 128,
      [](SpritePaint& p) {
        // Fills are painted back to front. The 58 disc stays visible only as a rim 10 wide once
        // the 48 disc covers its middle.
        p.Fill([](Vec2 q) { return Circle(q, {64, 64}, 58); }, Vec4(0.80f, 0.50f, 0.05f, 1.0f));
        p.Fill([](Vec2 q) { return Circle(q, {64, 64}, 48); }, Vec4(1.00f, 0.78f, 0.16f, 1.0f));
        p.Fill([](Vec2 q) { return Ring(q, {64, 64}, 38, 2.5f); }, Vec4(1.0f, 0.92f, 0.55f, 1.0f));
        p.Fill([](Vec2 q) { return Box(q, {64, 64}, {7, 22}, 7); }, Vec4(0.86f, 0.56f, 0.06f, 1.0f));
      },
      Vec4(0.0f), Rect(), Vec3(0.80f, 0.50f, 0.05f));
  // Taking 6 off a distance moves the outline out by 6 and rounds its corners, so the left edge
  // ends up at x 36 instead of 42. Other polygons here use the same trick.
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
      // Keeps the tooth's centre, 44 from the middle, and the cosine and sine of the reverse
      // angle, which turn a point back into the tooth's own axes.
      teeth.push_back({Vec2(64.0f) + Vec2(std::cos(a), std::sin(a)) * 44.0f, std::cos(-a), std::sin(-a)});
    }
    // The list is captured by value because the vector above ends with this block, while the
    // drawing function lives on in the result.
    icon("icon_gear", [teeth](Vec2 q) {
      float d = Circle(q, {64, 64}, 38);
      for (const Tooth& t : teeth) {
        const Vec2 r = q - t.centre;
        // After the turn, x runs outwards along the tooth and y across it. For the tooth at 90
        // degrees c is 0 and s is -1, so an offset of (0, 10) becomes (10, 0), inside the half
        // length of 12. Teeth start 32 from the middle and so overlap the disc of 38.
        d = Union(d, Box(Vec2(r.x * t.c - r.y * t.s, r.x * t.s + r.y * t.c), Vec2(0.0f), {12, 10}, 3));
      }
      return Subtract(d, Circle(q, {64, 64}, 16));
    });
  }
  icon("icon_shop", [](Vec2 q) {
    const float body = Box(q, {64, 50}, {42, 36}, 8);
    // The second term is negative only above y 84, so just the upper part of the ring is kept. The
    // bag's body reaches 86, which hides the cut ends.
    const float handle = Intersect(Ring(q, {64, 86}, 20, 6), 84.0f - q.y);
    return Subtract(Union(body, handle), Union(Circle(q, {46, 70}, 5), Circle(q, {82, 70}, 5)));
  });
  icon("icon_close", [](Vec2 q) {
    return Union(Segment(q, {36, 36}, {92, 92}, 11), Segment(q, {36, 92}, {92, 36}, 11));
  });
  icon("icon_plus", [](Vec2 q) {
    return Union(Segment(q, {64, 28}, {64, 100}, 11), Segment(q, {28, 64}, {100, 64}, 11));
  });
  icon("icon_check", [](Vec2 q) {
    return Union(Segment(q, {28, 66}, {54, 40}, 11), Segment(q, {54, 40}, {102, 92}, 11));
  });
  icon("icon_arrow", [](Vec2 q) {
    return Union(Segment(q, {26, 64}, {80, 64}, 10), Polygon(q, {{68, 98}, {106, 64}, {68, 30}}) - 4.0f);
  });
  // The centre is 4 below the middle because a five-pointed star reaches 58 up but only about 47
  // down. The points are computed once and stored in the function, not worked out for each pixel.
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
    // A wider strip is cut from the note before the slash is added; otherwise the white slash
    // would merge with the white note.
    return Union(Subtract(Note(q), Segment(q, {22, 22}, {106, 106}, 13)), slash);
  });
  icon("icon_lock", [](Vec2 q) {
    float body = Box(q, {64, 46}, {38, 30}, 8);
    body = Subtract(body, Union(Circle(q, {64, 52}, 9), Box(q, {64, 38}, {4, 12}, 2)));
    // Keeps the ring above y 78 as the bow; the two legs then run straight down from 80 to 66,
    // into the body whose top is at 76.
    float shackle = Intersect(Ring(q, {64, 80}, 22, 7), 78.0f - q.y);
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
    // Sweeps 300 degrees, from -260 to 40, and leaves a gap of 60 for the arrowhead.
    const float arc = Arc(q, c, r, 9, a1 - 300.0f, a1);
    const Vec2 n(std::cos(a1 * kDeg2Rad), std::sin(a1 * kDeg2Rad));
    const Vec2 e = c + r * n;
    // `n` turned by a quarter, so it points along the arc towards growing angles. The arrowhead's
    // base lies across the stroke at `e`, and its tip is 22 further on, in the gap.
    const Vec2 t(-n.y, n.x);
    return Union(arc, Polygon(q, {e + n * 20.0f, e + t * 22.0f, e - n * 20.0f}) - 2.0f);
  });
  icon("icon_video", [](Vec2 q) {
    return Union(Box(q, {52, 64}, {36, 28}, 9), Polygon(q, {{86, 64}, {112, 86}, {112, 42}}) - 3.0f);
  });
  return out;
}

}  // namespace

// Texts pick icons by their position in the default sheet, so reordering that list changes what
// existing texts show; new icons belong at its end.
void RegisterGameSprites() {
  // The loop takes a non-const reference so that each drawing can be moved out of the temporary
  // list.
  for (SpriteDrawing& d : Icons()) UiSprites::Add(std::move(d));
  // Texts' <sprite=N> icons, index by index.
  UiSprites::DefaultSheet(
      {"icon_coin", "icon_star", "icon_video", "icon_lock", "icon_check", "icon_play", "icon_gear", "icon_shop"});
}

}  // namespace content
