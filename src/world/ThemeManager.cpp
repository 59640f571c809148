/*
 * Chooses a look for the scene when the manager wakes and applies it at Start. RandomTheme fixes
 * curTheme and curDeco; LoadTheme then copies that theme, paints the roads, sets the water, sky
 * and fog, and lays the layout. The road pieces must already stand under tranRoad by then, because
 * the painting, the water height and the clearing of decorations all work from the SplinePaths
 * found there. The water step passes its drop to LoadDeco through decoDrop_, so it has to run
 * first.
 */
#include "world/ThemeManager.h"

#include <cmath>
#include <limits>
#include <vector>

#include "common/PoolManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Skybox.h"
#include "engine/spline/SplinePath.h"
#include "game/DataCache.h"
#include "world/DecoId.h"
#include "world/LevelData.h"

using namespace engine;

void ThemeManager::OnAwake() { RandomTheme(); }

void ThemeManager::Start() { LoadTheme(); }

void ThemeManager::VisitRefs(RefVisitor& v) {
  v(tranRoad);
  v(skybox);
  v(tranDeco);
  v(tranWater);
}

bool ThemeManager::ThemeInRange() const { return data && curTheme >= 0 && curTheme < int(data->themeInfos.size()); }

// Copies the theme afresh on each call, so a changed curTheme shows at once and edits to
// curThemeInfo are lost. With curTheme out of range the last copy stays.
const ThemeInfo& ThemeManager::GetCurrentThemeInfor() {
  if (ThemeInRange()) curThemeInfo = data->themeInfos[size_t(curTheme)];
  return curThemeInfo;
}

void ThemeManager::RandomTheme() {
  if (!data || data->themeInfos.empty()) {
    Log::Error("ThemeManager: no theme data; the scene keeps its own sky, water and roads");
    return;
  }
  // The theme and its decoration layout are saved as one choice.
  engine::Prefs::Group together;
  DataCache::CurrentTheme(Random::Range(0, int(data->themeInfos.size())));
  // Drawn from the theme just stored, so the saved layout belongs to the saved theme.
  const auto& decos = data->themeInfos[size_t(DataCache::CurrentTheme())].decoRandom;
  if (!decos.empty()) DataCache::CurrentDeco(int(decos[size_t(Random::Range(0, int(decos.size())))]));
  curTheme = DataCache::CurrentTheme();
  curDeco = DataCache::CurrentDeco();
}

// Draws from curThemeInfo, which holds no layouts until a theme has been copied into it. Only the
// number changes; LoadTheme lays it.
void ThemeManager::RandomDeco() {
  const auto& decos = curThemeInfo.decoRandom;
  if (!decos.empty()) curDeco = int(decos[size_t(Random::Range(0, int(decos.size())))]);
}

void ThemeManager::LoadTheme() {
  if (!ThemeInRange()) {
    if (data) Log::Error("ThemeManager: theme {} is not in the theme data; the scene keeps its look", curTheme);
    return;
  }
  curThemeInfo = data->themeInfos[size_t(curTheme)];
  GetAllRoad();
  SinkWaterUnderCourse();
  if (curThemeInfo.matSky) {
    if (skybox)
      skybox->material(curThemeInfo.matSky);
    else
      RenderSettings::skybox(curThemeInfo.matSky);
  }
  if (water) {
    water->SetColor(colorName, curThemeInfo.waterColor.color);
    water->SetColor(colorDeepName, curThemeInfo.waterColor.colorDeep);
  }
  RenderSettings::fogColor(curThemeInfo.fogColor);
  RenderSettings::fogDensity(curThemeInfo.fogDensity);
  if (curDeco >= 0 && curDeco < int(data->decoInGame.size())) {
    curDecoData = data->decoInGame[size_t(curDeco)];
    LoadDeco();
  } else {
    Log::Error("ThemeManager: no decoration layout {}; none is laid", curDeco);
  }
}

void ThemeManager::GetAllRoad() {
  if (!tranRoad || curThemeInfo.matRoads.empty()) return;
  std::vector<SplinePath*> paths;
  tranRoad->gameObject()->GetComponentsInChildren<SplinePath>(paths, false);
  for (SplinePath* p : paths)
    if (auto* r = p->gameObject()->GetComponent<MeshRenderer>()) r->materials(curThemeInfo.matRoads);
}

