// How the screens frame what the player needs: the race's bars (a column
// with no hole, each in its racer's outfit colour), the home screen's level
// and its buttons closing up, the boards fitted to their rows with the
// player's row brightest, dim layers over the whole window, and the shop's
// tabs, grid, wheel and owned tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../GameBoot.h"
#include "content/Content.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Templates.h"
#include "engine/camera/Camera.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/CharacterProgress.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "racers/SkinModel.h"
#include "shop/ShopPanel.h"
#include "ui/PausePanels.h"
#include "ui/ResultPanels.h"
#include "ui/Screens.h"
#include "world/MapManger.h"

using namespace engine;

namespace {

// Each test calls Start, or StartGame for a shipped level, and then either Boot or Race; Race
// boots by itself, so the two are not combined. Layout is read back as canvas rectangles, which
// are current only after Canvas::ForceUpdateCanvases has run over the latest change.
struct ScreensLookTest : testgame::GameBoot {
  // Every entry gets the same generated level for the given number of racers; only the names
  // differ, so levels = 3 lists l0, l1 and l2.
  void Start(int racers, int levels = 1) {
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; i < levels; ++i) list.push_back({"l" + std::to_string(i), testgame::ScreenLevel(racers)});
    StartGame("look", list);
    Graphics::SetAvailable(false);
    // A fixed portrait size keeps the measured rectangles the same on every machine. Tests that
    // try other shapes set their own size afterwards.
    Graphics::SetDrawableSize({540, 960});
  }
  static Rect RectOf(const Component* c) { return RectTransform::Of(c->gameObject())->canvasRect(); }
  static Rect RectOf(GameObject* g) { return RectTransform::Of(g)->canvasRect(); }
  // Gives the bounds of the canvas that holds c, in the same units as RectOf. The component must
  // sit under a Canvas, since the lookup is used without a null check.
  static Rect CanvasRect(const Component* c) {
    return RectTransform::Of(c->gameObject()->GetComponentInParent<Canvas>()->gameObject())->canvasRect();
  }
  // The comparisons are strict, so rectangles that only share an edge do not overlap: spans 0 to
  // 10 and 10 to 20 fail on 10 < 10.
  static bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
  }
  // Play pressed, through the count-down, into the race.
  void Race() {
    // Returns void because ASSERT_EQ may only be used in a function that does. A failure there
    // leaves Race, not the test that called it.
    Boot();
    ui().homePanel->OnButtonPlay();
    // This wait has to outlast the count-down; if the count-down grows past it, the state check
    // below fails in every test that races.
    world->Seconds(4.2);
    ASSERT_EQ(gm().stateGame, StateGame::Playing);
  }
  static Image* Dot(CharacterProgress* bar) { return bar->imgDot.get(); }
};

// The parameter is the number of racers in the level.
struct RaceBars : ScreensLookTest, ::testing::WithParamInterface<int> {};

