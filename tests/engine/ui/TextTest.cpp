// Text layout (wrap, alignment, overflow, inline sprites, colours) and the
// pixel sizes glyphs are rasterised at.
#include <cmath>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;
using namespace engine::uitest;

namespace {

// Lays out labels and compares the lines, items and pen positions in the resulting TextLayout with
// values worked out from the resolved font's metrics, which scale with the font size. Make creates
// a label, a test changes one property at a time and calls layout() again, and Line turns items
// back into a string. The glyph size test goes further: it runs a frame, builds the batches and
// looks in the vertices for the quad that samples the expected atlas entry. SetUp skips a test
// when no regular font is found, since no layout could be measured.
struct TextFixture : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    if (!FontLibrary::Instance().Default(FontStyle::Regular)) GTEST_SKIP() << "no font found through fontconfig";
  }
  // The label is opaque white, which the colour tag checks rely on: an item outside a tag must
  // report Vec4(1).
  Text* Make(const std::string& s, float size, Vec2 box, TextAnchor a = TextAnchor::UpperLeft) {
    Text* t = UiFactory::CreateText(root, "text", s, size, box, a, Vec4(1.0f), FontStyle::Regular);
    Centre(t->rectTransform(), Vec2(540, 960));
    return t;
  }
  // Rebuilds one line from its items, with '#' standing for an icon. The layout must belong to the
  // label's current text, because charIndex is used directly as a byte index into it.
  static std::string Line(const Text& t, const TextLayout& L, int line) {
    std::string out;
    for (auto& it : L.items) {
      if (it.line != line) continue;
      if (it.kind == TextLayout::Item::Kind::Space)
        out += ' ';
      else if (it.kind == TextLayout::Item::Kind::Icon)
        out += '#';
      else
        out += t.text()[size_t(it.charIndex)];  // ASCII texts only
    }
    return out;
  }
};

using TextLayoutTest = TextFixture;

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksWordsTooLongForALine) {
  Text* t = Make("the quick brown fox jumps over the lazy dog", 50, Vec2(400, 600));
  const TextLayout& L = t->layout();
  ASSERT_GE(L.lines.size(), 3u);
  const FontPtr f = t->ResolvedFont();
  for (size_t i = 0; i < L.lines.size(); ++i) {
    // The small slack absorbs float rounding when advances are summed.
    EXPECT_LE(L.lines[i].width, 400.0f + 1e-3f) << "line " << i;
    const std::string s = Line(*t, L, int(i));
    EXPECT_NE(s.front(), ' ') << "no line starts with the space it broke at";
    if (i > 0) {
      // Baselines fall as y decreases, so the previous line minus the current one is a positive
      // line height.
      EXPECT_NEAR(L.lines[i - 1].baseline - L.lines[i].baseline, f->lineHeight() * 50.0f, 1e-3f);
    }
  }
  std::string joined;
  // A line may keep the space it broke at, so trailing spaces are dropped and lines are joined
  // with a single one. A word split across two lines would gain a space here and the comparison
  // would fail.
  for (size_t i = 0; i < L.lines.size(); ++i) {
    std::string s = Line(*t, L, int(i));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    joined += (i ? " " : "") + s;
  }
  EXPECT_EQ(joined, t->text()) << "every word kept, none split";

  // 34 letters without a space cannot fit 400 units at size 50, so the wrap has to break inside
  // the word.
  t->text("Supercalifragilisticexpialidocious");
  const TextLayout& W = t->layout();
  EXPECT_GE(W.lines.size(), 2u);
  for (auto& l : W.lines) EXPECT_LE(l.width, 400.0f + 1e-3f);

  // Without wrapping the line runs past the rect, and the preferred width reports that full length
  // instead of the rect's width.
  t->wordWrap(false);
  EXPECT_EQ(t->layout().lines.size(), 1u);
  EXPECT_GT(t->layout().lines[0].width, 400.0f);
  EXPECT_NEAR(t->preferredWidth(), t->layout().lines[0].width, 1e-3f);
}