void ThemeManager::LoadDeco() {
  if (!tranDeco) return;
  std::vector<DecoId*> laid;
  tranDeco->gameObject()->GetComponentsInChildren<DecoId>(laid, false);
  for (auto it = laid.rbegin(); it != laid.rend(); ++it) GameCommon::PoolManager::Recycle(*it);
  const PrefabsCache* cache = PrefabsCache::Instance();
  if (!cache) return;
  for (const DecoInfo& info : curDecoData.decoInfos) {
    GameObject* tpl = cache->Deco(info.id);
    DecoId* prefab = tpl ? tpl->GetComponent<DecoId>() : nullptr;
    if (!prefab) {
      if (tpl) Log::Error("ThemeManager: decoration template {} has no DecoId; skipped", info.id);
      continue;
    }
    GameCommon::PoolManager::CreatePool(tpl, 0);
    DecoId* deco =
        GameCommon::PoolManager::Spawn(prefab, tranDeco->gameObject(), info.position + Vec3(0.0f, decoDrop_, 0.0f));
    if (!deco) continue;
    // Set on every spawn, since a piece from the pool may still carry another entry's scale and
    // turn.
    deco->transform()->localScale(info.scale);
    deco->transform()->eulerAngles(info.rotate);
    deco->Init();
  }
  KeepCourseClear();
}

std::vector<Vec3> ThemeManager::CoursePoints() const {
  std::vector<Vec3> course;
  if (!tranRoad) return course;
  std::vector<SplinePath*> paths;
  tranRoad->gameObject()->GetComponentsInChildren<SplinePath>(paths, false);
  for (SplinePath* p : paths) {
    // At least two points, so n - 1 is never 0. A 7-unit road gives ceil(3.5) + 1 = 5 points, at
    // 0, 0.25, 0.5, 0.75 and 1.
    const int n = std::max(2, int(std::ceil(p->Length() / 2.0)) + 1);
    for (int i = 0; i < n; ++i) course.push_back(p->Evaluate(double(i) / double(n - 1)).position);
  }
  return course;
}

void ThemeManager::SinkWaterUnderCourse() {
  // Courses climb and descend; one that goes down a slide or a ramp below
  // the water's height would run under water. The layout goes down with the
  // water so islands, mountains and balloons keep their place above it.
  decoDrop_ = 0.0f;
  if (!tranWater) return;
  // Read only once: a later load would otherwise take the lowered water for the scene's own
  // height.
  if (!waterHeightKnown_) {
    waterHeight_ = tranWater->position().y;
    waterHeightKnown_ = true;
  }
  float lowest = std::numeric_limits<float>::infinity();
  for (const Vec3& p : CoursePoints()) lowest = std::min(lowest, p.y);
  // With water at -2 and the lowest road point at -5 the height is -7 and the drop -5; with the
  // lowest point at 0 the water stays at -2. No course leaves lowest infinite, and the water
  // returns to its own height.
  const float height = std::isfinite(lowest) ? std::min(waterHeight_, lowest - kWaterBelowCourse) : waterHeight_;
  decoDrop_ = height - waterHeight_;
  const Vec3 at = tranWater->position();
  tranWater->position(Vec3(at.x, height, at.z));
}

void ThemeManager::KeepCourseClear() {
  // Layouts are authored once for every course, so a piece may land where a
  // course passes: it is pushed straight away from the nearest road point.
  if (!tranRoad || !tranDeco) return;
  std::vector<Vec2> course;
  for (const Vec3& at : CoursePoints()) course.emplace_back(at.x, at.z);
  if (course.empty()) return;
  std::vector<DecoId*> laid;
  tranDeco->gameObject()->GetComponentsInChildren<DecoId>(laid, false);
  for (DecoId* d : laid) {
    const Vec3 s = d->transform()->lossyScale();
    // Distance wanted between the piece's centre and a road point: radius 4 at scale 1.5 gives 6 +
    // 2.5 + 6 = 14.5.
    const float need = d->radius * std::max(s.x, s.z) + kRoadHalfWidth + kCourseClearance;
    if (d->radius <= 0.0f) continue;
    // A push away from one road may bring the piece near another, so the search repeats; after 64
    // passes it stays where the last push left it.
    for (int pass = 0; pass < 64; ++pass) {
      const Vec3 p = d->transform()->position();
      const Vec2 at(p.x, p.z);
      Vec2 nearest = course.front();
      float best = glm::distance(at, nearest);
      for (const Vec2& c : course)
        if (float dist = glm::distance(at, c); dist < best) best = dist, nearest = c;
      if (best >= need) break;
      // Right on top of the point there is no direction to work out, so +x is used.
      Vec2 away = best > 1e-3f ? (at - nearest) / best : Vec2(1.0f, 0.0f);
      // The extra half unit keeps rounding from failing the same point on the next pass.
      const Vec2 to = nearest + away * (need + 0.5f);
      d->transform()->position(Vec3(to.x, p.y, to.y));
    }
  }
}

// Writes into the loaded data in memory, not into curThemeInfo, and saves nothing to disk.
void ThemeManager::SetThemeInfo() {
  if (!ThemeInRange()) return;
  ThemeInfo& t = data->themeInfos[size_t(curTheme)];
  t.matSky = skybox && skybox->material() ? skybox->material() : RenderSettings::skybox();
  if (water) t.waterColor = WaterCollor{water->GetColor(colorName), water->GetColor(colorDeepName)};
  t.fogColor = RenderSettings::fogColor();
  t.fogDensity = RenderSettings::fogDensity();
}