TEST_P(RaceBars, CloseUpOverAMissingRacerAndWearTheOutfitColours) {
  {
    const int racers = GetParam();
    Start(racers);
    Race();
    MapManger& map = *MapManger::Instance;
    // The player goes in by hand and enemies join only when their slot is filled and active, so
    // the count must come out equal to the parameter.
    std::vector<CharacterController*> inRace = {map.player.get()};
    for (auto& e : map.enemies)
      if (e && e->gameObject()->activeInHierarchy()) inRace.push_back(e.get());
    ASSERT_EQ(int(inRace.size()), racers);
    Canvas::ForceUpdateCanvases();
    // Shown bars, top to bottom, evenly spaced: no empty slot between them.
    std::vector<float> tops;
    for (auto& bar : ui().inGamePanel->characterProgresses)
      if (bar->gameObject()->activeInHierarchy()) tops.push_back(RectOf(bar.get()).yMax());
    ASSERT_EQ(int(tops.size()), racers);
    // The list order of the bars need not be their order on screen. Canvas y grows upwards, so
    // sorting in descending order puts the highest bar at index 0.
    std::sort(tops.begin(), tops.end(), std::greater<>());
    // The first gap is the yardstick for the others. Two tops are certain to exist here, because
    // the size was asserted equal to a parameter of 2 or 3.
    const float step = tops[0] - tops[1];
    EXPECT_GT(step, 0.0f);
    // Starts at the second gap. With three bars it runs once: tops at 300, 200 and 0 would give a
    // step of 100 but a second gap of 200, and fail. With two bars there is no second gap and the
    // loop does not run.
    for (size_t i = 1; i + 1 < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i + 1], step, 0.5f);
    const Rect column = RectOf(ui().inGamePanel->characterProgresses[0]->transform()->parent()->gameObject());
    EXPECT_NEAR(tops[0], column.yMax(), 0.5f) << "the first shown bar heads the column";
    // Each racer's dot and fill in the colour of its outfit.
    for (CharacterController* racer : inRace) {
      ASSERT_NE(racer->progress.get(), nullptr);
      // Asking the same function for the expected colour checks only that the bar wears it.
      // Whether the function picks the right colour is settled by the outfit test further down.
      const Vec4 outfit = CharacterProgress::OutfitColour(*racer);
      EXPECT_EQ(Dot(racer->progress.get())->color(), outfit) << racer->gameObject()->name();
      EXPECT_EQ(racer->progress->imgProgess->gameObject()->GetComponent<Image>()->color(), outfit);
    }
  }
}

// Three racers are needed for the even-spacing loop to compare anything; two check the heading
// bar, the count and the colours.
INSTANTIATE_TEST_SUITE_P(TwoAndThree, RaceBars, ::testing::Values(2, 3));

// At the start of a shipped level the HUD and the round banner leave the
// finish gate and the next trap in view: neither point, projected through
// the race camera, falls under any of them.
struct StartFraming : ScreensLookTest, ::testing::WithParamInterface<int> {};

TEST_P(StartFraming, TheHudLeavesTheGateAndTheNextTrapInView) {
  char stem[32];
  // Pads the number to three digits, so 1 gives level_001 and 103 stays level_103.
  std::snprintf(stem, sizeof stem, "level_%03d", GetParam());
  std::ifstream in(Assets::Root() + "/levels/" + stem + ".json");
  ASSERT_TRUE(in) << stem;
  std::stringstream json;
  json << in.rdbuf();
  // Start builds generated levels, so this test feeds the file's text to StartGame itself and has
  // to repeat the graphics set-up that Start would have done.
  StartGame("framing", {{stem, json.str()}});
  Graphics::SetAvailable(false);
  Graphics::SetDrawableSize({540, 960});
  Race();
  world->Seconds(0.3);  // the banner at rest in the middle of its crossing
  InGamePanel& hud = *ui().inGamePanel;
  // A hidden banner would make its rectangle meaningless, so the test stops unless the banner is
  // showing at this moment.
  ASSERT_TRUE(Shown(hud.imgTitle.get()));
  Canvas::ForceUpdateCanvases();
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // Must match the drawable size set above, or the projected points would not line up with the
  // canvas rectangles.
  const float aspect = 540.0f / 960.0f;
  const Rect canvas = CanvasRect(hud.btnPause.get());
  std::vector<std::pair<std::string, Rect>> covers = {
      {"pause", RectOf(hud.btnPause.get())},
      {"level", RectOf(hud.txtCurLevel->transform()->parent()->gameObject())},
      {"bars", RectOf(hud.characterProgresses[0]->transform()->parent()->gameObject())},
      {"banner", RectOf(hud.imgTitle.get())}};
  // The bars' dots stand out to the left of the column.
  covers[2].second.x -= 70.0f;
  // Widening by the amount x moved left keeps the right edge in place: x 100 and width 50 become
  // 30 and 120, both ending at 150. Index 2 is the bars' entry, so the order of the list above
  // matters.
  covers[2].second.width += 70.0f;
  MapManger& map = *MapManger::Instance;
  // Sights are judged from where the player stands now, with the race already under way.
  const Vec3 at = map.player->transform()->position(), ahead = map.player->transform()->forward();
  std::vector<std::pair<std::string, Vec3>> sights;
  if (map.tranTarget) {
    sights.push_back({"gate", map.tranTarget->position()});
    // A second point three units up catches a cover that hides only the upper part of the gate.
    sights.push_back({"gate top", map.tranTarget->position() + Vec3(0, 3, 0)});
  }
  // The nearest trap in front of the player.
  float nearest = 1e9f;
  Vec3 trap(0.0f);
  // The null test sits in the loop condition, so a level without a trap parent simply runs no
  // iterations.
  for (int i = 0; map.tranTraps && i < map.tranTraps->childCount(); ++i) {
    const Vec3 p = map.tranTraps->GetChild(i)->position();
    const float along = glm::dot(p - at, ahead);
    // Traps behind the player or less than one unit ahead are passed over. The rest compete on
    // straight-line distance, so a trap 5 ahead and 4 to the side, about 6.4 away, loses to one 6
    // straight ahead.
    if (along > 1.0f && glm::length(p - at) < nearest) {
      nearest = glm::length(p - at);
      trap = p;
    }
  }
  if (nearest < 1e9f) sights.push_back({"next trap", trap + Vec3(0, 1, 0)});
  // With neither a gate nor a trap there would be nothing to check, so the test fails instead of
  // passing empty.
  ASSERT_FALSE(sights.empty());
  // The name world hides the fixture's world inside this loop; here it is the sight's position.
  for (const auto& [what, world] : sights) {
    const Vec3 v = cam->WorldToViewportPoint(world, aspect);
    if (v.z <= 0.0f || v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f) continue;  // framing is the camera's
    // Viewport coordinates run from 0 to 1 with y upwards, as on the canvas, so they scale
    // straight onto it: v.x of 0.25 on a canvas 1080 wide lands 270 from its left edge.
    const Vec2 p(canvas.xMin() + v.x * canvas.width, canvas.yMin() + v.y * canvas.height);
    for (const auto& [name, r] : covers) EXPECT_FALSE(r.Contains(p)) << "the " << name << " covers the " << what;
  }
}

