// Themes: one theme and one layout drawn per load and stored, the roads,
// sky, water and fog painted from it, the layout laid (and kept off the
// course), the decorations' random materials, and the shipped theme data.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../KillAtWrite.h"
#include "../racers/CourseFixture.h"
#include "content/Backdrop.h"
#include "engine/assets/Templates.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Skybox.h"
#include "engine/spline/SplinePath.h"
#include "world/ChangerThemeRoad.h"
#include "world/DecoId.h"
#include "world/ThemeManager.h"

using namespace engine;

namespace {

// The default course has two pieces of road 0, at z 0 and z 30, all at height 0. Tests below lean
// on these numbers: two SplinePaths in the road checks, a mountain at z 20 that stands on the
// road, and water that stays at the scene's own height.
const char* kLevel =
    R"({"numCharacter":2,"startPosPlayer":0.1,"startRoad":{"position":[0,0,-4]},"target":{"position":[0,0,58]},
  "roadFollows":[{"idRoad":0,"position":[0,0,0]},{"idRoad":0,"position":[0,0,30]}]})";

// The arguments are pasted into the JSON as they are, so road and fog must be four-number arrays
// and decos an array of layout numbers the theme may draw from. The second road material is fixed
// to black, which gives every theme made here two road materials.
std::string Theme(const std::string& road, const std::string& decos, const std::string& fog = "[0.5,0.6,0.7,1]") {
  return R"({"matSky":{"top":[0.1,0.2,0.3,1]},"fogColor":)" + fog + R"(,"fogDensity":0.02,
    "waterColor":{"color":[0.9,0.1,0.1,1],"colorDeep":[0.1,0.9,0.1,1]},
    "matRoads":[{"color":)" +
         road + R"(},{"color":[0,0,0,1]}],"decoRandom":)" + decos + "}";
}

// Builds eight layouts of types 0 to 7 in order, so that a layout's type equals its index. Only
// entry 3 takes the given pieces and the rest are empty, so a test that wants decorations laid
// must use a theme whose decos are "[3]".
std::string Layouts(const std::string& layout3) {
  std::string out;
  for (int k = 0; k < 8; ++k)
    out += std::string(k ? "," : "") + R"({"type":)" + std::to_string(k) + R"(,"decoInfos":)" +
           (k == 3 ? layout3 : "[]") + "}";
  return "[" + out + "]";
}

// Theme data is unloaded on both sides of each test, so that nothing loaded by one test reaches
// the next. Load builds whichever level the member holds at that moment, and a test can change it
// first to get another course.
struct ThemeTest : CourseFixture {
  int level = 0;
  void SetUp() override {
    CourseFixture::SetUp();
    ThemeData::Unload();
    level = AddLevel(kLevel);
  }
  void TearDown() override {
    ThemeData::Unload();
    CourseFixture::TearDown();
  }
  /// The game scene's order: backdrop (the theme drawn), the course, then the first frames.
  ThemeManager* Load(const std::string& asset) {
    content::Backdrop b = content::BuildBackdrop(asset);
    Build(level);
    return b.themes;
  }
  // Looks only under tranDeco, so a DecoId made elsewhere in a test is not counted. Callers index
  // the result in the order of the layout's decoInfos: laid[0] is the first piece written in the
  // JSON.
  std::vector<DecoId*> Laid(ThemeManager* t) {
    std::vector<DecoId*> out;
    t->tranDeco->gameObject()->GetComponentsInChildren<DecoId>(out, false);
    return out;
  }
};

}  // namespace

