/*
 * Loads TrueType faces through stb_truetype, measures glyphs in ems, and packs rasterised glyphs
 * into atlas pages. A lookup by pattern or style goes through Match to a file path, then FromFile
 * and FromMemory, which either yields a fully set up Font or null. When text needs a glyph image,
 * Get checks its cache, and on a miss has the font rasterise it, finds room with Place and copies
 * the coverage into the page's alpha. The vectors pages_ and layout_ run in parallel, so the two
 * must grow and be emptied together.
 */
#include "engine/ui/Font.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace engine {

struct Font::Impl {
  // The stbtt_fontinfo keeps a pointer into these bytes, so they must stay unchanged for as long
  // as the font lives.
  std::vector<uint8_t> data;
  stbtt_fontinfo info{};
  float emScale = 0.0f;  // font units -> ems
};

namespace {
// Ids start at 1 and are not reused, so a new font can't hit atlas entries made for a destroyed
// one.
uint64_t NextFontId() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

Font::~Font() = default;

std::shared_ptr<Font> Font::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("Font file cannot be read: {}", path);
    return nullptr;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromMemory(std::move(data), path);
}

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> data, std::string name) {
  std::shared_ptr<Font> f(new Font());
  f->impl_ = std::make_unique<Impl>();
  f->impl_->data = std::move(data);
  const unsigned char* bytes = f->impl_->data.data();
  // Empty data takes the failure path here, before stb_truetype reads a header that isn't there.
  const int offset = f->impl_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
  if (offset < 0 || !stbtt_InitFont(&f->impl_->info, bytes, offset)) {
    Log::Error("Not a usable TrueType font: {}", name);
    return nullptr;
  }
  f->name_ = std::move(name);
  f->id_ = NextFontId();
  // Scaling to an em of one pixel makes every metric a fraction of the em: with 2048 units per em,
  // an advance of 1024 becomes 0.5.
  f->impl_->emScale = stbtt_ScaleForMappingEmToPixels(&f->impl_->info, 1.0f);
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&f->impl_->info, &a, &d, &g);
  f->ascent_ = float(a) * f->impl_->emScale;
  f->descent_ = float(d) * f->impl_->emScale;
  f->lineGap_ = float(g) * f->impl_->emScale;
  return f;
}

int Font::GlyphIndex(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  const int g = stbtt_FindGlyphIndex(&impl_->info, int(cp));
  glyphs_[cp] = g;
  return g;
}

float Font::Advance(int glyph) const {
  auto it = advances_.find(glyph);
  if (it != advances_.end()) return it->second;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, glyph, &adv, &lsb);
  const float em = float(adv) * impl_->emScale;
  advances_[glyph] = em;
  return em;
}

float Font::Kerning(int left, int right) const {
  return float(stbtt_GetGlyphKernAdvance(&impl_->info, left, right)) * impl_->emScale;
}

Font::Bitmap Font::Rasterize(int glyph, int pixelSize) const {
  Bitmap b;
  const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, float(pixelSize));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  b.width = x1 - x0;
  b.height = y1 - y0;
  b.offsetX = x0;
  b.offsetY = y0;
  // Blank glyphs such as the space have an empty box; they return zero size and no coverage, and
  // layout relies on Advance alone.
  if (b.width <= 0 || b.height <= 0) {
    b.width = b.height = 0;
    return b;
  }
  b.coverage.assign(size_t(b.width) * size_t(b.height), 0);
  stbtt_MakeGlyphBitmap(&impl_->info, b.coverage.data(), b.width, b.height, b.width, scale, scale, glyph);
  return b;
}

// ---- atlas ----

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
  const int pw = w + 1, ph = h + 1;  // one texel of air against filtering bleed
  for (size_t p = 0; p < layout_.size(); ++p) {
    Page& pg = layout_[p];
    for (Shelf& s : pg.shelves) {
      // A shelf takes glyphs of 70 to 100 percent of its height, so low glyphs don't waste tall
      // shelves: a shelf of 20 accepts a padded height of 14 (140 >= 140) but not 13.
      if (ph <= s.height && ph * 10 >= s.height * 7 && s.x + pw <= kPageSize) {
        page = int(p);
        x = s.x;
        y = s.y;
        s.x += pw;
        return true;
      }
    }
    if (pg.nextY + ph <= kPageSize && pw + 1 <= kPageSize) {
      pg.shelves.push_back({pg.nextY, ph, 1 + pw});
      page = int(p);
      x = 1;
      y = pg.nextY;
      pg.nextY += ph;
      return true;
    }
  }
  // Column 0 and row 0 stay free, so the padded size may be at most 1023. Anything that passes
  // fits on a fresh page, which is what ends the recursion below.
  if (pw + 1 > kPageSize || ph + 1 > kPageSize) return false;
  const size_t before = layout_.size();
  AddPage();
  if (layout_.size() == before) return false;
  Page& pg = layout_.back();
  if (pg.nextY + ph > kPageSize) {
    // A shared page with no room left: give glyphs a page of their own.
    AddPage();
    if (layout_.size() == before + 1) return false;
  }
  return Place(w, h, page, x, y);
}