// The values are level numbers, and each needs its JSON file under the levels folder of the assets
// root.
INSTANTIATE_TEST_SUITE_P(Shipped, StartFraming, ::testing::Values(1, 2, 20, 60, 103));

TEST_F(ScreensLookTest, AnOutfitIsNamedByItsPatternsMainColourNotItsWhiteInk) {
  Start(2);
  Boot();
  PlayerController& player = *PlayerController::Instance;
  auto* look = player.skin->gameObject()->GetComponent<SkinModel>();
  ASSERT_TRUE(look && !look->bodyRenderers.empty());
  // White is 250 and not 255 so that the all-white case can tell the texture's ink, about 0.980,
  // from the material's plain tint of 1.0.
  const uint8_t red[4] = {230, 40, 50, 255}, white[4] = {250, 250, 250, 255};
  struct Case {
    const char* name;
    Vec4 tint;
    int whites;  // of 4 pixels; -1: no texture
    Vec4 want;
  };
  // The three cases cover the choices in turn: without a texture the tint is the answer, a single
  // red pixel beats three white ones, and white counts when nothing else is there. A plain average
  // of the striped case would give a green of about 197, far from the wanted 40.
  const Case cases[] = {
      {"plain", Vec4(0.2f, 0.5f, 0.9f, 1.0f), -1, Vec4(0.2f, 0.5f, 0.9f, 1.0f)},
      {"red stripes on more white", Vec4(1.0f), 3, Vec4(230.f / 255, 40.f / 255, 50.f / 255, 1.0f)},
      {"all white", Vec4(1.0f), 4, Vec4(250.f / 255, 250.f / 255, 250.f / 255, 1.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new material for each case keeps the previous case's texture and tint from leaking into
    // the next.
    auto m = Material::Create(ShaderKind::Lit, c.tint, "Body");
    // The count is copied into the callback, but both colour arrays are captured by reference, so
    // they must outlive any moment at which the texture may still ask for its pixels.
    if (c.whites >= 0)
      m->mainTexture(Texture::Deferred(2, 2, [w = c.whites, &red, &white](std::vector<uint8_t>& px) {
        px.clear();
        // Four bytes per pixel, whites first: a count of 3 writes white, white, white, red, 16
        // bytes in all.
        for (int i = 0; i < 4; ++i) px.insert(px.end(), i < w ? white : red, (i < w ? white : red) + 4);
      }));
    look->SetMaterial(m);
    const Vec4 got = CharacterProgress::OutfitColour(player);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.want[k], 1e-3f) << k;
  }
}

TEST_F(ScreensLookTest, HomeShowsTheLevelPlayStarts) {
  Start(2, 3);
  Boot();
  HomePanel& home = *ui().homePanel;
  ASSERT_NE(home.txtLevel.get(), nullptr);
  EXPECT_TRUE(Shown(home.txtLevel.get()));
  // Past the list's end Play starts the last level, and the label says so.
  for (auto [stored, want] : {std::pair{0, "LEVEL 1"}, {2, "LEVEL 3"}, {40, "LEVEL 3"}}) {
    // The stored level counts from 0 and the label from 1, so 2 reads LEVEL 3. With three levels
    // in the list, 40 is held to the last one and reads LEVEL 3 too. The value is stored before
    // Show so that the panel opens on it.
    DataCache::CurrentLevel(stored);
    home.Show(nullptr);
    EXPECT_EQ(home.txtLevel->text(), want) << stored;
  }
}

TEST_F(ScreensLookTest, HomeButtonsCloseUpWhenRemoveAdsIsGone) {
  Start(2);
  Boot();
  HomePanel& home = *ui().homePanel;
  DataCache::RemovedAds(true);
  home.Show(nullptr);
  // The rectangles below are only worth reading once the panel has laid itself out again without
  // the hidden button.
  world->Frames(2);
  Canvas::ForceUpdateCanvases();
  ASSERT_FALSE(Shown(home.btnRemoveAds.get()));
  const Rect shop = RectOf(home.btnShop.get()), howto = RectOf(home.btnHowtoPlay.get());
  const Rect more = RectOf(home.btnMoreGame.get());
  EXPECT_FALSE(Overlap(shop, howto));
  EXPECT_FALSE(Overlap(shop, more));
  EXPECT_FALSE(Overlap(howto, more));
  // The lone last button spans the row the two above it fill, so no hole is left.
  EXPECT_NEAR(more.xMin(), shop.xMin(), 1.0f);
  EXPECT_NEAR(more.xMax(), howto.xMax(), 1.0f);
  // Canvas y grows upwards, so this puts the last button wholly below the upper row.
  EXPECT_LT(more.yMax(), shop.yMin());
  // Bought back (a fresh save): four buttons in two rows of two.
  DataCache::RemovedAds(false);
  home.Show(nullptr);
  world->Frames(2);
  Canvas::ForceUpdateCanvases();
  const Rect ads = RectOf(home.btnRemoveAds.get()), more2 = RectOf(home.btnMoreGame.get());
  // The shop rectangle is a copy from the three-button layout, where that button already filled
  // one cell. Matching it shows that the last button has shrunk back from the full row to a single
  // cell.
  EXPECT_NEAR(more2.width, shop.width, 1.0f);
  // Equal lower edges put the two in one row, and the check after it puts them side by side.
  EXPECT_NEAR(ads.yMin(), more2.yMin(), 1.0f);
  EXPECT_FALSE(Overlap(ads, more2));
}

TEST_F(ScreensLookTest, TheBoardFitsItsRowsAndThePlayersRowIsBrightest) {
  Start(2);
  Race();
  MapManger& map = *MapManger::Instance;
  // The player came last of two.
  gm().characterBoard = {map.enemies[0].get(), map.player.get()};
  LossPanel& loss = *ui().lossPanel;
  loss.Show(nullptr);
  // Comes after characterBoard is set by hand, which spares the test a run to the finish. The
  // order in that list is the finishing order, so the player belongs in row 1.
  loss.GetBoard();
  world->Frames(2);
  Canvas::ForceUpdateCanvases();
  auto label = [&](int i) { return loss.listWinner[size_t(i)]->GetComponentInChildren<Text>(true); };
  EXPECT_EQ(label(1)->color(), loss.colPlayer);
  // The w component is alpha: brightest is checked as more opaque than the colour of the losing
  // rows.
  EXPECT_GT(label(1)->color().w, loss.colLoss.w);
  EXPECT_FALSE(loss.listWinner[2]->activeInHierarchy());
  // The card ends just under the second row: no empty third slot.
  const Rect card = RectOf(loss.listWinner[0]->transform()->parent()->gameObject());
  const Rect row1 = RectOf(loss.listWinner[1]->transform()->Find("Plate")->gameObject());
  // The space left under the second row must be less than one row. With rows 120 high, a margin of
  // 40 passes, while an empty third slot would leave at least 120. The next check keeps the row
  // from hanging out of the card.
  EXPECT_LT(row1.yMin() - card.yMin(), row1.height) << "the card leaves room for a missing row";
  EXPECT_GT(row1.yMin(), card.yMin());
}

TEST_F(ScreensLookTest, DimLayersCoverTheWholeWindowWithSquareCorners) {
  Start(2);
  Boot();
  // Portrait and landscape are both tried because a layer sized for one shape would leave bright
  // strips in the other.
  for (glm::ivec2 size : {glm::ivec2(540, 960), glm::ivec2(960, 540)}) {
    Graphics::SetDrawableSize(size);
    std::vector<Component*> screens = {ui().winPanel.get(), ui().lossPanel.get(), ui().levelBonusPanel.get(),
                                       ui().howtousePanel.get(), ui().pausePanel.get()};
    for (Component* screen : screens) {
      SCOPED_TRACE(screen->gameObject()->name());
      // Screens are switched on one at a time and off again at the end of the pass, so each is
      // measured alone.
      screen->gameObject()->SetActive(true);
      Canvas::ForceUpdateCanvases();
      // The first Image found is taken for the dim layer, so it has to stay ahead of the panel's
      // other images in search order.
      Image* dim = screen->gameObject()->GetComponentInChildren<Image>(true);
      ASSERT_NE(dim, nullptr);
      ASSERT_NE(dim->sprite(), nullptr);
      EXPECT_EQ(dim->sprite()->name, "white") << "a rounded sprite leaves the corners bright";
      const Rect r = RectOf(dim), canvas = CanvasRect(dim);
      // The four edge checks are one-sided: the layer may reach past the canvas but may fall short
      // by no more than half a unit.
      EXPECT_LE(r.xMin(), canvas.xMin() + 0.5f);
      EXPECT_GE(r.xMax(), canvas.xMax() - 0.5f);
      EXPECT_LE(r.yMin(), canvas.yMin() + 0.5f);
      EXPECT_GE(r.yMax(), canvas.yMax() - 0.5f);
      screen->gameObject()->SetActive(false);
    }
  }
}

TEST_F(ScreensLookTest, ShopTabsShareOneSizeAndClearTheGridAtEveryShape) {
  // Truncation and fitted sizes come from real glyph measurements, so a machine without a font
  // skips the test instead of failing it.
  if (!FontLibrary::Instance().Default(FontStyle::Bold)) GTEST_SKIP() << "no font found through fontconfig";
  Start(2);
  Boot();
  ShopPanel& shop = *ui().shopPanel;
  ui().homePanel->OnButtonShop();
  world->Frames(2);
  for (glm::ivec2 size : {glm::ivec2(540, 960), glm::ivec2(390, 844), glm::ivec2(960, 540)}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    Graphics::SetDrawableSize(size);
    world->Frames(1);
    Canvas::ForceUpdateCanvases();
    std::vector<float> sizes;
    for (auto& tab : shop.btnOption) {
      Text* t = tab->gameObject()->GetComponentInChildren<Text>(true);
      EXPECT_FALSE(t->layout().truncated) << t->text();
      sizes.push_back(t->layout().fontSize);
    }
    // Labels may shrink to fit, but only together: sizes of 40, 40 and 36 would fail.
    EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), *std::max_element(sizes.begin(), sizes.end()));
    const Rect tabs = RectOf(shop.btnOption[0]->transform()->parent()->gameObject());
    const Rect grid = RectOf(shop.panelOptions[0]->transform()->parent()->gameObject());
    EXPECT_LT(grid.yMax(), tabs.yMin()) << "the tab strip overlaps the grid";
    // The grid's backdrop is the item column, not the window's width.
    EXPECT_LE(grid.width, 1080.0f);
  }
}

