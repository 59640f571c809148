// Fonts for the UI: TrueType faces read with stb_truetype, found through
// fontconfig, and a glyph atlas that rasterises each glyph at the exact
// pixel size it is drawn at (one entry per font, glyph and pixel size), so
// text is crisp at every window size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace engine {

class Texture;

enum class FontStyle { Regular, Bold };

class Font {
 public:
  /// Reads a TrueType file; null (and an error logged) if it cannot be used.
  static std::shared_ptr<Font> FromFile(const std::string& path);
  static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> data, std::string name);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  /// Unique per loaded font, for cache keys.
  uint64_t id() const { return id_; }

  // Vertical metrics as fractions of the em size (descent is negative).
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  /// Distance between baselines of consecutive lines, in ems.
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

  /// Glyph index of a code point; 0 (the missing-glyph box) if the font has none.
  int GlyphIndex(uint32_t codepoint) const;
  bool HasGlyph(uint32_t codepoint) const { return GlyphIndex(codepoint) != 0; }
  /// Horizontal advance in ems.
  float Advance(int glyph) const;
  /// Kerning between two glyphs in ems.
  float Kerning(int left, int right) const;

  struct Bitmap {
    int width = 0, height = 0;
    /// Top-left corner relative to the pen on the baseline, in pixels, y down.
    int offsetX = 0, offsetY = 0;
    std::vector<uint8_t> coverage;
  };
  /// Renders a glyph at an em size in pixels.
  Bitmap Rasterize(int glyph, int pixelSize) const;

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
  uint64_t id_ = 0;
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0.0f;
  mutable std::unordered_map<uint32_t, int> glyphs_;
  mutable std::unordered_map<int, float> advances_;
};

using FontPtr = std::shared_ptr<Font>;

/// Where each glyph of a pixel size sits in the atlas.
struct GlyphEntry {
  Texture* page = nullptr;
  Vec4 uv{0.0f};  // u0, v0 (top left), u1, v1
  int width = 0, height = 0;
  int offsetX = 0, offsetY = 0;  // as in Font::Bitmap
  int pixelSize = 0;
};

/// Glyph pages of 1024 x 1024 texels filled by shelves. The first page is the
/// sprite atlas's free part (see SpriteLibrary::sharedAtlas), so most UI
/// draws from one texture. A page that fills up gets a successor; when too
/// many pages exist at the start of a frame the glyphs are all dropped and
/// refilled by what is drawn next.
class GlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 3;

  const GlyphEntry& Get(const Font& font, int glyph, int pixelSize);
  /// Called between frames: drops everything if the atlas grew too large.
  void Trim();
  void Clear();

  int pageCount() const { return int(pages_.size()); }
  /// How many glyph images were rasterised since start (cache misses).
  uint64_t rasterCount() const { return rasterCount_; }
  /// Bumped by Clear: glyph places handed out before are void.
  uint64_t generation() const { return generation_; }
  const std::vector<std::shared_ptr<Texture>>& pages() const { return pages_; }

 private:
  struct Shelf {
    int y, height, x;
  };
  struct Page {
    std::vector<Shelf> shelves;
    int nextY = 1;
    int firstRow = 1;  // rows above belong to the sprites when the page is shared
  };
  bool Place(int w, int h, int& page, int& x, int& y);
  void AddPage();

  std::unordered_map<uint64_t, GlyphEntry> entries_;
  std::vector<std::shared_ptr<Texture>> pages_;
  std::vector<Page> layout_;
  uint64_t rasterCount_ = 0;
  uint64_t generation_ = 0;
};

/// Fonts and the glyph atlas of the running engine.
class FontLibrary : public System {
 public:
  static FontLibrary& Instance() { return Runtime::GetSystem<FontLibrary>(); }

  /// DejaVu Sans (bold or regular) when installed, else the sans font
  /// fontconfig picks; null (with a clear error, once) if there is none.
  FontPtr Default(FontStyle style = FontStyle::Regular);
  /// A font by fontconfig pattern ("DejaVu Sans:bold"); null if none matches.
  FontPtr Find(const std::string& pattern);
  /// The file fontconfig matches for a pattern, and its family name.
  static bool Match(const std::string& pattern, std::string& file, std::string& family);

  GlyphAtlas& atlas() { return atlas_; }
  uint64_t atlasGeneration() const { return atlas_.generation(); }

  void BeginFrame() override { atlas_.Trim(); }
  void OnReset() override;

 private:
  FontPtr defaults_[2];
  bool tried_[2] = {false, false};
  std::unordered_map<std::string, FontPtr> byPattern_;
  GlyphAtlas atlas_;
};

}  // namespace engine