TEST_F(ThemeTest, EachLoadAppliesOneStoredThemeAndItsLayout) {
  Write("Single", R"({"themeInfos":[)" + Theme("[0.2,0.4,0.6,1]", "[3]") + R"(],"decoInGame":)" +
                      Layouts(R"([{"id":0,"position":[80,10,0]},{"id":0,"position":[-80,12,40],"scale":[2,2,2]},
                                  {"id":0,"position":[0,30,140],"rotate":[0,90,0]}])") +
                      "}");
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    Fresh();
    // The stored 7 and 1 fit neither the asset's single theme nor its single allowed layout. The
    // load must therefore replace both, and with one choice each the result is 0 and 3 whatever
    // the random draw gives.
    DataCache::CurrentTheme(7);
    DataCache::CurrentDeco(1);
    ThemeManager* t = Load("Single");
    ASSERT_TRUE(t);
    EXPECT_EQ(DataCache::CurrentTheme(), 0);
    // The stored value is the layout number listed in decoRandom, here 3, and not its position in
    // that list, which would be 0.
    EXPECT_EQ(DataCache::CurrentDeco(), 3);
    EXPECT_EQ(t->curDecoData.type, DecoType::IceMountain);
    const ThemeInfo& theme = t->data->themeInfos[0];
    EXPECT_EQ(t->skybox->material(), theme.matSky);
    EXPECT_EQ(t->water->GetColor("_Color"), Vec4(0.9f, 0.1f, 0.1f, 1));
    EXPECT_EQ(t->water->GetColor("_DeepColor"), Vec4(0.1f, 0.9f, 0.1f, 1));
    EXPECT_EQ(RenderSettings::fogColor(), Vec4(0.5f, 0.6f, 0.7f, 1));
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.02f);
    // Three copies of template 0, each at its own place, scale and turn.
    auto laid = Laid(t);
    ASSERT_EQ(laid.size(), 3u);
    EXPECT_EQ(laid[0]->transform()->localPosition(), Vec3(80, 10, 0));
    EXPECT_EQ(laid[1]->transform()->localScale(), Vec3(2.0f));
    EXPECT_NEAR(laid[2]->transform()->eulerAngles().y, 90.0f, 0.01f);
    // The layout is laid again, not added to, when the theme is reapplied.
    t->LoadTheme();
    EXPECT_EQ(Laid(t).size(), 3u);
  }
}

TEST_F(ThemeTest, ThemeAndLayoutAreDrawnAtRandomAndStored) {
  Write("Two", R"({"themeInfos":[)" + Theme("[1,0,0,1]", "[0,3]") + "," + Theme("[0,1,0,1]", "[5]") +
                   R"(],"decoInGame":)" + Layouts("[]") + "}");
  std::set<std::pair<int, int>> seen;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    Fresh();
    // The seed has to be set before Load, because the theme and layout are drawn in there. Fixed
    // seeds make the sixteen draws the same on every run.
    Random::InitState(seed);
    ThemeManager* t = Load("Two");
    EXPECT_EQ(t->curTheme, DataCache::CurrentTheme());
    EXPECT_EQ(t->curDeco, DataCache::CurrentDeco());
    seen.insert({t->curTheme, t->curDeco});
  }
  // Equality checks two things at once: no layout is paired with a theme that does not list it,
  // such as {1, 3}, and the sixteen seeds between them reach all three allowed pairs. A change in
  // how many random numbers are used before the draw can alter which pairs turn up.
  EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{0, 0}, {0, 3}, {1, 5}}));
}

// A theme drawn with the layout of another would be stored half changed.
TEST_F(ThemeTest, TheDrawnThemeIsSavedWithItsLayoutOrNotAtAll) {
  Write("Two", R"({"themeInfos":[)" + Theme("[1,0,0,1]", "[0,3]") + "," + Theme("[0,1,0,1]", "[5]") +
                   R"(],"decoInGame":)" + Layouts("[]") + "}");
  // Neither old value can be drawn from this asset, whose themes are 0 and 1 and whose layouts are
  // 0, 3 and 5. A finished save therefore differs from the old state in both keys.
  DataCache::CurrentTheme(7);
  DataCache::CurrentDeco(9);
  Random::InitState(3);
  const kill_test::Outcome o = kill_test::KillAtEveryWrite(dir + "/data", [] { content::BuildBackdrop("Two"); });
  kill_test::ExpectAllOrNothing(o);
  // Exactly the two keys may be in the store afterwards, so a further value saved while the
  // backdrop is built would fail here.
  EXPECT_EQ(o.after.size(), 2u) << kill_test::Describe(o.after);
  EXPECT_NE(o.after.at("CURRENTTHEME"), "int 7");
  EXPECT_NE(o.after.at("CURRENTDECO"), "int 9");
}

