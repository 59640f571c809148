#include "world/LevelData.h"

#include <memory>

#include "engine/assets/Assets.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"

using engine::DataReader;
using engine::Vec3;

ReviveInfor::ReviveInfor(Vec3 p, Vec3 r, Vec3 s, const RevivePosition& revive)
    : position(p), rotation(r), scale(s), indexRoad(revive.indexRoad), rangeRevive(revive.rangeRevive) {}

namespace {
bool Placement(DataReader& r, Vec3& p, Vec3& rot, Vec3& s) {
  return r.Get("position", p) && r.Opt("rotation", rot) && r.Opt("scale", s);
}
}  // namespace

bool ReadData(DataReader& r, RoadInfor& v) {
  return r.Get("idRoad", v.idRoad, 0, 9999) && Placement(r, v.position, v.rotation, v.scale);
}
bool ReadData(DataReader& r, TrapInfor& v) {
  return r.Get("idTrap", v.idTrap, 0, 9999) && Placement(r, v.position, v.rotation, v.scale);
}
bool ReadData(DataReader& r, TargetInfor& v) { return Placement(r, v.position, v.rotation, v.scale); }
bool ReadData(DataReader& r, ReviveInfor& v) {
  return Placement(r, v.position, v.rotation, v.scale) && r.Get("indexRoad", v.indexRoad, 0, 9999) &&
         r.Get("rangeRevive", v.rangeRevive, 0.0f, 1.0f);
}
bool ReadData(DataReader& r, CameraState& v) {
  int state = 0;
  if (!Placement(r, v.position, v.rotation, v.scale) || !r.Opt("state", state, 0, 9)) return false;
  v.state = StateCamera(state);
  return r.Opt("rotate", v.rotate) && r.Opt("distance", v.distance, 0.0f, 1000.0f) &&
         r.Opt("screenX", v.screenX, -1.0f, 2.0f) && r.Opt("screenY", v.screenY, -1.0f, 2.0f);
}
bool ReadData(DataReader& r, CoinsInfo& v) { return Placement(r, v.position, v.rotation, v.scale); }

bool ReadData(DataReader& r, LevelData& v) {
  if (!(r.Opt("isLevelBonus", v.isLevelBonus) && r.Opt("numCharacter", v.numCharacter, 1, 3) &&
        r.Opt("startPosPlayer", v.startPosPlayer, 0.0f, 1.0f) && r.Get("target", v.target) &&
        r.Get("startRoad", v.startRoad) && r.Get("roadFollows", v.roadFollows) && r.Opt("traps", v.traps) &&
        r.Opt("revivePos", v.revivePos) && r.Opt("cameraStates", v.cameraStates) && r.Opt("coinInfos", v.coinInfos)))
    return false;
  if (v.roadFollows.empty()) return r.Fail("roadFollows", "at least one road is needed");
  for (size_t i = 0; i < v.revivePos.size(); ++i)
    if (v.revivePos[i].indexRoad >= int(v.roadFollows.size()))
      return r.Fail("revivePos[" + std::to_string(i) + "].indexRoad",
                    "road " + std::to_string(v.revivePos[i].indexRoad) + " is not in roadFollows (" +
                        std::to_string(v.roadFollows.size()) + " roads)");
  return true;
}

bool ReadData(DataReader& r, PrefabsCache& v) {
  return r.Get("roads", v.roads) && r.Get("traps", v.traps) && r.Get("revivePrefabs", v.revivePrefabs) &&
         r.Get("cameraState", v.cameraState) && r.Opt("deco", v.deco);
}

