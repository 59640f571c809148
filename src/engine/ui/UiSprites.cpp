#include "engine/ui/UiSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

using namespace sdf;

// A drawing and where the atlas puts it.
struct Def : SpriteDrawing {
  int x = 0, y = 0;
};

Vec4 White() { return Vec4(1.0f); }

// The drawings the game added, after the toolkit's own shapes in the atlas.
struct Added {
  std::vector<SpriteDrawing> drawings;
  std::vector<std::string> defaultSheet;
  uint64_t generation = 1;
};

Added& Registry() {
  static Added added;
  return added;
}

std::vector<Def> Defs() {
  std::vector<Def> out;
  auto add = [&](std::string name, int w, int h, std::function<void(SpritePaint&)> draw, Vec4 border = Vec4(0.0f),
                 Rect inner = {}) {
    out.push_back({{std::move(name), w, h, std::move(draw), border, inner}});
  };
  auto icon = [&](std::string name, Sdf sdf) { add(std::move(name), 128, 128, WhiteShape(std::move(sdf))); };

  add(
      "white", 8, 8, [](SpritePaint& p) { p.Fill([](Vec2) { return -10.0f; }, White()); }, Vec4(0.0f),
      Rect(2, 2, 4, 4));
  add(
      "panel", 128, 128,
      [](SpritePaint& p) {
        p.Fill([](Vec2 q) { return Box(q, {64, 64}, {62, 62}, 40); }, White());
      },
      Vec4(48));
  add(
      "panel_small", 64, 64,
      [](SpritePaint& p) {
        p.Fill([](Vec2 q) { return Box(q, {32, 32}, {30, 30}, 16); }, White());
      },
      Vec4(22));
  add(
      "button", 128, 128,
      [](SpritePaint& p) {
        p.Fill([](Vec2 q) { return Box(q, {64, 64}, {62, 62}, 36); }, Vec4(0.72f, 0.72f, 0.72f, 1.0f));
        p.Fill([](Vec2 q) { return Box(q, {64, 70}, {62, 56}, 34); }, White());
      },
      Vec4(40, 50, 40, 40));
  add(
      "pill", 96, 64,
      [](SpritePaint& p) {
        p.Fill([](Vec2 q) { return Box(q, {48, 32}, {46, 30}, 30); }, White());
      },
      Vec4(32, 31, 32, 31));
  add(
      "bar_frame", 96, 64,
      [](SpritePaint& p) {
        p.Fill([](Vec2 q) { return std::abs(Box(q, {48, 32}, {43, 27}, 27)) - 3.0f; }, White());
      },
      Vec4(32, 31, 32, 31));
  icon("circle", [](Vec2 q) { return Circle(q, {64, 64}, 62); });
  icon("ring", [](Vec2 q) { return Ring(q, {64, 64}, 56, 6); });
  add(
      "soft_shadow", 128, 128,
      [](SpritePaint& p) {
        p.Fill([](Vec2 q) { return Box(q, {64, 64}, {44, 44}, 24); }, White(), 18.0f);
      },
      Vec4(60));
  add(
      "gradient", 4, 64,
      [](SpritePaint& p) {
        p.ForEach([](Vec4& d, Vec2 q) {
          const float a = Clamp01((q.y - 2.0f) / 60.0f);
          d = Vec4(a, a, a, a);
        });
      },
      Vec4(0.0f), Rect(1, 1, 2, 62));

  for (const SpriteDrawing& d : Registry().drawings) out.push_back({d});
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
  mutable std::once_flag drawn;
  mutable std::vector<uint8_t> pixels;
};