TEST_F(ThemeTest, RoadsTakeTheThemesRoadMaterials) {
  Write("Roads", R"({"themeInfos":[)" + Theme("[0.2,0.4,0.6,1]", "[0]") + R"(],"decoInGame":)" + Layouts("[]") + "}");
  ThemeManager* t = Load("Roads");
  const auto& mats = t->data->themeInfos[0].matRoads;
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_EQ(mats[0]->color(), Vec4(0.2f, 0.4f, 0.6f, 1));
  std::vector<SplinePath*> roads;
  t->tranRoad->gameObject()->GetComponentsInChildren<SplinePath>(roads, false);
  // One path for each roadFollows entry of kLevel.
  ASSERT_EQ(roads.size(), 2u);
  for (SplinePath* p : roads) EXPECT_EQ(p->gameObject()->GetComponent<MeshRenderer>()->materials(), mats);
  // An extra road mesh laid later takes them at its own first frame.
  GameObject* extra = GameObject::Create("Rail", t->tranRoad->gameObject());
  auto* r = extra->AddComponent<MeshRenderer>();
  // The mesh starts with a material of its own, so the check after the frame can pass only if
  // ChangerThemeRoad replaced it.
  r->material(Material::Create(ShaderKind::Lit, Vec4(1), "Own"));
  extra->AddComponent<ChangerThemeRoad>();
  world->Frames(1);
  EXPECT_EQ(r->materials(), mats);
}

TEST_F(ThemeTest, DecorationsStayOffTheCourseAndDrawTheirMaterials) {
  // One mountain right on the road, one far away, a balloon over the road.
  Write("Clear",
        R"({"themeInfos":[)" + Theme("[1,1,1,1]", "[3]") + R"(],"decoInGame":)" +
            Layouts(R"([{"id":1,"position":[0,0,20]},{"id":1,"position":[300,0,0]},{"id":0,"position":[0,20,20]}])") +
            "}");
  Random::InitState(3);
  ThemeManager* t = Load("Clear");
  auto laid = Laid(t);
  ASSERT_EQ(laid.size(), 3u);
  // The least flat distance from the road's centre line to a mountain's centre. Both mountains are
  // copies of template 1, so the radius of the first serves for both.
  const float need = laid[0]->radius + ThemeManager::kRoadHalfWidth + ThemeManager::kCourseClearance;
  std::vector<SplinePath*> roads;
  t->tranRoad->gameObject()->GetComponentsInChildren<SplinePath>(roads, false);
  // Only the first two pieces, the mountains, are held to the distance; the balloon at index 2 is
  // meant to stay above the road.
  for (int i = 0; i < 2; ++i)
    for (SplinePath* p : roads)
      for (double u = 0; u <= 1.0; u += 0.05) {
        // Only x and z are compared, so a difference in height cannot make up for standing too
        // close.
        const Vec3 a = p->Evaluate(u).position, b = laid[size_t(i)]->transform()->position();
        EXPECT_GE(glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)), need - 0.01f) << "piece " << i;
      }
  // A piece that is already clear of the course must keep its exact place from the layout.
  EXPECT_EQ(laid[1]->transform()->position(), Vec3(300, 0, 0));
  EXPECT_EQ(laid[2]->transform()->position(), Vec3(0, 20, 20)) << "a balloon flies over the road";
  // A random-material piece wears one of its materials; a plain one keeps its own.
  for (DecoId* d : laid) {
    ASSERT_TRUE(d->isRandomMaterial && d->mesh);
    EXPECT_NE(std::find(d->materials.begin(), d->materials.end(), d->mesh->material()), d->materials.end());
  }
  GameObject* g = GameObject::Create("Plain");
  auto own = Material::Create(ShaderKind::Lit, Vec4(1), "Own");
  g->AddComponent<MeshRenderer>()->material(own);
  auto* plain = g->AddComponent<DecoId>();
  // The list holds a single material different from the mesh's own. With the flag off, Init must
  // ignore it; with the flag on, the draw has only one possible outcome, so no seed is needed.
  plain->materials = {Material::Create(ShaderKind::Lit, Vec4(0), "Other")};
  plain->Init();
  EXPECT_EQ(g->GetComponent<MeshRenderer>()->material(), own);
  plain->isRandomMaterial = true;
  plain->Init();
  EXPECT_EQ(g->GetComponent<MeshRenderer>()->material(), plain->materials[0]);
}