TEST_F(TextLayoutTest, NineAlignmentsPlaceTheBlock) {
  Text* t = Make("Hi", 60, Vec2(500, 300));
  const Rect box = t->rectTransform()->rect();
  const FontPtr f = t->ResolvedFont();
  // Descent is negative below the baseline, so subtracting it gives the height of a one-line
  // block; line spacing plays no part until there is a second line.
  const float asc = f->ascent() * 60.0f, blockH = (f->ascent() - f->descent()) * 60.0f;
  // The nine anchors run row by row: a % 3 picks left, centre or right and a / 3 picks top, middle
  // or bottom. Anchor 5 gives column 2 and row 1, the right edge at middle height.
  for (int a = 0; a < 9; ++a) {
    t->alignment(TextAnchor(a));
    const TextLayout& L = t->layout();
    ASSERT_EQ(L.lines.size(), 1u);
    const float w = L.lines[0].width;
    const float x = L.lines[0].x, top = L.lines[0].baseline + asc;
    const float wantX[3] = {box.xMin(), box.center().x - w * 0.5f, box.xMax() - w};
    // The top of the block is compared: the rect's top, half a block above its centre, or a whole
    // block above its bottom.
    const float wantTop[3] = {box.yMax(), box.center().y + blockH * 0.5f, box.yMin() + blockH};
    EXPECT_NEAR(x, wantX[a % 3], 1e-3f) << "alignment " << a;
    EXPECT_NEAR(top, wantTop[a / 3], 1e-3f) << "alignment " << a;
    EXPECT_NEAR(L.items[0].pen.x, x, 1e-3f);
  }
}

TEST_F(TextLayoutTest, SpriteTagsDrawIconsAndAdvanceThePen) {
  // Same text up to the tag, trailing space included, so the end of its last item is where the
  // icon must begin. Both boxes are 2000 wide to keep the text on one line.
  Text* plain = Make("Congrats! 200 ", 60, Vec2(2000, 200));
  Text* t = Make("Congrats! 200 <sprite=0>!", 60, Vec2(2000, 200));
  const TextLayout& L = t->layout();
  const TextLayout& P = plain->layout();
  const TextLayout::Item* icon = nullptr;
  for (auto& it : L.items)
    if (it.kind == TextLayout::Item::Kind::Icon) icon = &it;
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->sprite, SpriteLibrary::Instance().defaultSheet()->Get(0));
  EXPECT_EQ(icon->sprite->name, "icon_coin");
  EXPECT_NEAR(icon->pen.x, P.items.back().pen.x + P.items.back().advance, 1e-3f)
      << "the icon starts where the text before it ends";
  EXPECT_GT(icon->advance, 50.0f);
  const auto& after = L.items.back();
  EXPECT_NEAR(after.pen.x, icon->pen.x + icon->advance, 1e-3f) << "the '!' follows the icon";
  // "Congrats! 200 " has 14 characters, the icon is the 15th and the '!' the 16th.
  EXPECT_EQ(L.characterCount, 16) << "the tag counts as one character";
  EXPECT_GT(icon->iconRect.height, 0.0f);
  EXPECT_LT(icon->iconRect.yMin(), icon->pen.y) << "the icon dips below the baseline like the letters";

  // Colour tags tint what they enclose; unknown tags stay as text.
  t->text("a<color=#FF000080>b</color>c<b>");
  const TextLayout& C = t->layout();
  // Six items: a, b and c, then '<', 'b' and '>' from the tag that isn't recognised. The colour
  // tags themselves leave no items.
  ASSERT_EQ(C.items.size(), 6u);
  EXPECT_EQ(C.items[0].color, Vec4(1.0f));
  EXPECT_NEAR(C.items[1].color.x, 1.0f, 1e-6f);
  EXPECT_NEAR(C.items[1].color.y, 0.0f, 1e-6f);
  // The last two hex digits are alpha: 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(C.items[1].color.w, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(C.items[2].color, Vec4(1.0f));

  // A sheet of its own replaces the default; a missing index is reported.
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->sprites.push_back(SpriteLibrary::Instance().Get("icon_star"));
  t->spriteSheet(sheet);
  // Capturing starts before the text with the bad index is set, so the message can't be missed.
  LogCapture log;
  t->text("<sprite=0><sprite=3>");
  const TextLayout& S = t->layout();
  // The missing sprite still takes an item, with a null sprite pointer, so code that reads an
  // icon's sprite must check it.
  ASSERT_EQ(S.items.size(), 2u);
  EXPECT_EQ(S.items[0].sprite->name, "icon_star");
  EXPECT_EQ(S.items[1].sprite, nullptr);
  EXPECT_EQ(log.Count("Text: no sprite 3 in the sprite sheet"), 1);

  t->richText(false);
  // Each tag is ten characters long, so two of them make 20 items.
  EXPECT_EQ(t->layout().items.size(), 20u) << "tags are plain characters without rich text";
}