std::shared_ptr<const AtlasLayout> Layout() {
  auto made = std::make_shared<AtlasLayout>();
  AtlasLayout& out = *made;
  out.defs = Defs();
  std::vector<Def>& items = out.defs;
  // Shelf packing, tallest first, with two pixels of air so filtering never
  // reaches a neighbour.
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].h > items[b].h; });
  const int width = AtlasLayout::kSize, pad = 2;
  int x = pad, y = pad, shelf = 0;
  for (size_t i : order) {
    Def& p = items[i];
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
  out.usedRows = y + shelf + pad;
  for (const Def& p : items) {
    Rect r(float(p.x), float(p.y), float(p.w), float(p.h));
    if (p.inner.width > 0) r = Rect(r.x + p.inner.x, r.y + p.inner.y, p.inner.width, p.inner.height);
    out.entries.push_back({p.name, r, p.border});
  }
  return made;
}

// The layout is made again only when the game adds a drawing after the
// atlas was first placed.
std::shared_ptr<const AtlasLayout> Placement() {
  static std::shared_ptr<const AtlasLayout> layout;
  static uint64_t madeFor = 0;
  if (!layout || madeFor != Registry().generation) {
    layout = Layout();
    madeFor = Registry().generation;
  }
  return layout;
}

// Drawing is pure and always gives the same pixels, so one copy per layout
// serves every engine reset of the process.
const std::vector<uint8_t>& AtlasPixels(const AtlasLayout& a) {
  std::call_once(a.drawn, [&a] {
    const int width = AtlasLayout::kSize, height = AtlasLayout::kSize;
    std::vector<uint8_t>& out = a.pixels;
    // Empty texels are white and clear: glyphs written later set only alpha.
    out.assign(size_t(width) * size_t(height) * 4, 255);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 0;
    for (const Def& d : a.defs) {
      SpritePaint p(d.w, d.h, d.base);
      d.draw(p);
      for (int py = 0; py < p.h; ++py) {
        for (int px = 0; px < p.w; ++px) {
          const Vec4 c = p.px[size_t(py) * size_t(p.w) + size_t(px)];
          const Vec3 rgb = c.w > 1e-4f ? Vec3(c) / c.w : p.base;
          uint8_t* o = &out[(size_t(d.y + py) * size_t(width) + size_t(d.x + px)) * 4];
          o[0] = uint8_t(std::lround(Clamp01(rgb.x) * 255.0f));
          o[1] = uint8_t(std::lround(Clamp01(rgb.y) * 255.0f));
          o[2] = uint8_t(std::lround(Clamp01(rgb.z) * 255.0f));
          o[3] = uint8_t(std::lround(Clamp01(c.w) * 255.0f));
        }
      }
    }
  });
  return a.pixels;
}

}  // namespace

std::vector<std::string> UiSprites::BuiltInNames() {
  std::vector<std::string> n;
  for (auto& e : Placement()->entries) n.push_back(e.name);
  return n;
}

void UiSprites::RegisterBuiltIns(SpriteLibrary& library) {
  std::shared_ptr<const AtlasLayout> a = Placement();
  auto texture = Texture::Deferred(AtlasLayout::kSize, AtlasLayout::kSize,
                                   [a](std::vector<uint8_t>& px) { px = AtlasPixels(*a); });
  library.SetSharedAtlas(texture, a->usedRows);
  for (auto& e : a->entries) {
    auto s = Sprite::Create(texture, e.rect, {0.5f, 0.5f}, 1.0f, e.border);
    s->name = e.name;
    library.Register(e.name, s);
  }
}

void UiSprites::Add(SpriteDrawing drawing) {
  Added& added = Registry();
  auto it = std::find_if(added.drawings.begin(), added.drawings.end(),
                         [&](const SpriteDrawing& d) { return d.name == drawing.name; });
  if (it != added.drawings.end())
    *it = std::move(drawing);
  else
    added.drawings.push_back(std::move(drawing));
  ++added.generation;
}

void UiSprites::DefaultSheet(std::vector<std::string> names) {
  Registry().defaultSheet = std::move(names);
  ++Registry().generation;
}

const std::vector<std::string>& UiSprites::DefaultSheetNames() { return Registry().defaultSheet; }

uint64_t UiSprites::Generation() { return Registry().generation; }

}  // namespace engine