TEST_F(ThemeTest, ShippedThemesCoverEveryLayoutAndMissingDataKeepsTheDefaultLook) {
  std::filesystem::copy_file(oldRoot + "/ThemeData.json", dir + "/assets/ThemeData.json");
  const ThemeData* data = ThemeData::Load();
  ASSERT_TRUE(data);
  EXPECT_GE(data->themeInfos.size(), 6u);
  ASSERT_EQ(data->decoInGame.size(), size_t(kDecoTypeCount));
  const PrefabsCache* cache = PrefabsCache::Instance();
  ASSERT_TRUE(cache);
  content::BuildBackdrop();  // registers the decoration templates
  for (const DecoData& d : data->decoInGame) {
    EXPECT_FALSE(d.decoInfos.empty()) << int(d.type);
    for (const DecoInfo& i : d.decoInfos) {
      // The lookup works only after BuildBackdrop above has registered the templates. An id
      // without a template, or one whose template lacks a DecoId, fails with that id in the
      // message.
      GameObject* tpl = cache->Deco(i.id);
      EXPECT_TRUE(tpl && tpl->GetComponent<DecoId>()) << i.id;
    }
  }
  // No theme data: the scene builds with its default look and lays nothing.
  Fresh();
  ThemeManager* t = Load("NoSuchThemes");
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->data);
  EXPECT_TRUE(t->skybox->material());
  EXPECT_TRUE(Laid(t).empty());
}

TEST_F(ThemeTest, TheWaterAndTheLayoutGoDownUnderACourseThatDescendsBelowTheWater) {
  Write("Low", R"({"themeInfos":[)" + Theme("[1,1,1,1]", "[3]") + R"(],"decoInGame":)" +
                   Layouts(R"([{"id":0,"position":[80,10,0]}])") + "}");
  // The second road piece and the target lie at y -6, so the course drops below the scene's water
  // at -2.
  const int low = AddLevel(R"({"numCharacter":2,"startPosPlayer":0.1,"startRoad":{"position":[0,0,-4]},
    "target":{"position":[0,-6,58]},"roadFollows":[{"idRoad":0,"position":[0,0,0]},{"idRoad":0,"position":[0,-6,30]}]})");
  struct Case {
    const char* why;
    int level;
    float water;  // where the water lies
  } cases[] = {
      {"a course at height 0 keeps the scene's water", level, -2.0f},
      {"a course down to -6 has the water 2 m under it", low, -8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fresh();
    level = c.level;
    ThemeManager* t = Load("Low");
    ASSERT_TRUE(t && t->tranWater);
    float lowest = 1e9f;
    std::vector<SplinePath*> roads;
    t->tranRoad->gameObject()->GetComponentsInChildren<SplinePath>(roads, false);
    // The lowest point is found by sampling each road at steps of 0.01, independently of how the
    // manager works it out; the 0.05 tolerances below leave room for the difference.
    for (SplinePath* p : roads)
      for (double u = 0; u <= 1.0; u += 0.01) lowest = std::min(lowest, p->Evaluate(u).position.y);
    EXPECT_NEAR(t->tranWater->position().y, c.water, 0.05f);
    EXPECT_GE(lowest - t->tranWater->position().y, ThemeManager::kWaterBelowCourse - 0.05f) << "no road under water";
    auto laid = Laid(t);
    ASSERT_EQ(laid.size(), 1u);
    // The layout shifts by as much as the water moved from -2. With the water at -2 the balloon
    // stays at 10; with it at -8 the shift is -6 and the balloon hangs at 4.
    EXPECT_NEAR(laid[0]->transform()->position().y, 10.0f + (c.water + 2.0f), 0.01f)
        << "the balloon keeps its height above the water";
    // Applying the theme again must reckon from the scene's own water height and not from the
    // lowered one, or the low course would sink by another 6 each time.
    t->LoadTheme();
    EXPECT_NEAR(t->tranWater->position().y, c.water, 0.05f) << "a second application does not lower it again";
    // The pieces are fetched anew because LoadTheme lays the layout again, so the pointers in laid
    // may no longer be the current ones.
    EXPECT_NEAR(Laid(t)[0]->transform()->position().y, 10.0f + (c.water + 2.0f), 0.01f);
  }
}