TEST_F(TextLayoutTest, OverflowModesKeepTextInsideTheRect) {
  const std::string words = "one two three four five six seven eight nine ten";
  Text* t = Make(words, 50, Vec2(300, 130));
  const FontPtr f = t->ResolvedFont();
  const float lineH = f->lineHeight() * 50.0f, blockOne = (f->ascent() - f->descent()) * 50.0f;
  // The first line needs only ascent minus descent, each further line a whole line height. With a
  // block of 55 and a line height of 60, (130 - 55) / 60 is 1.25, so 1 + 1 = 2 lines fit. The
  // small addend keeps an exact fit from being rounded down.
  const int fit = 1 + int(std::floor((130.0f - blockOne) / lineH + 1e-4f));

  t->overflow(TextOverflow::Overflow);
  const size_t all = t->layout().lines.size();
  // Without surplus lines the modes below would have nothing to cut and would prove nothing.
  ASSERT_GT(all, size_t(fit));
  EXPECT_GT(t->layout().size.y, 130.0f);

  t->overflow(TextOverflow::Truncate);
  EXPECT_EQ(t->layout().lines.size(), size_t(fit));
  EXPECT_TRUE(t->layout().truncated);
  EXPECT_LE(t->layout().size.y, 130.0f + 1e-3f);

  t->overflow(TextOverflow::Ellipsis);
  const TextLayout& E = t->layout();
  EXPECT_EQ(E.lines.size(), size_t(fit));
  ASSERT_FALSE(E.items.empty());
  EXPECT_EQ(E.items.back().glyph, f->GlyphIndex(0x2026)) << "the last line ends in an ellipsis";
  // The ellipsis counts towards the width, so the last line has to give up characters when there
  // is no room for it.
  EXPECT_LE(E.lines.back().width, 300.0f + 1e-3f);

  t->overflow(TextOverflow::Shrink);
  t->minFontSize(10);
  const TextLayout& S = t->layout();
  EXPECT_LT(S.fontSize, 50.0f);
  EXPECT_GE(S.fontSize, 10.0f);
  EXPECT_LE(S.size.y, 130.0f + 1e-3f);
  for (auto& l : S.lines) EXPECT_LE(l.width, 300.0f + 1e-3f);
  // Each character, spaces included, gives one item, so the count must equal the string's length
  // of 48, not the number of words.
  const size_t shrunkWords = S.items.size();
  EXPECT_EQ(shrunkWords, words.size()) << "nothing cut when shrinking";

  // At 40 the text may still not fit; the minimum wins over fitting.
  t->minFontSize(40);
  EXPECT_FLOAT_EQ(t->layout().fontSize, 40.0f) << "never below the minimum";
}

TEST_F(TextLayoutTest, ALineCapHoldsInEveryOverflowModeAndInThePreferredHeight) {
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  // The height of 1000 never limits the text, so whatever is cut below is due to the line cap
  // alone.
  Text* t = Make(words, 50, Vec2(300, 1000));  // tall enough for every line
  const FontPtr f = t->ResolvedFont();
  // One block plus one line height, the height of two lines by the same rule as in the overflow
  // test.
  const float twoLines = (f->ascent() - f->descent()) * 50.0f + f->lineHeight() * 50.0f;
  ASSERT_GT(t->layout().lines.size(), 2u);
  t->maxLines(2);
  const struct {
    TextOverflow mode;
    bool ellipsis;
    const char* why;
  } cases[] = {
      {TextOverflow::Overflow, false, "the cap holds even where the rect would let the text run on"},
      {TextOverflow::Truncate, false, "lines past the cap are dropped"},
      {TextOverflow::Ellipsis, true, "the last line kept ends in an ellipsis"},
  };
  for (const auto& c : cases) {
    t->overflow(c.mode);
    const TextLayout& L = t->layout();
    EXPECT_EQ(L.lines.size(), 2u) << c.why;
    EXPECT_TRUE(L.truncated) << c.why;
    ASSERT_FALSE(L.items.empty());
    // Compares two booleans, so an ellipsis must appear in its own mode and must be absent in the
    // others.
    EXPECT_EQ(L.items.back().glyph == f->GlyphIndex(0x2026), c.ellipsis) << c.why;
    for (auto& l : L.lines) EXPECT_LE(l.width, 300.0f + 1e-3f) << c.why;
    EXPECT_NEAR(t->preferredHeight(), twoLines, 1e-3f) << "a layout group sizes the label to the cap";
  }
  t->overflow(TextOverflow::Shrink);
  t->minFontSize(10);
  EXPECT_LT(t->layout().fontSize, 50.0f) << "over the cap does not fit: the text shrinks";
  EXPECT_LE(t->layout().lines.size(), 2u);
  EXPECT_FALSE(t->layout().truncated) << "and keeps every word";

  t->overflow(TextOverflow::Ellipsis);
  t->text("one two");
  EXPECT_EQ(t->layout().lines.size(), 1u) << "a short text under the cap is whole";
  EXPECT_FALSE(t->layout().truncated);
  EXPECT_NEAR(t->preferredHeight(), (f->ascent() - f->descent()) * 50.0f, 1e-3f);
  // 0.6 of the width needed for "one two" forces a break at the space. The text is unchanged, so a
  // height cached by text alone would still report one line.
  t->rectTransform()->sizeDelta(Vec2(t->preferredWidth() * 0.6f, 1000.0f));
  EXPECT_NEAR(t->preferredHeight(), twoLines, 1e-3f) << "a narrower rect: the kept height is worked out again";
}