TEST_F(ScreensLookTest, TheWheelScrollsTheShopGridUnderThePointerOnly) {
  Start(2);
  Boot();
  ShopPanel& shop = *ui().shopPanel;
  ui().homePanel->OnButtonShop();
  shop.OnButtonOption(0);
  world->Frames(3);
  Canvas::ForceUpdateCanvases();
  auto* list = shop.panelOptions[0]->GetComponent<ScrollRect>();
  ASSERT_NE(list, nullptr);
  RectTransform* content = list->content();
  const float top = content->anchoredPosition().y;
  // The pointer moves first because the scroll is meant for whatever lies under it. Two input
  // frames follow, and a single notch must still add up to one step over both of them.
  auto wheel = [&](Vec2 canvasPoint, float notches) {
    Input::InjectPointer(PointerEvent::Type::Move, Canvas::CanvasToScreen(canvasPoint));
    Input::InjectScroll(notches);
    Input::BeginFrame();
    world->Frames(1);
    Input::BeginFrame();
    world->Frames(1);
  };
  const Rect view = RectOf(list->viewport());
  // Towards the user: the rows below come up.
  wheel(view.center(), -1.0f);
  // One notch is worth exactly one scrollSensitivity, and a positive y moves the content up.
  EXPECT_NEAR(content->anchoredPosition().y, top + list->scrollSensitivity(), 0.5f);
  // Away at the top: it stops there, no further.
  wheel(view.center(), 5.0f);
  // The list is one step down, so five notches back would end four steps above the top if it were
  // not held there.
  EXPECT_NEAR(content->anchoredPosition().y, top, 0.5f);
  // Not over the grid (the preview above it): nothing moves.
  wheel(Vec2(view.center().x, view.yMax() + 200.0f), -1.0f);
  // The pointer keeps its x and only rises 200 units over the viewport's upper edge, so its height
  // alone makes the difference.
  EXPECT_NEAR(content->anchoredPosition().y, top, 0.5f);
}