std::string ValidateLevel(const LevelData& level, const PrefabsCache* prefabs) {
  if (!prefabs) return "";
  const std::string file = engine::Assets::PathOf(level.assetName);
  for (size_t i = 0; i < level.roadFollows.size(); ++i)
    if (level.roadFollows[i].idRoad >= int(prefabs->roads.size()))
      return file + ": field 'roadFollows[" + std::to_string(i) + "].idRoad': value " +
             std::to_string(level.roadFollows[i].idRoad) + " outside 0.." + std::to_string(int(prefabs->roads.size()) - 1);
  for (size_t i = 0; i < level.traps.size(); ++i)
    if (level.traps[i].idTrap >= int(prefabs->traps.size()))
      return file + ": field 'traps[" + std::to_string(i) + "].idTrap': value " + std::to_string(level.traps[i].idTrap) +
             " outside 0.." + std::to_string(int(prefabs->traps.size()) - 1);
  return "";
}

// ---- PrefabsCache -------------------------------------------------------------

namespace {
std::unique_ptr<PrefabsCache>& PrefabsHeld() {
  static std::unique_ptr<PrefabsCache> p;
  return p;
}
std::unique_ptr<AssetDataCache>& LevelsHeld() {
  static std::unique_ptr<AssetDataCache> p;
  return p;
}
std::string& LevelsProblem() {
  static std::string problem;
  return problem;
}

engine::GameObject* FindTemplate(const std::vector<std::string>& names, int index, const char* what) {
  if (index < 0 || index >= int(names.size())) {
    engine::Log::Error("PrefabsCache: no {} at index {}", what, index);
    return nullptr;
  }
  engine::GameObject* g = engine::Templates::Find(names[size_t(index)]);
  if (!g) engine::Log::Error("PrefabsCache: template {} is not registered", names[size_t(index)]);
  return g;
}
}  // namespace

const PrefabsCache* PrefabsCache::Instance() {
  auto& held = PrefabsHeld();
  if (!held) {
    if (auto p = engine::Assets::Load<PrefabsCache>("PrefabsCache")) held = std::make_unique<PrefabsCache>(std::move(*p));
  }
  return held.get();
}

void PrefabsCache::Unload() { PrefabsHeld().reset(); }

engine::GameObject* PrefabsCache::Road(int i) const { return FindTemplate(roads, i, "road"); }
engine::GameObject* PrefabsCache::Trap(int i) const { return FindTemplate(traps, i, "trap"); }
engine::GameObject* PrefabsCache::Deco(int i) const { return FindTemplate(deco, i, "decoration"); }
engine::GameObject* PrefabsCache::RevivePrefab() const { return FindTemplate({revivePrefabs}, 0, "checkpoint"); }
engine::GameObject* PrefabsCache::CameraStatePrefab() const { return FindTemplate({cameraState}, 0, "camera trigger"); }

// ---- AssetDataCache -------------------------------------------------------------

namespace {
struct LevelList {
  std::vector<std::string> levels;
};
bool ReadData(DataReader& r, LevelList& v) { return r.Get("levels", v.levels); }
}  // namespace

AssetDataCache* AssetDataCache::Instance() {
  auto& held = LevelsHeld();
  if (held) return held.get();
  std::string& problem = LevelsProblem();
  problem.clear();
  auto list = engine::Assets::Load<LevelList>("AssetDataCache", &problem);
  if (!list) return nullptr;
  held = std::make_unique<AssetDataCache>();
  held->levelNames = list->levels;
  const PrefabsCache* prefabs = PrefabsCache::Instance();
  for (const std::string& name : list->levels) {
    auto level = engine::Assets::Load<LevelData>(name, &problem);
    if (!level) break;  // logged by the loader; this level and the rest are absent
    level->assetName = name;
    const std::string bad = ValidateLevel(*level, prefabs);
    if (!bad.empty()) {
      engine::Log::Error("{}", bad);
      problem = bad;
      break;
    }
    held->levelData.push_back(std::move(*level));
  }
  return held.get();
}

void AssetDataCache::Unload() {
  LevelsHeld().reset();
  LevelsProblem().clear();
}

const std::string& AssetDataCache::LoadProblem() { return LevelsProblem(); }

const LevelData* AssetDataCache::GetLevelData(int i) const {
  if (i < 0 || i >= int(levelData.size())) return nullptr;
  return &levelData[size_t(i)];
}