TEST_F(TextLayoutTest, GlyphsAreRasterisedAtTheirScreenPixelSize) {
  struct Case {
    const char* why;
    Vec2 window;
    float scale;
    int pixelSize;
  };
  // The expected size is font size times canvas scale times label scale. A 1600 x 720 window gives
  // 720 / 1920 = 0.375, so 60 becomes 22.5 and rounds to 23; scale 1.5 in the half-size window
  // gives 60 * 0.5 * 1.5 = 45.
  const Case cases[] = {
      {"default window: half the canvas", {540, 960}, 1.0f, 30},
      {"full-size window", {1080, 1920}, 1.0f, 60},
      {"letterboxed wide window uses the viewport height", {1600, 720}, 1.0f, 23},
      {"scaled-up label", {540, 960}, 1.5f, 45},
  };
  Text* t = Make("Hg", 60, Vec2(400, 200), TextAnchor::MiddleCenter);
  for (const auto& c : cases) {
    Input::screenSize(c.window);
    t->gameObject()->transform()->localScale(Vec3(c.scale, c.scale, 1.0f));
    Frame();
    // The batches are built directly so that the quads can be read from the batcher's vertices
    // without reading pixels.
    UiRenderer::Instance().BuildBatches();
    const UiBatcher& b = UiRenderer::Instance().batcher();
    GlyphAtlas& atlas = FontLibrary::Instance().atlas();
    const FontPtr f = t->ResolvedFont();
    // Asking the atlas for the expected size doesn't prove the renderer used it; a quad with this
    // entry's texture coordinates does.
    const GlyphEntry& e = atlas.Get(*f, f->GlyphIndex('H'), c.pixelSize);
    ASSERT_GT(e.height, 0) << c.why;
    // Find the quad that samples this glyph and measure it in drawable pixels.
    const float px = Canvas::scaleFactor();
    bool found = false;
    // Four consecutive vertices form a quad, and i + 3 < size also holds up for an empty list,
    // where size - 3 would wrap around.
    for (size_t i = 0; i + 3 < b.vertices().size(); i += 4) {
      const UiVertex& v0 = b.vertices()[i];
      if (std::abs(v0.uv.x - e.uv.x) > 1e-6f || std::abs(v0.uv.y - e.uv.w) > 1e-6f) continue;
      const UiVertex& v2 = b.vertices()[i + 2];
      // Vertices 0 and 2 are opposite corners. Their distance in pixels must equal the glyph
      // bitmap's size, so one texel covers one pixel and the text isn't blurred by scaling.
      EXPECT_NEAR((v2.position.x - v0.position.x) * px, float(e.width), 1e-2f) << c.why;
      EXPECT_NEAR((v2.position.y - v0.position.y) * px, float(e.height), 1e-2f) << c.why;
      // Whole pixels: the quad's corner lands on the pixel grid.
      const float gx = v0.position.x * px, gy = v0.position.y * px;
      EXPECT_NEAR(gx, std::round(gx), 1e-2f) << c.why;
      EXPECT_NEAR(gy, std::round(gy), 1e-2f) << c.why;
      found = true;
    }
    // Without this check a glyph drawn at the wrong size would match no quad, and the loop would
    // pass without testing anything.
    EXPECT_TRUE(found) << c.why << ": no quad drawn from the " << c.pixelSize << " px glyph";
  }
}

TEST_F(TextLayoutTest, PreferredSizeAndCaretFollowTheText) {
  Text* t = Make("Player", 50, Vec2(600, 100), TextAnchor::MiddleLeft);
  const TextLayout& L = t->layout();
  EXPECT_NEAR(t->preferredWidth(), L.lines[0].width, 1e-3f);
  EXPECT_NEAR(t->preferredHeight(), L.size.y, 1e-3f);
  // A caret index names the gap before that character: 0 is the start, 3 is before the 'y', and 6,
  // the length of the text, is after the last letter.
  EXPECT_NEAR(t->CaretPosition(0).x, L.items[0].pen.x, 1e-3f);
  const auto& last = L.items.back();
  EXPECT_NEAR(t->CaretPosition(6).x, last.pen.x + last.advance, 1e-3f);
  EXPECT_NEAR(t->CaretPosition(3).x, L.items[3].pen.x, 1e-3f);
  t->text("");
  // Empty text has no item to take a pen position from, so the caret falls back to the rect's left
  // edge, as the left alignment asks.
  EXPECT_NEAR(t->CaretPosition(0).x, t->rectTransform()->rect().xMin(), 1e-3f);
}

}  // namespace
