/*
 * Turns the theme asset into themes whose skies and road surfaces are finished materials, and
 * keeps the result by asset name. The ReadData overloads nest, from the whole asset down to the
 * single colours and decorations, and give up at the first bad field. Checks that span several
 * entries wait until both lists are in. Data that has passed lets a layout number from a theme
 * index decoInGame directly.
 */
#include "world/ThemeData.h"

#include <map>

#include "engine/assets/Assets.h"
#include "engine/render/Material.h"

using engine::DataReader;
using engine::Material;
using engine::Vec4;

namespace {

// The sky as written in the asset, held only until its material is made. All four keys are
// optional, and one left out keeps the value here.
struct SkyColors {
  Vec4 top{0.22f, 0.52f, 0.95f, 1.0f};
  Vec4 horizon{0.72f, 0.88f, 1.0f, 1.0f};
  Vec4 bottom{0.55f, 0.78f, 0.98f, 1.0f};
  float exponent = 1.0f;
};

struct RoadColor {
  Vec4 color{1.0f};
};

bool ReadData(DataReader& r, SkyColors& v) {
  return r.Opt("top", v.top, 0.0f, 1.0f) && r.Opt("horizon", v.horizon, 0.0f, 1.0f) &&
         r.Opt("bottom", v.bottom, 0.0f, 1.0f) && r.Opt("exponent", v.exponent, 0.01f, 100.0f);
}
bool ReadData(DataReader& r, RoadColor& v) { return r.Get("color", v.color, 0.0f, 1.0f); }

constexpr size_t kMaxEntries = 10000;

}  // namespace

bool ReadData(DataReader& r, WaterCollor& v) {
  return r.Get("color", v.color, 0.0f, 1.0f) && r.Get("colorDeep", v.colorDeep, 0.0f, 1.0f);
}

bool ReadData(DataReader& r, ThemeInfo& v) {
  SkyColors sky;
  std::vector<RoadColor> roads;
  std::vector<int> decos;
  if (!(r.Get("matSky", sky) && r.Opt("fogColor", v.fogColor, 0.0f, 1.0f) &&
        r.Opt("fogDensity", v.fogDensity, 0.0f, 1.0f) && r.Get("waterColor", v.waterColor) &&
        r.Get("matRoads", roads, 8) && r.Get("decoRandom", decos, 64) && r.Opt("levelColor", v.levelColor, 0.0f, 1.0f)))
    return false;
  if (decos.empty()) return r.Fail("decoRandom", "a theme needs at least one layout");
  // Checked as a plain number before the cast, so 8 is refused and a DecoType made here lies
  // within 0 to 7.
  for (size_t i = 0; i < decos.size(); ++i) {
    if (decos[i] < 0 || decos[i] >= kDecoTypeCount)
      return r.Fail("decoRandom[" + std::to_string(i) + "]",
                    "not a decoration type (0 to " + std::to_string(kDecoTypeCount - 1) + ")");
    v.decoRandom.push_back(DecoType(decos[i]));
  }
  v.matSky = Material::Create(engine::ShaderKind::Sky, Vec4(1.0f), "Sky");
  v.matSky->SetColor("_TopColor", sky.top);
  v.matSky->SetColor("_HorizonColor", sky.horizon);
  v.matSky->SetColor("_BottomColor", sky.bottom);
  v.matSky->SetFloat("_Exponent", sky.exponent);
  static const char* kRoadNames[] = {"RoadTop", "RoadSide"};
  // An empty list passes, and GetAllRoad then leaves the roads' materials alone.
  for (size_t i = 0; i < roads.size(); ++i)
    v.matRoads.push_back(Material::Create(engine::ShaderKind::Lit, roads[i].color, i < 2 ? kRoadNames[i] : "Road"));
  return true;
}

bool ReadData(DataReader& r, DecoInfo& v) {
  return r.Get("id", v.id, 0, 9999) && r.Get("position", v.position, -100000.0f, 100000.0f) &&
         r.Opt("rotate", v.rotate, -3600.0f, 3600.0f) && r.Opt("scale", v.scale, 0.0f, 1000.0f);
}

bool ReadData(DataReader& r, DecoData& v) {
  int type = 0;
  if (!r.Get("type", type, 0, kDecoTypeCount - 1)) return false;
  v.type = DecoType(type);
  return r.Opt("decoInfos", v.decoInfos, kMaxEntries);
}

bool ReadData(DataReader& r, ThemeData& v) {
  if (!(r.Get("themeInfos", v.themeInfos, 256) && r.Get("decoInGame", v.decoInGame, size_t(kDecoTypeCount))))
    return false;
  if (v.themeInfos.empty()) return r.Fail("themeInfos", "at least one theme is needed");
  // Lets a type serve as the index: the entry at 2 must say type 2, so gaps and duplicates are
  // refused too.
  for (size_t k = 0; k < v.decoInGame.size(); ++k)
    if (int(v.decoInGame[k].type) != int(k))
      return r.Fail("decoInGame[" + std::to_string(k) + "]", "entry k must be the layout of type k");
  // decoInGame may be shorter than the enum. With three layouts a theme may name 0 to 2, and 3
  // fails here.
  for (size_t t = 0; t < v.themeInfos.size(); ++t)
    for (DecoType d : v.themeInfos[t].decoRandom)
      if (int(d) >= int(v.decoInGame.size()))
        return r.Fail("themeInfos[" + std::to_string(t) + "].decoRandom",
                      "names layout " + std::to_string(int(d)) + ", which decoInGame lacks");
  return true;
}

namespace {
std::map<std::string, std::unique_ptr<ThemeData>>& Loaded() {
  static std::map<std::string, std::unique_ptr<ThemeData>> loaded;
  return loaded;
}
}  // namespace

// A failed load is not kept, so the next call tries again. The pointer returned stays valid until
// Unload.
ThemeData* ThemeData::Load(const std::string& name) {
  auto it = Loaded().find(name);
  if (it != Loaded().end()) return it->second.get();
  auto data = engine::Assets::Load<ThemeData>(name);
  if (!data) return nullptr;
  return (Loaded()[name] = std::make_unique<ThemeData>(std::move(*data))).get();
}

// Every pointer Load handed out dangles after this; materials live on where something else still
// shares them.
void ThemeData::Unload() { Loaded().clear(); }
