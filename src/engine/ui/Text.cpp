/*
 * Lays out and draws text with inline icons and colour tags. LayoutFor runs the steps in order:
 * Tokenize resolves the tags, the tokens are measured and broken into lines at the chosen size,
 * overflow handling drops or shortens lines, and PlaceLines gives each remaining token a pen
 * position. Tokens live in one vector and lines hold indices into it, so steps can move or add
 * tokens cheaply. LayoutIn caches the result for drawing and for the caret, while the preferred
 * sizes come from a modified copy of the text laid out in an unbounded rect.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBatcher.h"

namespace engine {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kEllipsis = 0x2026;

// Reads one code point at s[i] and moves i past it; i must be inside the string. A broken sequence
// yields U+FFFD and skips a single byte, so decoding always advances and picks up again at the
// next valid lead byte. For example E2 80 A6 gives 0x2000 | 0 | 0x26 = 0x2026.
uint32_t DecodeUtf8(const std::string& s, size_t& i) {
  const auto c = uint8_t(s[i]);
  // The bounds test comes first, so a sequence cut off by the end of the string never reads past
  // it.
  auto cont = [&](size_t k) { return i + k < s.size() && (uint8_t(s[i + k]) & 0xC0) == 0x80; };
  if (c < 0x80) {
    i += 1;
    return c;
  }
  if ((c & 0xE0) == 0xC0 && cont(1)) {
    const uint32_t cp = (uint32_t(c & 0x1F) << 6) | (uint8_t(s[i + 1]) & 0x3F);
    i += 2;
    // A value that would have fitted a shorter sequence is an overlong form and is replaced; the
    // longer cases below do the same.
    return cp >= 0x80 ? cp : 0xFFFD;
  }
  if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    const uint32_t cp =
        (uint32_t(c & 0x0F) << 12) | (uint32_t(uint8_t(s[i + 1]) & 0x3F) << 6) | (uint8_t(s[i + 2]) & 0x3F);
    i += 3;
    return cp >= 0x800 ? cp : 0xFFFD;
  }
  if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    const uint32_t cp = (uint32_t(c & 0x07) << 18) | (uint32_t(uint8_t(s[i + 1]) & 0x3F) << 12) |
                        (uint32_t(uint8_t(s[i + 2]) & 0x3F) << 6) | (uint8_t(s[i + 3]) & 0x3F);
    i += 4;
    return cp >= 0x10000 && cp <= 0x10FFFF ? cp : 0xFFFD;
  }
  i += 1;
  return 0xFFFD;
}

bool ParseHexColor(const std::string& hex, Vec4& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Alpha starts at 255, so six digits give an opaque colour: "ff8000" becomes about (1, 0.5, 0,
  // 1).
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t k = 0; k < hex.size() / 2; ++k) {
    unsigned byte = 0;
    for (size_t j = 0; j < 2; ++j) {
      const char ch = hex[k * 2 + j];
      byte <<= 4;
      if (ch >= '0' && ch <= '9')
        byte |= unsigned(ch - '0');
      else if (ch >= 'a' && ch <= 'f')
        byte |= unsigned(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F')
        byte |= unsigned(ch - 'A' + 10);
      else
        return false;
    }
    v[k] = byte;
  }
  out = Vec4(float(v[0]), float(v[1]), float(v[2]), float(v[3])) / 255.0f;
  return true;
}

// One laid-out unit of the text. Its advance is in local units and stays 0 until Builder::Measure
// fills it for a given size, so it has to be measured again whenever the size changes.
struct Token {
  enum class Kind { Char, Space, Icon, Newline };
  Kind kind = Kind::Char;
  uint32_t cp = 0;
  int glyph = 0;
  SpritePtr sprite;
  Vec4 color{1.0f};
  int charIndex = 0;
  float advance = 0.0f;
};

// Reads one tag starting at s[i] == '<'; returns false if it is not one we know.
bool ParseTag(const std::string& s, size_t& i, std::vector<Vec4>& colors, Token& icon, bool& isIcon,
              const std::function<SpritePtr(int)>& byIndex,
              const std::function<SpritePtr(const std::string&)>& byName) {
  const size_t close = s.find('>', i);
  // On every false return i is left where it was, so the caller treats the '<' as an ordinary
  // character and the tag's text shows up literally.
  if (close == std::string::npos) return false;
  const std::string tag = s.substr(i + 1, close - i - 1);
  isIcon = false;
  auto intAfter = [&](const std::string& prefix, int& n) {
    if (tag.rfind(prefix, 0) != 0) return false;
    const std::string num = tag.substr(prefix.size());
    // At most six digits, all checked below, so std::stoi can neither throw nor overflow.
    if (num.empty() || num.size() > 6) return false;
    for (char ch : num)
      if (ch < '0' || ch > '9') return false;
    n = std::stoi(num);
    return true;
  };
  int n = 0;
  if (intAfter("sprite=", n) || intAfter("sprite index=", n)) {
    icon.kind = Token::Kind::Icon;
    // A missing sprite still makes an icon token: it takes up a square of space and Populate draws
    // nothing for it.
    icon.sprite = byIndex(n);
    if (!icon.sprite) Log::Warning("Text: no sprite {} in the sprite sheet", n);
    isIcon = true;
  } else if (tag.rfind("sprite name=", 0) == 0) {
    std::string name = tag.substr(12);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
      name = name.substr(1, name.size() - 2);
    icon.kind = Token::Kind::Icon;
    icon.sprite = byName(name);
    isIcon = true;
  } else if (tag.rfind("color=", 0) == 0) {
    std::string v = tag.substr(6);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    Vec4 c;
    if (v.empty() || v[0] != '#' || !ParseHexColor(v.substr(1), c)) return false;
    colors.push_back(c);
  } else if (tag == "/color") {
    // The bottom entry is the default colour and must stay, because the tokenizer reads
    // colors.back() without a check; a surplus closing tag is swallowed.
    if (colors.size() > 1) colors.pop_back();
  } else {
    return false;
  }
  i = close + 1;
  return true;
}

}  // namespace

// ---- properties ----

void Text::text(std::string t) {
  // Here and in the setters below an unchanged value returns early, so writing the same text every
  // frame costs no new layout.
  if (t == text_) return;
  text_ = std::move(t);
  Dirty();
}
void Text::fontSize(float s) {
  if (fontSize_ == s) return;
  fontSize_ = s;
  Dirty();
}
void Text::fontStyle(FontStyle s) {
  if (style_ == s) return;
  style_ = s;
  Dirty();
}
void Text::font(FontPtr f) {
  if (font_ == f) return;
  font_ = std::move(f);
  Dirty();
}
void Text::alignment(TextAnchor a) {
  if (alignment_ == a) return;
  alignment_ = a;
  Dirty();
}
void Text::wordWrap(bool on) {
  if (wordWrap_ == on) return;
  wordWrap_ = on;
  Dirty();
}
void Text::overflow(TextOverflow o) {
  if (overflow_ == o) return;
  overflow_ = o;
  Dirty();
}
void Text::minFontSize(float s) {
  if (minFontSize_ == s) return;
  minFontSize_ = s;
  Dirty();
}
void Text::maxLines(int n) {
  // Zero means no limit, and negative counts are folded into it.
  n = std::max(n, 0);
  if (maxLines_ == n) return;
  maxLines_ = n;
  Dirty();
}
void Text::lineSpacing(float s) {
  if (lineSpacing_ == s) return;
  lineSpacing_ = s;
  Dirty();
}
void Text::richText(bool on) {
  if (richText_ == on) return;
  richText_ = on;
  Dirty();
}
void Text::spriteSheet(SpriteSheetPtr s) {
  if (sheet_ == s) return;
  sheet_ = std::move(s);
  Dirty();
}
void Text::caret(int index, bool visible) {
  if (index == caretIndex_ && visible == caretVisible_) return;
  caretIndex_ = index;
  caretVisible_ = visible;
  // The caret does not influence where glyphs go, so only the vertices are rebuilt and the layout
  // is kept.
  SetVerticesDirty();
}

// The style only picks among the library's default fonts; a font set on the text itself is used as
// it is.
FontPtr Text::ResolvedFont() const { return font_ ? font_ : FontLibrary::Instance().Default(style_); }

// ---- layout ----

namespace {

// Measuring and line breaking at one fixed size. The font's metrics are per unit of size, hence
// the multiplication by size throughout. It keeps a reference to the font, which has to outlive
// it.
struct Builder {
  const Font& font;
  float size;
  float iconScale = 1.0f;

  float IconWidth(const SpritePtr& sp) const {
    const float h = size * iconScale;
    // A missing or flat sprite is given a square. Otherwise the aspect ratio is kept: a 32 by 16
    // sprite at size 20 is 40 wide.
    if (!sp || sp->pixelRect.height <= 0.0f) return h;
    return h * sp->pixelRect.width / sp->pixelRect.height;
  }

  void Measure(std::vector<Token>& toks) const {
    for (auto& t : toks) {
      switch (t.kind) {
        case Token::Kind::Char: t.advance = font.Advance(t.glyph) * size; break;
        case Token::Kind::Space: t.advance = font.Advance(t.glyph) * size * (t.cp == '\t' ? 4.0f : 1.0f); break;
        // The extra 0.08 of the size is the icon's margin; PlaceToken shifts the icon by 0.04,
        // which leaves half on each side.
        case Token::Kind::Icon: t.advance = IconWidth(t.sprite) + size * 0.08f; break;
        case Token::Kind::Newline: t.advance = 0.0f; break;
      }
    }
  }

  float Kern(const Token* prev, const Token& t) const {
    if (!prev || prev->kind != Token::Kind::Char || t.kind != Token::Kind::Char) return 0.0f;
    return font.Kerning(prev->glyph, t.glyph) * size;
  }

  // Lines of token indices.
  std::vector<std::vector<size_t>> Break(const std::vector<Token>& toks, float wrapWidth) const {
    // Starts with one line, so empty text still has the height of a line. Newline tokens end a
    // line but are put in none. With advances of 1 and a width of 4, "aa bb" overflows at the
    // second b: the first b is carried over, leaving "aa " and "bb".
    std::vector<std::vector<size_t>> lines(1);
    float x = 0.0f;
    int lastSpace = -1;       // position in the current line of the last space
    bool hasContent = false;  // the current line holds more than spaces
    for (size_t i = 0; i < toks.size(); ++i) {
      const Token& t = toks[i];
      auto& line = lines.back();
      if (t.kind == Token::Kind::Newline) {
        lines.emplace_back();
        x = 0.0f;
        lastSpace = -1;
        hasContent = false;
        continue;
      }
      const float adv = t.advance + Kern(line.empty() ? nullptr : &toks[line.back()], t);
      // Spaces never cause a wrap; they may hang over the edge, and LineWidth leaves them out at
      // the end of a line.
      if (t.kind == Token::Kind::Space) {
        line.push_back(i);
        x += adv;
        lastSpace = int(line.size()) - 1;
        continue;
      }
      // Requiring content puts at least one visible token on each wrapped line, so a glyph wider
      // than the rect cannot produce empty lines without end. The tolerance keeps rounding from
      // wrapping a line that fits exactly.
      if (x + adv > wrapWidth + 1e-3f && hasContent) {
        std::vector<size_t> carry;
        // The word begun after the last space moves down whole. Without a space the carry stays
        // empty and the word is split right here.
        if (lastSpace >= 0) {
          carry.assign(line.begin() + lastSpace + 1, line.end());
          line.resize(size_t(lastSpace) + 1);
        }
        lines.emplace_back(std::move(carry));
        // The carried tokens are summed afresh because the first of them no longer has a neighbour
        // to kern against.
        x = 0.0f;
        const Token* prev = nullptr;
        for (size_t k : lines.back()) {
          x += toks[k].advance + Kern(prev, toks[k]);
          prev = &toks[k];
        }
        // Everything after the last space was carried, so the new line cannot hold one yet.
        lastSpace = -1;
        x += t.advance + Kern(prev, t);
        lines.back().push_back(i);
        hasContent = true;
        continue;
      }
      line.push_back(i);
      x += adv;
      hasContent = true;
    }
    return lines;
  }

  float LineWidth(const std::vector<Token>& toks, const std::vector<size_t>& line) const {
    float x = 0.0f, w = 0.0f;
    const Token* prev = nullptr;
    for (size_t k : line) {
      x += toks[k].advance + Kern(prev, toks[k]);
      prev = &toks[k];
      // The width only advances at visible tokens: spaces inside the line count, trailing ones do
      // not, which keeps centred and right-aligned lines true to their glyphs.
      if (toks[k].kind != Token::Kind::Space) w = x;
    }
    return w;
  }

  float BlockHeight(int n, float lineSpacing) const {
    if (n <= 0) return 0.0f;
    // The first line takes the full glyph height and each further one adds a line step, so three
    // lines are one glyph height plus two steps. Line spacing therefore has no effect on a single
    // line.
    return (font.ascent() - font.descent()) * size + float(n - 1) * font.lineHeight() * size * lineSpacing;
  }
};

using Lines = std::vector<std::vector<size_t>>;  // token indices per line

// What every step of a layout reads: the font, the rect, and the settings
// that bear on where lines break and how many stay.
struct LayoutSettings {
  // Both are references: the font and the rect must stay alive for the whole layout, which
  // LayoutFor ensures by holding the FontPtr.
  const Font& font;
  const Rect& box;
  bool wrap;
  size_t lineCap;  // the most lines kept
  float lineSpacing;
};

// The text as tokens, tags resolved into icons and colours. `chars` counts
// the characters (an icon is one, a tag none). Missing sprites are warned of
// here, once per layout.
std::vector<Token> Tokenize(const std::string& text, bool richText, const Font& font, SpriteSheetPtr sheet,
                            int& chars) {
  std::vector<Token> toks;
  std::vector<Vec4> colors{Vec4(1.0f)};
  auto byIndex = [&](int n) -> SpritePtr {
    // The default sheet is fetched only when an indexed icon turns up, so plain text does not
    // cause it to be built.
    if (!sheet) sheet = SpriteLibrary::Instance().defaultSheet();
    return sheet ? sheet->Get(n) : nullptr;
  };
  auto byName = [](const std::string& name) { return SpriteLibrary::Instance().Get(name); };
  const int spaceGlyph = font.GlyphIndex(' ');
  chars = 0;
  for (size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      // The tag is tried on a copy of the position, and text[i] is decoded as a character if the
      // attempt fails.
      size_t j = i;
      Token icon;
      bool isIcon = false;
      if (ParseTag(text, j, colors, icon, isIcon, byIndex, byName)) {
        if (isIcon) {
          icon.color = colors.back();
          icon.charIndex = chars++;
          toks.push_back(icon);
        }
        i = j;
        continue;
      }
    }
    Token t;
    t.cp = DecodeUtf8(text, i);
    t.color = colors.back();
    // Counted before the kinds are told apart, so newlines and carriage returns use up an index
    // although neither becomes a layout item.
    t.charIndex = chars++;
    if (t.cp == '\n') {
      t.kind = Token::Kind::Newline;
    } else if (t.cp == ' ' || t.cp == '\t') {
      t.kind = Token::Kind::Space;
      t.glyph = spaceGlyph;
    } else if (t.cp == '\r') {
      continue;
    } else {
      t.glyph = font.GlyphIndex(t.cp);
    }
    toks.push_back(t);
  }
  return toks;
}

// Measures the tokens at `size` and breaks them into lines, wrapped at the
// rect's width when wrapping is on.
Lines MeasureAndBreak(const LayoutSettings& s, float size, std::vector<Token>& toks) {
  const Builder b{s.font, size};
  b.Measure(toks);
  return b.Break(toks, s.wrap ? s.box.width : kInf);
}

// Whether the whole text fits the rect at `size`: within the line cap, no
// line wider than the rect, the block no taller.
bool FitsAt(const LayoutSettings& s, float size, std::vector<Token> toks) {
  const Lines lines = MeasureAndBreak(s, size, toks);
  const Builder b{s.font, size};
  if (lines.size() > s.lineCap) return false;
  for (auto& l : lines)
    if (b.LineWidth(toks, l) > s.box.width + 1e-3f) return false;
  return b.BlockHeight(int(lines.size()), s.lineSpacing) <= s.box.height + 1e-3f;
}

// Shrink: the largest size from min(minSize, size) up to `size` at which the
// text fits (to twelve halvings); the smallest when even that does not fit.
float ShrinkToFit(const LayoutSettings& s, const std::vector<Token>& toks, float size, float minSize) {
  if (FitsAt(s, size, toks)) return size;
  // A minimum above the font size is lowered to it, so shrinking can never enlarge the text.
  float lo = std::min(minSize, size), hi = size;
  if (FitsAt(s, lo, toks)) {
    // lo is at all times a size that was found to fit and hi one that was not, so returning lo is
    // right wherever the search stops. Between 12 and 36 the remaining gap is 24 / 4096, about
    // 0.006.
    for (int it = 0; it < 12; ++it) {
      const float mid = 0.5f * (lo + hi);
      if (FitsAt(s, mid, toks))
        lo = mid;
      else
        hi = mid;
    }
  }
  return lo;
}

// Drops the lines past the cap and, for Truncate and Ellipsis, those below
// the rect. True when any were dropped.
bool DropLines(const LayoutSettings& s, const Builder& b, TextOverflow overflow, Lines& lines) {
  bool cut = false;
  // The cap holds in every overflow mode, while the height of the rect only matters in the two
  // below.
  if (lines.size() > s.lineCap) {
    lines.resize(s.lineCap);
    cut = true;
  }
  if (overflow == TextOverflow::Truncate || overflow == TextOverflow::Ellipsis) {
    // Counts down to zero if need be: a rect lower than one line keeps no lines at all.
    size_t keep = lines.size();
    while (keep > 0 && b.BlockHeight(int(keep), s.lineSpacing) > s.box.height + 1e-3f) --keep;
    cut = cut || keep < lines.size();
    lines.resize(keep);
  }
  return cut;
}

// Ends in "…" (three dots in a font without it) every line wider than the
// rect, and the last line kept when lines were dropped, taking off what the
// dots need and the spaces before them. True when any line got them.
bool AddEllipses(const LayoutSettings& s, const Builder& b, bool linesDropped, std::vector<Token>& toks, Lines& lines) {
  const Font& font = s.font;
  Token dots;
  dots.cp = kEllipsis;
  dots.glyph = font.HasGlyph(kEllipsis) ? font.GlyphIndex(kEllipsis) : font.GlyphIndex('.');
  dots.advance = font.Advance(dots.glyph) * b.size * (font.HasGlyph(kEllipsis) ? 1.0f : 3.0f);
  bool added = false;
  for (size_t li = 0; li < lines.size(); ++li) {
    auto& line = lines[li];
    const bool last = li + 1 == lines.size();
    // The last line gets dots even if it fits when lines after it were dropped; any other line
    // only when it is too wide.
    if (!(last && linesDropped) && b.LineWidth(toks, line) <= s.box.width + 1e-3f) continue;
    // Tokens come off until the dots fit as well: in a rect 100 wide with dots of 10, the rest
    // must be at most 90. In a very narrow rect the line may be emptied, and the dots are added
    // all the same.
    while (!line.empty() && (b.LineWidth(toks, line) + dots.advance > s.box.width + 1e-3f ||
                             toks[line.back()].kind == Token::Kind::Space))
      line.pop_back();
    // The dots continue the index and colour of the last token left, so the indices within the
    // line keep rising.
    dots.charIndex = line.empty() ? 0 : toks[line.back()].charIndex + 1;
    dots.color = line.empty() ? Vec4(1.0f) : toks[line.back()].color;
    toks.push_back(dots);
    line.push_back(toks.size() - 1);
    added = true;
  }
  return added;
}

// The top of a block `height` tall in `box` for the alignment's row
// (0 upper, 1 middle, 2 lower).
float BlockTop(const Rect& box, int row, float height) {
  // y points up, so the top is yMax and a lower-aligned block is measured upwards from yMin.
  float top = box.yMax();
  if (row == 1) top = box.center().y + height * 0.5f;
  if (row == 2) top = box.yMin() + height;
  return top;
}

// The left edge of a line `width` wide in `box` for the alignment's column
// (0 left, 1 centre, 2 right).
float LineLeft(const Rect& box, int col, float width) {
  return col == 0 ? box.xMin() : (col == 1 ? box.center().x - width * 0.5f : box.xMax() - width);
}

// A token placed with its pen at `pen`; an icon is centred on the font's
// middle height, just after the pen.
TextLayout::Item PlaceToken(const Builder& b, const Token& t, Vec2 pen, int line) {
  TextLayout::Item item;
  item.kind = t.kind == Token::Kind::Icon    ? TextLayout::Item::Kind::Icon
              : t.kind == Token::Kind::Space ? TextLayout::Item::Kind::Space
                                             : TextLayout::Item::Kind::Glyph;
  item.glyph = t.glyph;
  item.sprite = t.sprite;
  item.pen = pen;
  item.advance = t.advance;
  item.color = t.color;
  item.charIndex = t.charIndex;
  item.line = line;
  if (item.kind == TextLayout::Item::Kind::Icon) {
    const float size = b.size;
    const float h = size * b.iconScale;
    const float w = b.IconWidth(t.sprite);
    // The descent lies below the baseline and is negative, so half the sum of both is the middle
    // of the glyph height.
    const float mid = pen.y + (b.font.ascent() + b.font.descent()) * 0.5f * size;
    item.iconRect = Rect(pen.x + size * 0.04f, mid - h * 0.5f, w, h);
  }
  return item;
}

// Aligns the lines in the rect and places their tokens, kerned, into `out`
// (its items, lines and size).
void PlaceLines(const LayoutSettings& s, const Builder& b, TextAnchor alignment, const std::vector<Token>& toks,
                const Lines& lines, TextLayout& out) {
  const int n = int(lines.size());
  const float blockH = b.BlockHeight(n, s.lineSpacing);
  const float asc = s.font.ascent() * b.size;
  const float lh = s.font.lineHeight() * b.size * s.lineSpacing;
  // Relies on the anchors being numbered row by row, three columns each: value 5 is column 2, row
  // 1, that is right and middle.
  const int col = int(alignment) % 3, row = int(alignment) / 3;
  const float top = BlockTop(s.box, row, blockH);
  float maxW = 0.0f;
  for (int li = 0; li < n; ++li) {
    const float w = b.LineWidth(toks, lines[size_t(li)]);
    maxW = std::max(maxW, w);
    TextLayout::Line L;
    L.width = w;
    // The first baseline lies one ascent below the top of the block, and each further line one
    // step lower.
    L.baseline = top - asc - float(li) * lh;
    L.x = LineLeft(s.box, col, w);
    float x = L.x;
    const Token* prev = nullptr;
    for (size_t k : lines[size_t(li)]) {
      const Token& t = toks[k];
      // Kerning is added before placing, so it shifts this token's pen and is not part of its
      // advance.
      x += b.Kern(prev, t);
      prev = &t;
      out.items.push_back(PlaceToken(b, t, Vec2(x, L.baseline), li));
      x += t.advance;
    }
    out.lines.push_back(L);
  }
  out.size = Vec2(maxW, blockH);
}

}  // namespace

TextLayout Text::LayoutFor(const Rect& box) const {
  TextLayout out;
  FontPtr fontPtr = ResolvedFont();
  // Without a font the result is an empty layout.
  if (!fontPtr) return out;
  const LayoutSettings s{*fontPtr, box, wordWrap_,
                         maxLines_ > 0 ? size_t(maxLines_) : std::numeric_limits<size_t>::max(), lineSpacing_};

  std::vector<Token> toks = Tokenize(text_, richText_, s.font, sheet_, out.characterCount);
  // Shrink only settles the size here. The tokens are still unmeasured afterwards, so the next
  // step has to measure them for every mode.
  const float size = overflow_ == TextOverflow::Shrink ? ShrinkToFit(s, toks, fontSize_, minFontSize_) : fontSize_;
  out.fontSize = size;

  const Builder b{s.font, size};
  Lines lines = MeasureAndBreak(s, size, toks);
  out.truncated = DropLines(s, b, overflow_, lines);
  // Dots on a line that is merely too wide also count as truncation, even if no line was dropped.
  if (overflow_ == TextOverflow::Ellipsis && AddEllipses(s, b, out.truncated, toks, lines)) out.truncated = true;

  PlaceLines(s, b, alignment_, toks, lines, out);
  return out;
}

const TextLayout& Text::layout() const {
  RectTransform* rt = rectTransform();
  return LayoutIn(rt ? rt->rect() : Rect());
}

const TextLayout& Text::LayoutIn(const Rect& box) const {
  FontPtr f = ResolvedFont();
  // The resolved font is compared as well because the library's default can change without a
  // setter of this text being called. A later call with another rect rewrites the same layout_, so
  // callers should not hold on to the reference across such calls.
  if (!layoutValid_ || !(box == layoutRect_) || layoutFont_ != f.get() || layoutSheet_ != sheet_.get()) {
    layout_ = LayoutFor(box);
    layoutRect_ = box;
    layoutFont_ = f.get();
    layoutSheet_ = sheet_.get();
    layoutValid_ = true;
  }
  return layout_;
}

float Text::preferredWidth() const {
  const void* font = ResolvedFont().get();
  // Both results share one font field, so a new font must invalidate both; otherwise the other
  // getter would find the font matching and return its old number.
  if (font != preferred_.font) preferred_.widthValid = preferred_.heightValid = false;
  preferred_.font = font;
  if (!preferred_.widthValid) {
    Text probe(*this);
    // Only explicit newlines break lines in the copy, and Overflow rules out shrinking, height
    // cuts and dots. Positions in the infinite rect may be infinite themselves, so just the size
    // is read.
    probe.wordWrap_ = false;
    probe.overflow_ = TextOverflow::Overflow;
    preferred_.width = probe.LayoutFor(Rect(0.0f, 0.0f, kInf, kInf)).size.x;
    preferred_.widthValid = true;
  }
  return preferred_.width;
}

float Text::preferredHeight() const {
  RectTransform* rt = rectTransform();
  const float w = rt ? rt->rect().width : kInf;
  const void* font = ResolvedFont().get();
  if (font != preferred_.font) preferred_.widthValid = preferred_.heightValid = false;
  preferred_.font = font;
  // The height depends on where lines wrap, so it is cached for one width and computed again when
  // the rect's width changes.
  if (!preferred_.heightValid || preferred_.heightAt != w) {
    Text probe(*this);
    probe.overflow_ = TextOverflow::Overflow;
    preferred_.height = probe.LayoutFor(Rect(0.0f, 0.0f, w, kInf)).size.y;
    preferred_.heightAt = w;
    preferred_.heightValid = true;
  }
  return preferred_.height;
}

Vec2 Text::CaretPosition(int index) const {
  const TextLayout& L = layout();
  // Items are stored in rising charIndex order, so the first one at or past the index is the one
  // to stand before. An index beyond the end falls through to the right edge of the last item.
  for (auto& it : L.items)
    if (it.charIndex >= index) return it.pen;
  if (!L.items.empty()) {
    const auto& last = L.items.back();
    return Vec2(last.pen.x + last.advance, last.pen.y);
  }
  // Empty text: where the first character would go.
  FontPtr f = ResolvedFont();
  RectTransform* rt = rectTransform();
  const Rect box = rt ? rt->rect() : Rect();
  if (!f) return box.min();
  const float size = fontSize_;
  const float h = (f->ascent() - f->descent()) * size;
  const int col = int(alignment_) % 3, row = int(alignment_) / 3;
  // Returns a point on the baseline, just like the pens above, so the caret does not jump when the
  // first character is typed at the same size.
  return Vec2(LineLeft(box, col, 0.0f), BlockTop(box, row, h) - f->ascent() * size);
}

// ---- drawing ----

void Text::Populate(UiBatcher& out) {
  const TextLayout& L = LayoutIn(out.rect());
  FontPtr font = ResolvedFont();
  if (!font) return;
  const float k = out.pixelsPerUnit();
  if (k <= 0.0f) return;
  const Vec4 base = drawColor();

  if (!L.items.empty()) {
    const float want = L.fontSize * k;
    // Glyphs are rasterized at whole pixel sizes: size 14 at 1.5 pixels per unit asks for 21.
    // Above 256 the bitmap is stretched instead, so size 200 at 2 pixels per unit uses 256 and 200
    // / 256 units per bitmap pixel.
    const int pixelSize = std::clamp(int(std::lround(want)), 1, 256);
    const bool exact = pixelSize == int(std::lround(want));
    const float perPixel = exact ? 1.0f / k : L.fontSize / float(pixelSize);  // local units per bitmap pixel
    const Affine2& m = out.matrix();
    // Snapping needs a bitmap at its real size and no rotation or mirroring; then bitmap pixels
    // can line up with screen pixels and the text stays sharp.
    const bool snap = exact && m.axisAligned() && m.x.x > 0.0f && m.y.y > 0.0f;
    const float cs = out.canvasScale();
    GlyphAtlas& atlas = FontLibrary::Instance().atlas();

    for (const auto& it : L.items) {
      if (it.kind == TextLayout::Item::Kind::Space) continue;
      if (it.kind == TextLayout::Item::Kind::Icon) {
        if (!it.sprite) continue;
        Texture* tex = it.sprite->texture ? it.sprite->texture.get() : Texture::White().get();
        // Icons keep their own colours and take only the alpha of the text and the tag, so they
        // fade along with it.
        out.AddRect(it.iconRect, it.sprite->uv(), Vec4(1.0f, 1.0f, 1.0f, base.w * it.color.w), tex);
        continue;
      }
      const GlyphEntry& e = atlas.Get(*font, it.glyph, pixelSize);
      if (!e.page) continue;
      // The corners run from the bottom left counter-clockwise, matching q below; v grows
      // downwards, so the lower corners take uv.w.
      const Vec2 uv[4] = {{e.uv.x, e.uv.w}, {e.uv.z, e.uv.w}, {e.uv.z, e.uv.y}, {e.uv.x, e.uv.y}};
      const Vec4 color = base * it.color;
      if (snap) {
        // The pen is rounded in pixels, after the matrix and the canvas scale, and the corners are
        // divided by the scale again. Rounding each pen on its own keeps the error to half a pixel
        // instead of letting it add up along the line.
        const Vec2 penPx = glm::round((m * it.pen) * cs);
        const float x0 = penPx.x + float(e.offsetX), yTop = penPx.y - float(e.offsetY);
        const float x1 = x0 + float(e.width), y0 = yTop - float(e.height);
        const Vec2 q[4] = {Vec2(x0, y0) / cs, Vec2(x1, y0) / cs, Vec2(x1, yTop) / cs, Vec2(x0, yTop) / cs};
        out.AddCanvasQuad(q, uv, color, e.page);
      } else {
        const float x0 = it.pen.x + float(e.offsetX) * perPixel, yTop = it.pen.y - float(e.offsetY) * perPixel;
        const float x1 = x0 + float(e.width) * perPixel, y0 = yTop - float(e.height) * perPixel;
        const Vec2 q[4] = {{x0, y0}, {x1, y0}, {x1, yTop}, {x0, yTop}};
        out.AddQuad(q, uv, color, e.page);
      }
    }
  }

  if (caretIndex_ >= 0 && caretVisible_) {
    const Vec2 p = CaretPosition(caretIndex_);
    const float size = L.fontSize > 0.0f ? L.fontSize : fontSize_;
    // At least two pixels wide, so that the caret does not vanish at small sizes: at one pixel per
    // unit size 20 gives 2, not 1.2, and size 50 gives 3.
    const float w = std::max(2.0f / k, size * 0.06f);
    const Rect r(p.x - w * 0.5f, p.y + font->descent() * size, w, (font->ascent() - font->descent()) * size);
    const SpritePtr& white = SpriteLibrary::Instance().white();
    if (white && white->texture)
      out.AddRect(r, white->uv(), base, white->texture.get());
    else
      out.AddRect(r, Vec4(0.0f, 0.0f, 1.0f, 1.0f), base, Texture::White().get());
  }
}

}  // namespace engine
