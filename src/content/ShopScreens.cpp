/*
 * Builds the shop as a hidden full-window panel, the separate stage for its preview, and the
 * template of one item card. The template must be registered before the panel is built, because
 * the build looks it up by name and passes its ButtonShop on, or null if there is none. No click
 * handler is set and no card is placed here: the code creates objects, lays them out and hands the
 * pointers to ButtonShop, ModelShop and ShopPanel. The preview image ties the two halves together,
 * as it belongs to the panel but is given to the ModelShop on the stage.
 */
#include "content/ShopScreens.h"

#include <cmath>
#include <memory>
#include <vector>

#include "content/Palette.h"
#include "content/UiStyle.h"
#include "engine/assets/Templates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFactory.h"
#include "shop/ModelShop.h"
#include "shop/ShopPanel.h"

using namespace engine;
using content::style::Edge;
using content::style::Pin;
namespace style = content::style;

namespace content {

namespace {

void Place(GameObject* g, Vec2 anchored) { RectTransform::Of(g)->anchoredPosition(anchored); }

// The grid uses this as its cell size too, but kGridWidth repeats the 300 as a literal, so a new
// card width has to be changed in both places.
constexpr Vec2 kCard{300.0f, 360.0f};
// Used between columns and between rows. Across the grid the sum is 900 for cards, 60 for gaps, 40
// for padding, 20 for the list's inset and 20 spare: 1040, as wide as the tab strip.
constexpr float kGridGap = 30.0f;
constexpr float kTabFont = 30.0f;
// The grid's column: three cards, their gaps and the list's padding.
constexpr float kGridWidth = 3 * 300.0f + 2 * kGridGap + 2 * 20.0f + 2 * 10.0f + 20.0f;
// The grid starts under the tab strip (its top edge at 1005, 110 tall) with a gap.
constexpr float kGridTop = 1005.0f + 110.0f + 18.0f;
constexpr Vec4 kShopBack{0.16f, 0.32f, 0.62f, 1.0f};
constexpr Vec4 kStageBack{0.24f, 0.46f, 0.82f, 1.0f};

// A rounded rectangle sprite of one colour, 9-sliced so any size keeps its corners.
SpritePtr RoundedSprite(const std::string& name, Vec4 color, int radius) {
  // The radius has to stay below 30: each border takes radius + 2 pixels, and the two together
  // must leave some of the 64 to stretch.
  constexpr int n = 64;
  // Colour and radius are captured by value because the fill may run after this function has
  // returned.
  auto tex = Texture::Deferred(n, n, [color, radius](std::vector<uint8_t>& px) {
    px.assign(size_t(n * n * 4), 0);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // The pixel centre is clamped into the rectangle left after taking the radius off each
        // side, and the distance to that point decides the alpha. With radius 26 the range is 26
        // to 38: pixel (0, 32) is 25.5 away and solid, while corner pixel (0, 0) is about 36 away
        // and clear.
        const float cx = std::clamp(float(x) + 0.5f, float(radius), float(n - radius));
        const float cy = std::clamp(float(y) + 0.5f, float(radius), float(n - radius));
        const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
        // The half pixel makes a ramp one pixel wide, which smooths the curve: a distance equal to
        // the radius gives half the colour's own alpha.
        const float a = std::clamp(float(radius) - d + 0.5f, 0.0f, 1.0f) * color.w;
        uint8_t* p = &px[size_t((y * n + x) * 4)];
        // Colour is written even where alpha is 0, so a filtered edge does not darken towards
        // black. Each channel must lie in 0..1 to fit its byte.
        p[0] = uint8_t(color.x * 255.0f);
        p[1] = uint8_t(color.y * 255.0f);
        p[2] = uint8_t(color.z * 255.0f);
        p[3] = uint8_t(a * 255.0f + 0.5f);
      }
  });
  // Two pixels beyond the radius keep the smoothed curve out of the stretched part. Radius 26
  // gives borders of 28 and a middle of 8 pixels.
  const float b = float(radius) + 2.0f;
  auto s = Sprite::Create(tex, Rect{}, Vec2(0.5f), 1.0f, Vec4(b, b, b, b));
  // The name goes on a copy, which leaves the sprite returned by Create as it was.
  auto named = std::make_shared<Sprite>(*s);
  named->name = name;
  return named;
}

// An image that takes no taps, so one lying over a button does not keep the tap from it.
Image* Decor(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 size, Vec4 color) {
  Image* img = UiFactory::CreateImage(parent, name, sprite, size, color);
  img->raycastTarget(false);
  return img;
}

// The item card: a tinted face, the icon, a price pill with the coin mark
// (locked items only) and a tick while the item is in use.
std::unique_ptr<GameObject> BuildItemCard() {
  auto root = GameObject::CreateDetached("ShopItemButton");
  RectTransform::Of(root.get())->sizeDelta(kCard);
  Image* shadow = UiFactory::CreateImage(root.get(), "Shadow", "panel", kCard, Vec4(0.0f, 0.0f, 0.0f, 0.22f));
  shadow->raycastTarget(false);
  Place(shadow->gameObject(), Vec2(0, -8));
  // This image has two users: the button tints it when pressed, and ButtonShop holds it as
  // imgState. It is made after the shadow so that it draws over it.
  Image* face = UiFactory::CreateImage(root.get(), "State", "panel", kCard, palette::kCard);
  face->type(Image::Type::Sliced);
  auto* button = root->AddComponent<Button>();
  button->targetGraphic(face);
  ColorBlock c;
  c.pressed = Vec4(0.8f, 0.8f, 0.86f, 1.0f);
  button->colors(c);
  root->AddComponent<style::PressScale>();
  // A soft disc behind the icon so light and dark items both stand out.
  Image* disc = Decor(root.get(), "IconBack", "circle", Vec2(236, 236), Vec4(1.0f, 1.0f, 1.0f, 0.55f));
  Place(disc->gameObject(), Vec2(0, 40));
  Image* icon = Decor(root.get(), "Icon", "", Vec2(250, 250), Vec4(1.0f));
  icon->preserveAspect(true);
  Place(icon->gameObject(), Vec2(0, 40));

  Image* priceBack = Decor(root.get(), "PriceGroup", "pill", Vec2(250, 76), Vec4(0.1f, 0.12f, 0.2f, 0.85f));
  Place(priceBack->gameObject(), Vec2(0, -128));
  Image* coin = Decor(priceBack->gameObject(), "Coin", "icon_coin", Vec2(58, 58), Vec4(1.0f));
  // Coin and number share the 250 wide pill: the coin covers -113 to -55 and the text box -49 to
  // 101, so they do not overlap.
  Place(coin->gameObject(), Vec2(-84, 0));
  Text* price = style::Label(priceBack->gameObject(), "Price", "1000", style::kCaption, Vec2(150, 64), palette::kWhite);
  price->wordWrap(false);
  Place(price->gameObject(), Vec2(26, 0));

  // Where a locked item shows its price, an owned one says so.
  Image* owned = Decor(root.get(), "Owned", "pill", Vec2(230, 70), palette::kGo);
  Place(owned->gameObject(), Vec2(0, -128));
  Text* ownedText = style::Label(owned->gameObject(), "Tag", ButtonShop::kOwned, style::kCaption * 0.8f, Vec2(210, 60),
                                 palette::kWhite);
  ownedText->wordWrap(false);
  // The owned pill lies exactly where the price pill does, so only one of them should be active.
  // The template starts with the price showing.
  owned->gameObject()->SetActive(false);

  Image* tick = Decor(root.get(), "InUse", "circle", Vec2(76, 76), palette::kGo);
  RectTransform* tr = tick->rectTransform();
  // Both anchors sit on the card's top-right corner, so the negative offset below moves the tick
  // inwards.
  tr->SetAnchors(Vec2(1.0f, 1.0f), Vec2(1.0f, 1.0f));
  tr->anchoredPosition(Vec2(-34, -34));
  Decor(tick->gameObject(), "Check", "icon_check", Vec2(50, 50), palette::kWhite);
  tick->gameObject()->SetActive(false);

  // ButtonShop gets direct pointers to the parts it changes, so the parts can be moved or renamed
  // without touching it.
  root->AddComponentWith<ButtonShop>([&](ButtonShop& b) {
    b.imgDes = icon;
    b.imgState = face;
    b.imgBlock = Vec4(0.80f, 0.84f, 0.92f, 1.0f);
    b.imgOpen = Vec4(1.0f);
    b.imgSellect = Vec4(0.78f, 0.96f, 0.72f, 1.0f);
    b.imgNull = Vec4(1.0f, 1.0f, 1.0f, 0.0f);
    b.tranPriceGroup = priceBack->gameObject();
    b.btnShop = button;
    b.price = price;
    b.imgInUse = tick->gameObject();
    b.imgOwned = owned->gameObject();
    b.txtOwned = ownedText;
  });
  return root;
}

// The preview's stage: far above the course on the offscreen layer, lit and
// framed by the preview itself; the burst of a purchase plays around the body.
ModelShop* BuildStage(Image* preview) {
  GameObject* stage = GameObject::Create("ShopStage");
  // The stage is a root object, not a child of the canvas, so it needs its own mark to survive a
  // scene load along with the panel that points to it.
  SceneManager::MarkPersistent(stage);
  stage->transform()->position(Vec3(0.0f, 2000.0f, 0.0f));
  GameObject* turntable = GameObject::Create("Turntable", stage);
  GameObject* burst = GameObject::Create("BuyBurst", stage);
  burst->transform()->localPosition(Vec3(0.0f, 1.0f, 0.0f));
  // The layer is set on each object by itself, so a new child of the stage needs adding to this
  // list.
  for (GameObject* g : {stage, turntable, burst}) g->layer(Renderer::kOffscreenLayer);
  auto* particles = burst->AddComponentWith<ParticleSystem>([](ParticleSystem& p) {
    ParticleSettings& s = p.settings();
    // With no start on awake and a rate of zero, the burst emits nothing by itself and has to be
    // triggered.
    s.playOnAwake = false;
    s.emissionRate = 0.0f;
    s.lifetime = 0.9f;
    s.startSpeed = 3.2f;
    s.startSize = 0.22f;
    s.endSize = 0.05f;
    s.startColor = Vec4(1.0f, 0.85f, 0.25f, 1.0f);
    s.gravity = 4.0f;
    s.spreadAngle = 180.0f;
    s.maxParticles = 64;
  });
  (void)particles;
  ModelShop* model = stage->AddComponentWith<ModelShop>([&](ModelShop& m) {
    m.preview = preview;
    m.turntable = turntable->transform();
  });
  // Switched off only once its parts are wired, so the stage costs nothing until the shop needs
  // it.
  stage->SetActive(false);
  return model;
}

}  // namespace