TEST_F(ScreensLookTest, AnOwnedItemSaysSoWhereALockedOneShowsItsPrice) {
  Start(2);
  Boot();
  GameObject* card = Instantiate(Templates::Find("ShopItemButton"));
  auto* b = card->GetComponent<ButtonShop>();
  ASSERT_TRUE(b && b->imgOwned && b->txtOwned);
  struct Case {
    const char* state;
    // A pointer to a member function lets each table row name the setter it exercises.
    void (ButtonShop::*set)();
    bool price;
    const char* tag;  // nullptr: no tag
  };
  const Case cases[] = {{"locked", &ButtonShop::SetStateBlock, true, nullptr},
                        {"owned", &ButtonShop::SetStateOpen, false, ButtonShop::kOwned},
                        {"in use", &ButtonShop::SetStateSellect, false, ButtonShop::kInUse}};
  // One card goes through all three states in turn, so each setter must also replace what the one
  // before it left: the price disappears, the tag appears, then its text changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    (b->*c.set)();
    EXPECT_EQ(b->tranPriceGroup->activeSelf(), c.price);
    EXPECT_EQ(b->imgOwned->activeSelf(), c.tag != nullptr);
    if (c.tag) {
      EXPECT_EQ(b->txtOwned->text(), c.tag);
    }
  }
}

}  // namespace
