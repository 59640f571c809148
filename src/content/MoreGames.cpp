#include "content/MoreGames.h"

#include <cmath>

#include "content/Palette.h"
#include "content/UiStyle.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFactory.h"
#include "services/GetAppData.h"
#include "services/ObjectApp.h"
#include "ui/FrameBase.h"

using namespace engine;
using GameCommon::UI::FrameBase;

namespace content {

namespace {

using style::Edge;

// The top of a panel: the close button in the corner (where the home screen's
// settings button is, under the dim), the title in a band of its own below
// it, as wide as the screen, so no title reaches the button.
constexpr float kTitleTop = style::kMargin + style::kIconButton.y + 20.0f;
constexpr Vec2 kTitleBox{1000.0f, 140.0f};
constexpr float kBodyTop = kTitleTop + kTitleBox.y + 20.0f;

constexpr Vec2 kRowSize{1000.0f, 260.0f};
// The name over the description, in a column between the logo and the
// install button, above the rating line.
constexpr Vec2 kInfoSize{540.0f, 180.0f};
constexpr float kRatingY = -95.0f;

// Sets the offset from the object's existing anchors, which are not changed.
void Place(GameObject* g, Vec2 anchored) { RectTransform::Of(g)->anchoredPosition(anchored); }

// A sprite drawn by `shade(u, v)` (both 0..1, v downwards) the first time its
// pixels are needed, shown at `nativeSize` canvas units.
template <class F>
SpritePtr PaintedSprite(int w, int h, Vec2 nativeSize, F shade) {
  auto tex = Texture::Deferred(w, h, [w, h, shade](std::vector<uint8_t>& px) {
    px.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Vec4 c =
            glm::clamp(shade((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h)), Vec4(0.0f), Vec4(1.0f));
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(std::lround(c[i] * 255.0f));
      }
  });
  return Sprite::Create(tex, Rect(0.0f, 0.0f, float(w), float(h)), Vec2(0.5f), float(w) / nativeSize.x);
}

// Alpha of a rounded rectangle filling the unit square, corner radius r (in u).
float RoundedAlpha(float u, float v, float r, float aspect) {
  // Multiplying x by the aspect measures both axes in heights, so the corners stay round on a wide
  // sprite; r is therefore a share of the height.
  const float x = std::fabs(u - 0.5f) * aspect, y = std::fabs(v - 0.5f);
  const float hx = 0.5f * aspect - r, hy = 0.5f - r;
  // Distance past the inner rectangle, zero inside it. For r = 0.12 and aspect 4, that rectangle
  // reaches 1.88 sideways and 0.38 up and down from the centre.
  const float dx = std::max(x - hx, 0.0f), dy = std::max(y - hy, 0.0f);
  // Fades out over the last 1/60 of the height: with r = 0.12, a distance of 0.12 gives 0, 0.11
  // gives 0.6, and the inside is held at 1.
  return glm::clamp((r - std::sqrt(dx * dx + dy * dy)) * 60.0f, 0.0f, 1.0f);
}

const Vec4 kHues[5] = {{0.99f, 0.55f, 0.35f, 1},
                       {0.36f, 0.72f, 0.98f, 1},
                       {0.50f, 0.85f, 0.45f, 1},
                       {0.80f, 0.52f, 0.95f, 1},
                       {1.00f, 0.80f, 0.30f, 1}};

// Row backgrounds: a soft vertical gradient in five hues.
std::vector<SpritePtr> RowBackgrounds() {
  std::vector<SpritePtr> out;
  for (const Vec4& hue : kHues)
    out.push_back(PaintedSprite(64, 16, Vec2(1000, 250), [hue](float u, float v) {
      // The share of white falls from 55% at the top to 20% at the bottom, so the row darkens
      // downwards.
      Vec4 c = glm::mix(hue, Vec4(1.0f), 0.55f - 0.35f * v);
      // Aspect 4 is that of the 1000 by 250 sprite; another shape needs another value here, or the
      // corners turn oval.
      c.w = RoundedAlpha(u, v, 0.12f, 4.0f);
      return c;
    }));
  return out;
}

// Review strips: five stars, the last k of them pale (ratings of 5 down to 4.2).
std::vector<SpritePtr> ReviewStrips() {
  std::vector<SpritePtr> out;
  out.reserve(5);
  for (int k = 0; k < 5; ++k)
    out.push_back(PaintedSprite(100, 20, Vec2(250, 50), [k](float u, float v) {
      const int star = int(u * 5.0f);
      const float cu = (u * 5.0f - float(star)) - 0.5f, cv = v - 0.5f;
      const float ang = std::atan2(cv, cu), rad = std::sqrt(cu * cu + cv * cv);
      const float edge = 0.28f + 0.16f * std::cos(5.0f * ang);  // a five-pointed wobble
      const float fill = star < 5 - (k + 1) / 2 ? 1.0f : (star == 4 && k % 2 == 1 ? 0.5f : 0.0f);
      Vec4 c = cu + 0.5f < fill ? Vec4(1.0f, 0.78f, 0.1f, 1.0f) : Vec4(0.85f, 0.85f, 0.88f, 1.0f);
      c.w = glm::clamp((edge - rad) * 40.0f, 0.0f, 1.0f);
      return c;
    }));
  return out;
}

// Badges beside the rating: a round tag in five hues.
std::vector<SpritePtr> Badges() {
  std::vector<SpritePtr> out;
  for (const Vec4& hue : kHues)
    out.push_back(PaintedSprite(32, 32, Vec2(70, 70), [hue](float u, float v) {
      const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
      // A white disc of radius 0.3 inside a coloured ring; the next line fades the ring out
      // between about 0.447 and 0.48, just short of the sprite's border.
      Vec4 c = r < 0.3f ? Vec4(1.0f) : hue;
      c.w = glm::clamp((0.48f - r) * 30.0f, 0.0f, 1.0f);
      return c;
    }));
  return out;
}

// Stand-ins shown until a picture arrives; their native sizes set the
// pictures' rects (the loader sizes each image before its download ends), so
// each is painted in the shape of its frame: 32 pixels on the short side.
SpritePtr Placeholder(Vec2 nativeSize) {
  const float aspect = nativeSize.x / nativeSize.y;
  const int w = aspect >= 1.0f ? int(std::lround(32.0f * aspect)) : 32;
  const int h = aspect >= 1.0f ? 32 : int(std::lround(32.0f / aspect));
  return PaintedSprite(w, h, nativeSize, [aspect](float u, float v) {
    Vec4 c(0.86f, 0.88f, 0.93f, 1.0f);
    c.w = RoundedAlpha(u, v, 0.15f, aspect);
    return c;
  });
}

// A picture frame: a downloaded picture of another shape fits inside it
// (letterboxed), never stretched.
Image* Picture(GameObject* parent, const std::string& name, Vec2 size) {
  Image* img = UiFactory::CreateImage(parent, name, "", size);
  img->sprite(Placeholder(size));
  img->preserveAspect(true);
  return img;
}

// A hidden full-screen panel with a title and a close button.
template <class P = FrameBase>
P* Panel(GameObject* parent, const std::string& name, const std::string& title) {
  GameObject* g = UiFactory::CreateObject(name, parent);
  RectTransform::Of(g)->Stretch();
  style::Dim(g, "Back", palette::kDim);
  Text* t = style::Label(g, "Title", title, style::kTitle, kTitleBox, palette::kWhite);
  t->wordWrap(false);
  style::Pin(t->gameObject(), Edge::Top, Vec2(0.0f, -kTitleTop));
  Button* close = style::IconButton(g, "Close", "icon_close", style::kIconButton, palette::kBanner);
  style::Pin(close->gameObject(), Edge::TopRight, Vec2(-style::kMargin, -style::kMargin));
  P* p = g->AddComponentWith<P>([&](P& panel) { panel.btnClose = close; });
  g->SetActive(false);
  return p;
}

// A label of the info column: as wide as the column, wrapped, at most
// `lines` lines, cut with an ellipsis; the column sets its height.
Text* InfoLine(GameObject* info, const std::string& name, float size, Vec4 colour, FontStyle style, int lines) {
  Text* t = UiFactory::CreateText(info, name, "", size, Vec2(kInfoSize.x, size), TextAnchor::UpperLeft, colour, style);
  t->wordWrap(true);
  t->overflow(TextOverflow::Ellipsis);
  t->maxLines(lines);
  return t;
}

ObjectApp* BuildRowTemplate(GameObject* content) {
  GameObject* row = UiFactory::CreateObject("AppRow", content, kRowSize);
  Image* bg = UiFactory::CreateImage(row, "BG", "panel", kRowSize);
  RectTransform::Of(bg->gameObject())->Stretch();
  Image* logo = Picture(row, "Logo", Vec2(160, 160));
  Place(logo->gameObject(), Vec2(-395, 0));
  // Names and descriptions come from the catalogue, up to its caps (120 and
  // 1000 bytes): each takes one line or two as it needs, and the pair sits
  // centred in the column.
  GameObject* info = UiFactory::CreateObject("Info", row, kInfoSize);
  Place(info, Vec2(-25.0f, kRatingY + 30.0f + kInfoSize.y * 0.5f));
  info->AddComponentWith<VerticalLayoutGroup>([](VerticalLayoutGroup& l) {
    l.spacing = 6.0f;
    l.childControlHeight = true;
    l.childAlignment = TextAnchor::MiddleLeft;
  });
  Text* name = InfoLine(info, "Name", style::kCaption, palette::kInk, FontStyle::Bold, 2);
  Text* des = InfoLine(info, "Description", 30.0f, palette::kInkSoft, FontStyle::Regular, 2);
  Image* review = UiFactory::CreateImage(row, "Review", "", Vec2(200, 40));
  Place(review->gameObject(), Vec2(-195, kRatingY));
  Text* reviewText = UiFactory::CreateText(row, "ReviewText", "Top rated", 28, Vec2(180, 40), TextAnchor::MiddleLeft,
                                           palette::kInkSoft, FontStyle::Regular);
  Place(reviewText->gameObject(), Vec2(15, kRatingY));
  Image* badge = UiFactory::CreateImage(row, "Badge", "", Vec2(56, 56));
  Place(badge->gameObject(), Vec2(150, kRatingY));
  Text* badgeText = UiFactory::CreateText(row, "BadgeText", "Free", 28, Vec2(100, 40), TextAnchor::MiddleLeft,
                                          palette::kInkSoft, FontStyle::Regular);
  Place(badgeText->gameObject(), Vec2(240, kRatingY));
  Button* install = UiFactory::CreateButton(row, "Install", "INSTALL", Vec2(220, 96), palette::kGo);
  Place(install->gameObject(), Vec2(370, 15));
  // The small "AD" tag a promotion carries; rows show it when they start.
  Image* tag = UiFactory::CreateImage(row, "AdTag", "pill", Vec2(72, 40), palette::kAccent);
  Place(tag->gameObject(), Vec2(440, 70));
  UiFactory::CreateText(tag->gameObject(), "Label", "AD", 26, Vec2(72, 40), TextAnchor::MiddleCenter, palette::kWhite);
  tag->gameObject()->SetActive(false);

  ObjectApp* app = row->AddComponentWith<ObjectApp>([&](ObjectApp& o) {
    o.logo = logo;
    o.txtName = name;
    o.txtDes = des;
    o.txtReview = reviewText;
    o.txtReview1 = badgeText;
    o.btnInstall = install;
    o.adsAndroid = tag->gameObject();
    o.BG = bg;
    o.review = review;
    o.review1 = badge;
    o.listBG = RowBackgrounds();
    o.listReview = ReviewStrips();
    o.listReview1 = Badges();
  });
  row->SetActive(false);
  return app;
}

}  // namespace

