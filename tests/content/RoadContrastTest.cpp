// Every theme's road against every outfit in the shop: a racer must stand
// out from the running surface it runs on in every theme, by brightness or
// by colour, for the player and for the opponents alike.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/Course.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "racers/EnemyController.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"
#include "shop/ShopData.h"
#include "world/ThemeData.h"

using namespace engine;

namespace {

float Luma(Vec3 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

/// The colours a material shows: its colour, or for a pattern the colour
/// times its darkest and its brightest texel (a pattern stands out by either).
std::vector<Vec3> Colours(const Material& m) {
  const Vec3 c(m.color());
  const auto& tex = m.mainTexture();
  if (!tex) return {c};
  const std::vector<uint8_t>& px = tex->pixels();
  Vec3 dark(1.0f), light(0.0f);
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const Vec3 t = Vec3(px[i], px[i + 1], px[i + 2]) / 255.0f;
    if (Luma(t) < Luma(dark)) dark = t;
    if (Luma(t) > Luma(light)) light = t;
  }
  return {c * dark, c * light};
}

}  // namespace

TEST(RoadContrastTest, EveryOutfitStandsOutOnEveryThemesRoad) {
  Log::SetConsole(false);
  Assets::SetRoot(KORVANTA_ASSET_DIR);
  TestWorld world;
  content::RegisterRacerTemplates();
  ThemeData::Unload();
  const ThemeData* themes = ThemeData::Load();
  ASSERT_TRUE(themes && !themes->themeInfos.empty());
  int outfits = 0;
  for (const char* catalogue : {"ShopData", EnemyController::kEnemyCatalogue}) {
    const ShopData* shop = ShopData::Load(catalogue);
    ASSERT_TRUE(shop) << catalogue;
    for (const auto* list : {&shop->skinInfos, &shop->characterInfos})
      for (const SkinInfo& s : *list) {
        std::shared_ptr<Material> body = RacerLook::SkinMaterial(s.material);
        if (!body) {
          GameObject* tpl = RacerLook::ModelTemplate(s);
          auto* model = tpl ? tpl->GetComponent<SkinModel>() : nullptr;
          ASSERT_TRUE(model && !model->bodyRenderers.empty()) << s.model;
          body = model->bodyRenderers[0]->material();
        }
        ASSERT_TRUE(body) << s.material;
        ++outfits;
        const std::vector<Vec3> outfit = Colours(*body);
        for (size_t t = 0; t < themes->themeInfos.size(); ++t) {
          const Vec3 road(themes->themeInfos[t].matRoads.at(0)->color());
          // Apart by a fifth of the brightness range, or clearly another colour.
          bool apart = false;
          for (const Vec3& c : outfit)
            apart = apart || std::abs(Luma(c) - Luma(road)) >= 0.2f || glm::length(c - road) >= 0.35f;
          EXPECT_TRUE(apart) << s.model << " / " << s.material << " on theme " << t << ": luma " << Luma(outfit[0])
                             << " vs " << Luma(road) << ", distance " << glm::length(outfit[0] - road);
        }
      }
  }
  EXPECT_GT(outfits, 10);
}