void GlyphAtlas::AddPage() {
  if (pages_.empty()) {
    int freeRow = 0;
    std::shared_ptr<Texture> shared = SpriteLibrary::Instance().sharedAtlas(&freeRow);
    if (shared && shared->width() == kPageSize && shared->height() == kPageSize && freeRow + 8 < kPageSize) {
      pages_.push_back(shared);
      Page pg;
      // Skipping one more row keeps filtering from mixing glyphs with the sprites above.
      pg.firstRow = pg.nextY = freeRow + 1;
      layout_.push_back(pg);
      return;
    }
  }
  // Texels start white with zero alpha; glyphs later write alpha only, so the colour channels must
  // already be white.
  std::vector<uint8_t> px(size_t(kPageSize) * kPageSize * 4, 255);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 0;
  pages_.push_back(std::make_shared<Texture>(kPageSize, kPageSize, std::move(px)));
  layout_.push_back({});
}

const GlyphEntry& GlyphAtlas::Get(const Font& font, int glyph, int pixelSize) {
  // The glyph fills bits 0 to 23, the pixel size bits 24 to 39, and the font id the bits from 40
  // up.
  const uint64_t key = (font.id() << 40) ^ (uint64_t(uint16_t(pixelSize)) << 24) ^ uint64_t(uint32_t(glyph) & 0xFFFFFF);
  auto it = entries_.find(key);
  if (it != entries_.end()) return it->second;
  ++rasterCount_;
  Font::Bitmap b = font.Rasterize(glyph, pixelSize);
  GlyphEntry e;
  e.width = b.width;
  e.height = b.height;
  e.offsetX = b.offsetX;
  e.offsetY = b.offsetY;
  e.pixelSize = pixelSize;
  int page = 0, x = 0, y = 0;
  if (b.width > 0 && Place(b.width, b.height, page, x, y)) {
    Texture& t = *pages_[size_t(page)];
    uint8_t* px = t.MutablePixels();
    for (int row = 0; row < b.height; ++row)
      for (int col = 0; col < b.width; ++col)
        px[(size_t(y + row) * kPageSize + size_t(x + col)) * 4 + 3] =
            b.coverage[size_t(row) * size_t(b.width) + size_t(col)];
    e.page = &t;
    const float s = 1.0f / float(kPageSize);
    e.uv = Vec4(float(x) * s, float(y) * s, float(x + b.width) * s, float(y + b.height) * s);
  } else {
    // Blank glyphs and those too big for a page are cached too, with a null page and zero size, so
    // they aren't rasterised again before the next Clear.
    e.width = e.height = 0;
  }
  // References into an unordered_map survive later insertions, so the returned entry stays valid
  // until Clear.
  return entries_.emplace(key, e).first->second;
}

void GlyphAtlas::Trim() {
  if (int(pages_.size()) > kMaxPages) Clear();
}

void GlyphAtlas::Clear() {
  // A shared first page keeps its sprites: only the glyph rows are wiped.
  if (!layout_.empty() && layout_[0].firstRow > 1 && !pages_.empty()) {
    uint8_t* px = pages_[0]->MutablePixels();
    // The unused texel between glyphs is not written by Get, so old coverage left here would show
    // up beside new glyphs.
    for (size_t i = size_t(layout_[0].firstRow) * kPageSize * 4; i < size_t(kPageSize) * kPageSize * 4; i += 4) {
      px[i] = px[i + 1] = px[i + 2] = 255;
      px[i + 3] = 0;
    }
  }
  entries_.clear();
  pages_.clear();
  layout_.clear();
  ++generation_;
}

// ---- library ----

FontPtr FontLibrary::Find(const std::string& pattern) {
  auto it = byPattern_.find(pattern);
  if (it != byPattern_.end()) return it->second;
  std::string file, family;
  FontPtr f;
  if (Match(pattern, file, family)) f = Font::FromFile(file);
  // A failed lookup is stored as null as well, so the pattern isn't matched again until OnReset.
  byPattern_[pattern] = f;
  return f;
}

FontPtr FontLibrary::Default(FontStyle style) {
  const int i = style == FontStyle::Bold ? 1 : 0;
  if (tried_[i]) return defaults_[i];
  tried_[i] = true;
  const char* wanted = i ? "DejaVu Sans:bold" : "DejaVu Sans";
  const char* fallback = i ? "sans-serif:bold" : "sans-serif";
  std::string file, family;
  // Fontconfig answers with its closest match even when the family isn't installed, hence the
  // check of the family name before accepting the file.
  if (Match(wanted, file, family) && family == "DejaVu Sans") defaults_[i] = Font::FromFile(file);
  if (!defaults_[i] && Match(fallback, file, family)) defaults_[i] = Font::FromFile(file);
  if (!defaults_[i])
    Log::Error(
        "No font for the UI: fontconfig found neither DejaVu Sans nor any sans-serif font "
        "(install fonts-dejavu-core); texts will not be drawn");
  return defaults_[i];
}

void FontLibrary::OnReset() {
  defaults_[0].reset();
  defaults_[1].reset();
  tried_[0] = tried_[1] = false;
  byPattern_.clear();
  atlas_.Clear();
}

}  // namespace engine
