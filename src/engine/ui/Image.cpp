/*
 * Turns an image's sprite, colour and fill settings into quads and triangles for the UI batcher.
 * Populate picks one of three paths: nine slices when the type is Sliced and the active sprite has
 * a border, a partial fill when the type is Filled and the amount is below 1, and a single quad
 * otherwise. The quad and the fills go through DrawRect first, which may shrink the rect to the
 * sprite's aspect, while slices take the rect as it is. Rects have y growing upwards but texture v
 * grows downwards, so each path pairs the bottom edge with the larger v.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBatcher.h"

namespace engine {

namespace {
// Plain rectangles use the white sprite of the shared atlas, so that they
// batch with everything else.
const Sprite* Drawn(const SpritePtr& s) { return s ? s.get() : SpriteLibrary::Instance().white().get(); }
Texture* TextureOf(const Sprite* s) { return s && s->texture ? s->texture.get() : Texture::White().get(); }
Vec4 UvOf(const Sprite* s) { return s ? s->uv() : Vec4(0.0f, 0.0f, 1.0f, 1.0f); }
}  // namespace

void Image::SetNativeSize() {
  const SpritePtr& s = activeSprite();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  const Vec2 n = s->nativeSize();
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, n.x);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, n.y);
}

Rect Image::DrawRect(const Rect& r) const {
  const SpritePtr& s = activeSprite();
  // The two height tests guard the divisions below; a flat rect or sprite leaves the rect
  // unchanged.
  if (!preserveAspect_ || !s || s->pixelRect.height <= 0.0f || r.height <= 0.0f) return r;
  const float spriteAspect = s->pixelRect.width / s->pixelRect.height;
  const float rectAspect = r.width / r.height;
  // A sprite wider than the rect keeps the full width and loses height: 200x100 in a 100x100 rect
  // gives h = 50, centred with 25 free above and below.
  if (spriteAspect > rectAspect) {
    const float h = r.width / spriteAspect;
    return Rect(r.x, r.center().y - h * 0.5f, r.width, h);
  }
  const float w = r.height * spriteAspect;
  return Rect(r.center().x - w * 0.5f, r.y, w, r.height);
}

void Image::Populate(UiBatcher& out) {
  const Rect r = out.rect();
  const Vec4 color = drawColor();
  const SpritePtr& s = activeSprite();
  // A sliced image without a sprite or without borders falls through to the single quad, where
  // preserveAspect does apply.
  if (type_ == Type::Sliced && s && s->hasBorder()) {
    PopulateSliced(out, r, color);
  } else if (type_ == Type::Filled && fillAmount_ < 1.0f) {
    PopulateFilled(out, DrawRect(r), color);
  } else {
    const Sprite* d = Drawn(s);
    out.AddRect(DrawRect(r), UvOf(d), color, TextureOf(d));
  }
}

// Needs an active sprite, which Populate has checked; it is dereferenced here without a test.
void Image::PopulateSliced(UiBatcher& out, const Rect& r, const Vec4& color) const {
  const SpritePtr& s = activeSprite();
  Texture* tex = TextureOf(s.get());
  const Vec4 uv = s->uv();
  const float ppu = s->pixelsPerUnit * ppuMultiplier_;
  Vec4 b = s->border / ppu;  // left, bottom, right, top in local units
  // Borders wider than the rect shrink together, as a small button still has round ends.
  if (b.x + b.z > r.width && b.x + b.z > 0.0f) {
    // Borders of 30 and 10 in a rect 20 wide give k = 0.5, so they become 15 and 5 and the middle
    // column has no width left.
    const float k = r.width / (b.x + b.z);
    b.x *= k;
    b.z *= k;
  }
  if (b.y + b.w > r.height && b.y + b.w > 0.0f) {
    const float k = r.height / (b.y + b.w);
    b.y *= k;
    b.w *= k;
  }
  const float tw = float(tex->width()), th = float(tex->height());
  const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
  // Texture cuts use the unshrunk pixel borders, so a squeezed corner still shows its whole
  // picture.
  const float us[4] = {uv.x, uv.x + s->border.x / tw, uv.z - s->border.z / tw, uv.z};
  // v grows downwards: the bottom of the sprite is v1.
  const float vs[4] = {uv.w, uv.w - s->border.y / th, uv.y + s->border.w / th, uv.y};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter_) continue;
      const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
      // Columns or rows that were squeezed to nothing add no quad.
      if (w <= 1e-5f || h <= 1e-5f) continue;
      out.AddRect(Rect(xs[i], ys[j], w, h), Vec4(us[i], vs[j + 1], us[i + 1], vs[j]), color, tex);
    }
  }
}

void Image::PopulateFilled(UiBatcher& out, const Rect& r, const Vec4& color) const {
  if (fillAmount_ <= 0.0f) return;
  const Sprite* s = Drawn(activeSprite());
  Texture* tex = TextureOf(s);
  const Vec4 uv = UvOf(s);
  const float a = fillAmount_;
  if (fillMethod_ == FillMethod::Horizontal) {
    // Cutting u by the same fraction as the width uncovers the picture instead of squashing it:
    // 0.25 of a 200 wide rect draws 50 units with a quarter of the u range.
    const float w = r.width * a, du = (uv.z - uv.x) * a;
    if (fillOrigin_ == kOriginRight)
      out.AddRect(Rect(r.xMax() - w, r.y, w, r.height), Vec4(uv.z - du, uv.y, uv.z, uv.w), color, tex);
    else
      out.AddRect(Rect(r.x, r.y, w, r.height), Vec4(uv.x, uv.y, uv.x + du, uv.w), color, tex);
    return;
  }
  if (fillMethod_ == FillMethod::Vertical) {
    const float h = r.height * a, dv = (uv.w - uv.y) * a;
    if (fillOrigin_ == kOriginTop)
      out.AddRect(Rect(r.x, r.yMax() - h, r.width, h), Vec4(uv.x, uv.y, uv.z, uv.y + dv), color, tex);
    else
      out.AddRect(Rect(r.x, r.y, r.width, h), Vec4(uv.x, uv.w - dv, uv.z, uv.w), color, tex);
    return;
  }

  // Radial: a fan from the centre, worked out on the unit square [-1, 1]^2
  // and then stretched over the rect, so the sweep follows the rect's corners.
  static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
  // Degrees run counter-clockwise from the right, so origin 0 starts at -90, the bottom. The clamp
  // is needed because the fillOrigin setter takes any int.
  const float start = kStart[std::clamp(fillOrigin_, 0, 3)];
  const float sweep = 360.0f * a;
  const float dir = fillClockwise_ ? -1.0f : 1.0f;
  // Pushes a direction out to the edge of the square by dividing by its larger component; 45
  // degrees lands on (1, 1). That component is at least about 0.7, so the division cannot hit
  // zero.
  auto onSquare = [](float deg) {
    const float c = std::cos(deg * kDeg2Rad), s2 = std::sin(deg * kDeg2Rad);
    const float t = 1.0f / std::max(std::abs(c), std::abs(s2));
    return Vec2(c, s2) * t;
  };
  std::vector<Vec2> pts{Vec2(0.0f), onSquare(start)};
  // Corners sit at 45 + 90k degrees; take the ones the sweep passes, walking
  // from the start in the fill direction.
  std::vector<float> corners;
  for (int k = 0; k < 4; ++k) {
    const float first =
        dir > 0 ? std::ceil((start - 45.0f) / 90.0f + 1e-4f) : std::floor((start - 45.0f) / 90.0f - 1e-4f);
    const float corner = 45.0f + 90.0f * (first + dir * float(k));
    // Clockwise from -90 the candidates are -135, -225, -315 and -405; a sweep of 180 keeps the
    // first two. A corner right at the end of the sweep is left out, since the end point added
    // below already covers it.
    if (std::abs(corner - start) < sweep - 1e-4f) corners.push_back(corner);
  }
  for (float c : corners) pts.push_back(onSquare(c));
  pts.push_back(onSquare(start + dir * sweep));

  const int n = int(pts.size());
  std::vector<Vec2> pos(static_cast<size_t>(n)), tc(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Vec2 f = (pts[size_t(i)] + Vec2(1.0f)) * 0.5f;  // 0..1 across the rect, y up
    pos[size_t(i)] = r.min() + f * r.size();
    tc[size_t(i)] = Vec2(uv.x + (uv.z - uv.x) * f.x, uv.w + (uv.y - uv.w) * f.y);
  }
  std::vector<uint16_t> idx;
  // Each triangle joins the centre, point 0, to two neighbouring edge points. There are at most 7
  // points, so the indices fit 16 bits.
  for (int i = 1; i + 1 < n; ++i) {
    idx.push_back(0);
    idx.push_back(uint16_t(i));
    idx.push_back(uint16_t(i + 1));
  }
  out.AddTriangles(pos.data(), tc.data(), n, idx.data(), int(idx.size()), color, tex);
}

}  // namespace engine
