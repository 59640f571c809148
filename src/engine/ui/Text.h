// Text: a label drawn with stb_truetype glyphs at the exact pixel size of the
// screen, laid out in canvas units inside its rect: nine alignments, word
// wrap, overflow handling, a cap on the number of lines, and a small
// rich-text subset:
//   <sprite=N>, <sprite index=N>   icon N of the text's sprite sheet (or the
//                                  library's default sheet: 0 is the coin)
//   <sprite name="star">           a sprite from the library by name
//   <color=#RRGGBB>, <color=#RRGGBBAA>, </color>
// Anything else in angle brackets is shown as written.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

/// What happens to text that does not fit the rect.
enum class TextOverflow {
  Overflow,  // drawn beyond the rect
  Truncate,  // lines that do not fit are dropped
  Ellipsis,  // as Truncate, and the last line shown ends in "…"
  Shrink     // the font size goes down (to minFontSize at least) until it fits
};

/// The laid-out text, in local units (the rect space of the RectTransform).
struct TextLayout {
  struct Item {
    enum class Kind { Glyph, Icon, Space };
    Kind kind = Kind::Glyph;
    int glyph = 0;
    SpritePtr sprite;  // icons
    Vec2 pen{0.0f};    // x on the baseline; y is the baseline
    float advance = 0.0f;
    Rect iconRect;      // icons: where the sprite goes
    Vec4 color{1.0f};   // rich-text colour (multiplied by the text colour)
    int charIndex = 0;  // index among the characters of the text (tags count as nothing, icons as one)
    int line = 0;
  };
  struct Line {
    float width = 0.0f;
    float baseline = 0.0f;
    float x = 0.0f;  // left edge after alignment
  };
  std::vector<Item> items;
  std::vector<Line> lines;
  float fontSize = 0.0f;  // after shrinking
  Vec2 size{0.0f};        // width of the widest line, height of the block
  bool truncated = false;
  int characterCount = 0;
};

class Text : public Graphic {
 public:
  Text() = default;
  Text(const Text&) = default;

  const std::string& text() const { return text_; }
  void text(std::string t);
  /// Em size in canvas units.
  float fontSize() const { return fontSize_; }
  void fontSize(float s);
  FontStyle fontStyle() const { return style_; }
  void fontStyle(FontStyle s);
  /// A font of its own; null uses the library's default for the style.
  const FontPtr& font() const { return font_; }
  void font(FontPtr f);
  TextAnchor alignment() const { return alignment_; }
  void alignment(TextAnchor a);
  bool wordWrap() const { return wordWrap_; }
  void wordWrap(bool on);
  TextOverflow overflow() const { return overflow_; }
  void overflow(TextOverflow o);
  float minFontSize() const { return minFontSize_; }
  void minFontSize(float s);
  /// At most this many lines are laid out, whatever the rect's height (0:
  /// no cap). Lines past the cap are dropped, and with Ellipsis the last one
  /// kept ends in "…"; Shrink counts a text over the cap as not fitting.
  /// The preferred height never exceeds the cap's lines, so a layout group
  /// gives a capped label one line or up to the cap, as its text needs.
  int maxLines() const { return maxLines_; }
  void maxLines(int n);
  /// Multiplier on the font's line height.
  float lineSpacing() const { return lineSpacing_; }
  void lineSpacing(float s);
  bool richText() const { return richText_; }
  void richText(bool on);
  /// Icons for <sprite=N>; null uses SpriteLibrary::defaultSheet().
  const SpriteSheetPtr& spriteSheet() const { return sheet_; }
  void spriteSheet(SpriteSheetPtr s);

  /// The font actually used (own font or the style's default); may be null.
  FontPtr ResolvedFont() const;
  /// The layout for the current rect (cached until something changes).
  const TextLayout& layout() const;
  /// The same for a known rect (the renderer passes the one it worked out).
  const TextLayout& LayoutIn(const Rect& box) const;
  /// Lays out for a given width (no wrap when infinite) without touching the cache.
  TextLayout LayoutFor(const Rect& box) const;
  /// Width the text needs on one line per paragraph, height it needs when
  /// wrapped at the current width. Kept until the text, a setting or the
  /// width changes: layout groups ask for them twice a frame.
  float preferredWidth() const;
  float preferredHeight() const;

  /// A caret before character `index` (InputField); -1 hides it.
  void caret(int index, bool visible);
  /// Where the caret before `index` goes: x and the baseline, local units.
  Vec2 CaretPosition(int index) const;

  void Populate(UiBatcher& out) override;

 private:
  void Dirty() {
    layoutValid_ = false;
    preferred_.widthValid = preferred_.heightValid = false;
    SetVerticesDirty();
  }

  std::string text_;
  float fontSize_ = 40.0f;
  FontStyle style_ = FontStyle::Regular;
  FontPtr font_;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wordWrap_ = true;
  TextOverflow overflow_ = TextOverflow::Overflow;
  float minFontSize_ = 10.0f;
  int maxLines_ = 0;
  float lineSpacing_ = 1.0f;
  bool richText_ = true;
  SpriteSheetPtr sheet_;
  int caretIndex_ = -1;
  bool caretVisible_ = false;

  mutable TextLayout layout_;
  mutable Rect layoutRect_;
  mutable bool layoutValid_ = false;
  mutable const void* layoutFont_ = nullptr;
  mutable const void* layoutSheet_ = nullptr;
  struct PreferredCache {
    bool widthValid = false, heightValid = false;
    float width = 0.0f, height = 0.0f;
    float heightAt = 0.0f;  // the width the height was worked out for
    const void* font = nullptr;
  };
  mutable PreferredCache preferred_;
};

}  // namespace engine