// Has to run before BuildShop, which finds the card under this same name.
void RegisterShopTemplates() {
  Templates::Register("ShopItemButton", [] { return BuildItemCard(); });
}

ShopPanel* BuildShop(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("ShopPanel", parent);
  RectTransform::Of(g)->Stretch();
  Image* back = UiFactory::CreateImage(g, "Back", "white", Vec2(0.0f), kShopBack);
  back->rectTransform()->Stretch();

  // Top bar: coins on the left, the title, close on the right.
  Image* coinBack = Decor(g, "Coins", "pill", Vec2(400, 110), Vec4(0.0f, 0.0f, 0.0f, 0.38f));
  Pin(coinBack->gameObject(), Edge::TopLeft, Vec2(style::kMargin, -style::kMargin));
  Text* coins =
      style::Label(coinBack->gameObject(), "Value", "0 <sprite=0>", style::kBody, Vec2(360, 90), palette::kWhite);
  coins->wordWrap(false);  // the total and its coin mark stay on one line
  Button* close = style::IconButton(g, "Close", "icon_close", style::kIconButton, palette::kBanner);
  Pin(close->gameObject(), Edge::TopRight, Vec2(-style::kMargin, -style::kMargin));
  Text* title = style::Label(g, "Title", "SHOP", style::kTitle, Vec2(420, 130), palette::kWhite);
  Pin(title->gameObject(), Edge::Top, Vec2(0, -165));

  // The stage: a lighter panel with the floor disc, the preview over it.
  GameObject* stageArea = UiFactory::CreateObject("Stage", g, Vec2(1000, 700));
  // The area ends at 290 + 700 = 990, which leaves 15 units above the tab strip at 1005. A taller
  // stage means moving the tabs and kGridTop as well.
  Pin(stageArea, Edge::Top, Vec2(0, -290));
  Image* stageBack = UiFactory::CreateImage(stageArea, "Back", "panel", Vec2(1000, 700), kStageBack);
  stageBack->type(Image::Type::Sliced);
  stageBack->raycastTarget(false);
  Image* floor = Decor(stageArea, "Floor", "circle", Vec2(460, 110), Vec4(0.1f, 0.2f, 0.45f, 0.55f));
  Place(floor->gameObject(), Vec2(0, -215));
  // Starts without a sprite and fully transparent, so no white rectangle shows before there is a
  // picture.
  Image* preview = Decor(stageArea, "Preview", "", Vec2(512, 640), Vec4(1.0f, 1.0f, 1.0f, 0.0f));
  Place(preview->gameObject(), Vec2(0, 20));

  // Watch a video for coins (left) and Buy (right) under the stage.
  Button* video = style::TextButton(stageArea, "Video", "<sprite=2> +200", Vec2(330, 120), palette::kSky);
  Place(video->gameObject(), Vec2(-300, -270));
  Button* buy = style::TextButton(stageArea, "Buy", "BUY", Vec2(300, 120), palette::kGo);
  Place(buy->gameObject(), Vec2(320, -270));
  buy->gameObject()->SetActive(false);

  // Four tabs over the grid of cards.
  static const char* kTabNames[ShopPanel::kTabs] = {"SKINS", "CHARACTERS", "HATS", "DANCES"};
  SpritePtr tabOff = RoundedSprite("shop_tab_off", Vec4(1.0f, 1.0f, 1.0f, 0.22f), 26);
  SpritePtr tabOn = RoundedSprite("shop_tab_on", palette::kAccent, 26);
  GameObject* tabs = UiFactory::CreateObject("Tabs", g, Vec2(1040, 110));
  Pin(tabs, Edge::Top, Vec2(0, -1005));
  std::vector<Ref<Button>> tabButtons;
  for (int i = 0; i < ShopPanel::kTabs; ++i) {
    GameObject* t = UiFactory::CreateObject(std::string("Tab") + kTabNames[i], tabs, Vec2(250, 110));
    // The centres fall at -390, -130, 130 and 390. Tabs 250 wide then leave gaps of 10 and span
    // -515 to 515 within the 1040 strip.
    Place(t, Vec2(-390.0f + 260.0f * float(i), 0.0f));
    auto* img = t->AddComponent<Image>();
    img->sprite(tabOff);
    img->type(Image::Type::Sliced);
    auto* b = t->AddComponent<Button>();
    b->targetGraphic(img);
    t->AddComponent<style::PressScale>();
    // One size for every tab, the one at which the longest name fits.
    Text* label = style::Label(t, "Label", kTabNames[i], kTabFont, Vec2(236, 90), palette::kWhite);
    label->wordWrap(false);
    tabButtons.push_back(b);
  }

  // The grid: one scroll list per tab (panel -> viewport -> content), on a card.
  GameObject* gridArea = UiFactory::CreateObject("Grid", g);
  RectTransform* gr = RectTransform::Of(gridArea);
  // The item column only: on a wide window its backdrop does not run to the sides.
  gr->SetLayout(Vec2(0.5f, 0.0f), Vec2(0.5f, 1.0f), Vec2(0.5f, 0.5f), Vec2(0.0f));
  // The area is centred across and stretched down its parent, so these offsets give a fixed width
  // of 1040 and a height that follows the window. A parent 1920 tall leaves 1920 - 20 - 1133 =
  // 767.
  gr->offsetMin(Vec2(-kGridWidth * 0.5f, 20.0f));
  gr->offsetMax(Vec2(kGridWidth * 0.5f, -kGridTop));
  Image* gridBack = UiFactory::CreateImage(gridArea, "Back", "panel", Vec2(0.0f), Vec4(1.0f, 1.0f, 1.0f, 0.16f));
  gridBack->type(Image::Type::Sliced);
  gridBack->rectTransform()->Stretch();
  gridBack->raycastTarget(false);
  std::vector<Ref<GameObject>> panels;
  for (int i = 0; i < ShopPanel::kTabs; ++i) {
    ScrollRect* list = UiFactory::CreateScrollView(gridArea, std::string("Panel") + kTabNames[i], Vec2(1000, 800));
    // Stretching replaces the 1000 by 800 size given above: the list is the grid area less 10 on
    // each side.
    RectTransform::Of(list->gameObject())->Stretch(10.0f, 10.0f, 10.0f, 10.0f);
    list->horizontal(false);
    GameObject* content = list->content()->gameObject();
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = kCard;
    grid->spacing = Vec2(kGridGap);
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->padding = RectOffset{20.0f, 20.0f, 24.0f, 24.0f};
    auto* fit = content->AddComponent<ContentSizeFitter>();
    // The content grows with its rows, which gives the list something to scroll. Seven cards make
    // three rows: 3 * 360 + 2 * 30 + 48 of padding = 1188.
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // Panels and tab buttons are filled in the same order, so one index names the same tab in both
    // lists.
    panels.push_back(list->gameObject());
  }

  ModelShop* model = BuildStage(preview);
  // The name must match the child made in BuildStage, because the result is used directly.
  GameObject* burst = model->transform()->Find("BuyBurst")->gameObject();
  GameObject* cardTemplate = Templates::Find("ShopItemButton");

  ShopPanel* p = g->AddComponentWith<ShopPanel>([&](ShopPanel& s) {
    s.btnClose = close;
    s.btnOption = tabButtons;
    // These lists, the tab names and the tab positions are written out for four tabs, so a change
    // to kTabs has to be carried through all of them.
    s.spOption = {tabOff, tabOff, tabOff, tabOff};
    s.spChoose = {tabOn, tabOn, tabOn, tabOn};
    s.modelShop = model;
    s.panelOptions = panels;
    s.btnShop = cardTemplate ? cardTemplate->GetComponent<ButtonShop>() : nullptr;
    s.btnVideo = video;
    s.txtCoins = coins;
    s.parBuy = burst->GetComponent<ParticleSystem>();
    s.btnBuy = buy;
  });
  g->SetActive(false);
  // The warm-up sits on the parent, not on the panel, which has just been switched off.
  parent->AddComponentWith<ShopIconWarmup>([&](ShopIconWarmup& w) { w.shop = p; });
  return p;
}

}  // namespace content