MoreGamesScreens BuildMoreGames(GameObject* parent, const MoreGamesData* given) {
  MoreGamesScreens out;

  out.list = Panel(parent, "MoreAppPanel", "MORE GAMES");
  ScrollRect* scroll = UiFactory::CreateScrollView(out.list->gameObject(), "List", Vec2(1080, 1400));
  scroll->horizontal(false);
  // Under the title to the screen's foot, on any window shape.
  RectTransform::Of(scroll->gameObject())->Stretch(0.0f, style::kMargin, 0.0f, kBodyTop);
  RectTransform* content = scroll->content();
  // Centred at the top, so the loader's size is the content's size.
  content->SetLayout(Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f), Vec2(0.0f), Vec2(GetAppData::kContentWidth, 0.0f));
  content->gameObject()->AddComponentWith<VerticalLayoutGroup>([](VerticalLayoutGroup& l) {
    l.spacing = GetAppData::kRowGap;
    l.childAlignment = TextAnchor::UpperCenter;
  });
  ObjectApp* rowTemplate = BuildRowTemplate(content->gameObject());

  out.full = Panel(parent, "MoreAppFullPanel", "YOU MAY ALSO LIKE");
  GameObject* full = out.full->gameObject();
  Image* banner = Picture(full, "Banner", Vec2(960, 468));
  Place(banner->gameObject(), Vec2(0, 150));
  Button* install = UiFactory::CreateButton(full, "Install", "INSTALL", Vec2(520, 170), palette::kGo);
  Place(install->gameObject(), Vec2(0, -330));

  GameObject* loader = UiFactory::CreateObject("GetAppData", parent, Vec2(0.0f));
  const std::optional<MoreGamesData> data =
      given ? std::optional<MoreGamesData>(*given) : Assets::Load<MoreGamesData>("MoreGamesData");
  out.loader = loader->AddComponentWith<GetAppData>([&](GetAppData& g) {
    if (data) g.Configure(*data);
    g.objAppTmp = rowTemplate;
    g.moreApp = out.list->gameObject();
    g.moreAppFull = full;
    g.btnInstallAppFull = install;
    g.bannerFull = banner;
  });
  return out;
}

}  // namespace content
