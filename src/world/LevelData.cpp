/*
 * Reads levels, the level list and the template catalogue from JSON data assets, checks them and
 * keeps them in memory. Each ReadData overload pulls its fields through a DataReader within fixed
 * limits and gives up at the first one that fails; rules that need the catalogue are left to
 * ValidateLevel. The catalogue and the level list each live in a static holder that is filled on
 * the first Instance call and emptied by Unload. Loading the level list loads the catalogue as
 * well, then takes the levels in order up to the first that cannot be read or does not fit.
 */
#include "world/LevelData.h"

#include <cmath>
#include <memory>

#include "engine/assets/Assets.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "world/CameraInfo.h"

using engine::DataReader;
using engine::Vec3;

ReviveInfor::ReviveInfor(Vec3 p, Vec3 r, Vec3 s, const RevivePosition& revive)
    : position(p), rotation(r), scale(s), indexRoad(revive.indexRoad), rangeRevive(revive.rangeRevive) {}

namespace {
using namespace LevelLimits;

// Reads the placement shared by every kind of record. Position has to be present, while rotation
// and scale may be left out.
bool Placement(DataReader& r, Vec3& p, Vec3& rot, Vec3& s) {
  if (!(r.Get("position", p, -kMaxPosition, kMaxPosition) && r.Opt("rotation", rot, -kMaxAngle, kMaxAngle) &&
        r.Opt("scale", s, -kMaxScale, kMaxScale)))
    return false;
  // The range above runs from -100 to 100, so it also lets through factors next to zero. Testing
  // the magnitude keeps mirrored pieces: -1 passes, while 0.0005 and -0.0005 are both refused.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(s[i]) < kMinScale)
      return r.Fail("scale[" + std::to_string(i) + "]",
                    "value " + nlohmann::json(s[i]).dump() + " is too close to 0 (at least 0.001 either way)");
  return true;
}

// Compares the stored numbers, not the resulting look: rotations of 0 and 360 degrees count as
// different places.
template <class Record>
bool SamePlace(const Record& a, const Record& b) {
  return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// The same piece twice at one place adds nothing to see but costs every
// physics step, so it is refused as the mistake it is.
template <class Record, class Id>
bool NoCopies(DataReader& r, const char* list, const std::vector<Record>& records, Id id) {
  // Each record is compared with those before it, so the message names the copy and the earliest
  // record it matches: for A, B, A that is entry 2 against entry 0. The work grows with the square
  // of the count, which the list limits keep small; 300 traps need at most 44,850 comparisons.
  for (size_t i = 1; i < records.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (id(records[i]) == id(records[k]) && SamePlace(records[i], records[k]))
        return r.Fail(std::string(list) + "[" + std::to_string(i) + "]",
                      "the same piece at the same place as " + std::string(list) + "[" + std::to_string(k) + "]");
  return true;
}
}  // namespace

// The bound of 9999 only caps the number. Whether the catalogue has such an entry is settled in
// ValidateLevel, which relies on negative ids being refused here.
bool ReadData(DataReader& r, RoadInfor& v) {
  return r.Get("idRoad", v.idRoad, 0, 9999) && Placement(r, v.position, v.rotation, v.scale);
}
bool ReadData(DataReader& r, TrapInfor& v) {
  return r.Get("idTrap", v.idTrap, 0, 9999) && Placement(r, v.position, v.rotation, v.scale);
}
bool ReadData(DataReader& r, TargetInfor& v) { return Placement(r, v.position, v.rotation, v.scale); }
// The road index is only capped here, because a single record cannot see how many roads its level
// has. The LevelData reader compares the two.
bool ReadData(DataReader& r, ReviveInfor& v) {
  return Placement(r, v.position, v.rotation, v.scale) && r.Get("indexRoad", v.indexRoad, 0, 9999) &&
         r.Get("rangeRevive", v.rangeRevive, 0.0f, 1.0f);
}
bool ReadData(DataReader& r, CameraState& v) {
  int state = 0;
  // The preset is read as a plain int limited to 0 through 9, exactly the values StateCamera
  // names, so the cast below cannot produce an unnamed one.
  if (!Placement(r, v.position, v.rotation, v.scale) || !r.Opt("state", state, 0, 9)) return false;
  v.state = StateCamera(state);
  // A distance of 0 is accepted at this point and refused later by ValidateLevel.
  return r.Opt("rotate", v.rotate, -kMaxAngle, kMaxAngle) && r.Opt("distance", v.distance, 0.0f, 1000.0f) &&
         r.Opt("screenX", v.screenX, -1.0f, 2.0f) && r.Opt("screenY", v.screenY, -1.0f, 2.0f);
}
bool ReadData(DataReader& r, CoinsInfo& v) { return Placement(r, v.position, v.rotation, v.scale); }

bool ReadData(DataReader& r, LevelData& v) {
  if (!(r.Opt("isLevelBonus", v.isLevelBonus) && r.Opt("numCharacter", v.numCharacter, 1, 3) &&
        r.Opt("startPosPlayer", v.startPosPlayer, 0.0f, 1.0f) && r.Get("target", v.target) &&
        r.Get("startRoad", v.startRoad) && r.Get("roadFollows", v.roadFollows, kMaxRoads) &&
        r.Opt("traps", v.traps, kMaxTraps) && r.Opt("revivePos", v.revivePos, kMaxCheckpoints) &&
        r.Opt("cameraStates", v.cameraStates, kMaxCameraStates) && r.Opt("coinInfos", v.coinInfos, kMaxCoins)))
    return false;
  if (v.roadFollows.empty()) return r.Fail("roadFollows", "at least one road is needed");
  // The roads have been read in full by now, so their number is final wherever the field stands in
  // the file. With 12 roads, indexRoad 11 passes and 12 fails.
  for (size_t i = 0; i < v.revivePos.size(); ++i)
    if (v.revivePos[i].indexRoad >= int(v.roadFollows.size()))
      return r.Fail("revivePos[" + std::to_string(i) + "].indexRoad",
                    "road " + std::to_string(v.revivePos[i].indexRoad) + " is not in roadFollows (" +
                        std::to_string(v.roadFollows.size()) + " roads)");
  // The id is part of the comparison, so two different roads may share one place. Checkpoints,
  // camera triggers and coins are not compared at all.
  return NoCopies(r, "roadFollows", v.roadFollows, [](const RoadInfor& x) { return x.idRoad; }) &&
         NoCopies(r, "traps", v.traps, [](const TrapInfor& x) { return x.idTrap; });
}

bool ReadData(DataReader& r, PrefabsCache& v) {
  return r.Get("roads", v.roads, kMaxCatalogueEntries) && r.Get("traps", v.traps, kMaxCatalogueEntries) &&
         r.Get("revivePrefabs", v.revivePrefabs) && r.Get("cameraState", v.cameraState) &&
         r.Opt("deco", v.deco, kMaxCatalogueEntries);
}

namespace {
enum class Kind { Road, Trap, Checkpoint, CameraTrigger };

// Each text completes the "is not" sentence built in CheckEntry, and its bracket gives the reason
// OfKind said no. A new Kind needs a case in both functions.
const char* KindName(Kind k) {
  switch (k) {
    case Kind::Road: return "a road (it has no Road component)";
    case Kind::Trap: return "a trap (it has a Road component)";
    case Kind::Checkpoint: return "a checkpoint (it has no RevivePosition component)";
    case Kind::CameraTrigger: return "a camera trigger (it has no CameraInfo component)";
  }
  return "";
}

bool OfKind(const engine::GameObject& g, Kind k) {
  switch (k) {
    case Kind::Road: return g.GetComponent<Road>() != nullptr;
    // A trap is recognised by what it lacks; a TrapId component is not asked for.
    case Kind::Trap: return g.GetComponent<Road>() == nullptr;
    case Kind::Checkpoint: return g.GetComponent<RevivePosition>() != nullptr;
    case Kind::CameraTrigger: return g.GetComponent<CameraInfo>() != nullptr;
  }
  return false;
}

// "" when the catalogue entry names a registered template of the kind asked.
std::string CheckEntry(const std::string& name, const std::string& entry, Kind kind) {
  const std::string where = engine::Assets::PathOf("PrefabsCache") + " entry '" + entry + "' (\"" + name + "\")";
  const engine::GameObject* g = engine::Templates::Find(name);
  if (!g) return where + " is not a registered template";
  if (!OfKind(*g, kind)) return where + " is not " + KindName(kind);
  return "";
}
}  // namespace

// Checks roads, traps, checkpoints and camera triggers in that order and returns at the first
// mismatch, so a message describes one problem even if the level has several.
std::string ValidateLevel(const LevelData& level, const PrefabsCache* prefabs) {
  const std::string file = engine::Assets::PathOf(level.assetName);
  if (!prefabs) return file + ": no template catalogue to check it against";
  auto field = [&](const std::string& path) { return file + ": field '" + path + "': "; };
  for (size_t i = 0; i < level.roadFollows.size(); ++i) {
    const int id = level.roadFollows[i].idRoad;
    const std::string path = "roadFollows[" + std::to_string(i) + "].idRoad";
    // Only the upper end is tested, since the reader has already refused negative ids. A level put
    // together in code must keep to that too, or the size_t cast below turns -1 into a huge index.
    // With 12 roads in the catalogue, id 12 is reported as outside 0..11.
    if (id >= int(prefabs->roads.size()))
      return field(path) + "value " + std::to_string(id) + " outside 0.." +
             std::to_string(int(prefabs->roads.size()) - 1);
    const std::string bad = CheckEntry(prefabs->roads[size_t(id)], "roads[" + std::to_string(id) + "]", Kind::Road);
    if (!bad.empty()) return field(path) + bad;
  }
  for (size_t i = 0; i < level.traps.size(); ++i) {
    const int id = level.traps[i].idTrap;
    const std::string path = "traps[" + std::to_string(i) + "].idTrap";
    if (id >= int(prefabs->traps.size()))
      return field(path) + "value " + std::to_string(id) + " outside 0.." +
             std::to_string(int(prefabs->traps.size()) - 1);
    const std::string bad = CheckEntry(prefabs->traps[size_t(id)], "traps[" + std::to_string(id) + "]", Kind::Trap);
    if (!bad.empty()) return field(path) + bad;
  }
  // All checkpoints share one catalogue entry, so one check covers them, and a level without
  // checkpoints does not need the entry to be valid. Camera triggers below work the same way.
  if (!level.revivePos.empty()) {
    const std::string bad = CheckEntry(prefabs->revivePrefabs, "revivePrefabs", Kind::Checkpoint);
    if (!bad.empty()) return field("revivePos") + bad;
  }
  if (!level.cameraStates.empty()) {
    const std::string bad = CheckEntry(prefabs->cameraState, "cameraState", Kind::CameraTrigger);
    if (!bad.empty()) return field("cameraStates") + bad;
  }
  // A camera trigger hands its framing to the rig as it stands: a record that
  // names only a preset carries a distance of 0, which puts the camera inside
  // the player's racer for the rest of the race.
  for (size_t i = 0; i < level.cameraStates.size(); ++i)
    if (level.cameraStates[i].distance <= 0.0f)
      return field("cameraStates[" + std::to_string(i) + "].distance") +
             "a camera trigger needs a camera distance above 0 (it gives the rig its framing)";
  return "";
}

// ---- PrefabsCache -------------------------------------------------------------

namespace {
// A loaded cache, or the failure of its last load together with the asset
// folder it was made in: a failure is not retried (nor logged again) until
// Unload or a change of folder.
template <class T>
struct Held {
  // Owns the cache. The raw pointers given out by Instance and GetLevelData lead into it and
  // dangle after Reset.
  std::unique_ptr<T> value;
  bool failed = false;
  std::string failedRoot;
  // Can be filled while value is set: a level list cut short keeps its good levels and notes here
  // why it stopped.
  std::string problem;

  // Only a failure is dropped when the folder changes; a cache that loaded stays until Unload.
  void ForgetStaleFailure() {
    if (failed && failedRoot != engine::Assets::Root()) Reset();
  }
  void Fail() {
    failed = true;
    failedRoot = engine::Assets::Root();
  }
  void Reset() {
    value.reset();
    failed = false;
    failedRoot.clear();
    problem.clear();
  }
};
// A function-local static is made on first use, so callers do not depend on the order in which
// source files are initialised.
Held<PrefabsCache>& PrefabsHeld() {
  static Held<PrefabsCache> h;
  return h;
}
Held<AssetDataCache>& LevelsHeld() {
  static Held<AssetDataCache> h;
  return h;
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
  held.ForgetStaleFailure();
  // Fail is only reached while value is empty, so a remembered failure returns null here without
  // touching the asset again.
  if (held.value || held.failed) return held.value.get();
  if (auto p = engine::Assets::Load<PrefabsCache>("PrefabsCache", &held.problem))
    held.value = std::make_unique<PrefabsCache>(std::move(*p));
  else
    held.Fail();
  return held.value.get();
}

void PrefabsCache::Unload() { PrefabsHeld().Reset(); }

const std::string& PrefabsCache::LoadProblem() { return PrefabsHeld().problem; }

engine::GameObject* PrefabsCache::Road(int i) const { return FindTemplate(roads, i, "road"); }
engine::GameObject* PrefabsCache::Trap(int i) const { return FindTemplate(traps, i, "trap"); }
engine::GameObject* PrefabsCache::Deco(int i) const { return FindTemplate(deco, i, "decoration"); }
// The single name is wrapped in a temporary list of one to share the lookup and its logging. The
// result belongs to the template registry, so it outlives that list.
engine::GameObject* PrefabsCache::RevivePrefab() const { return FindTemplate({revivePrefabs}, 0, "checkpoint"); }
engine::GameObject* PrefabsCache::CameraStatePrefab() const { return FindTemplate({cameraState}, 0, "camera trigger"); }

// ---- AssetDataCache -------------------------------------------------------------

namespace {
// The level list as stored, with names only. It is separate from AssetDataCache, which also holds
// the loaded levels.
struct LevelList {
  std::vector<std::string> levels;
};
bool ReadData(DataReader& r, LevelList& v) { return r.Get("levels", v.levels, LevelLimits::kMaxLevels); }
}  // namespace

AssetDataCache* AssetDataCache::Instance() {
  auto& held = LevelsHeld();
  held.ForgetStaleFailure();
  if (held.value || held.failed) return held.value.get();
  std::string& problem = held.problem;
  problem.clear();
  auto list = engine::Assets::Load<LevelList>("AssetDataCache", &problem);
  if (!list) {
    held.Fail();
    return nullptr;
  }
  // From here on the result is not null, even if no level gets in. Callers have to allow for an
  // empty list, which shows as a count of 0 and null from GetLevelData.
  held.value = std::make_unique<AssetDataCache>();
  held.value->levelNames = list->levels;
  const PrefabsCache* prefabs = PrefabsCache::Instance();
  if (!prefabs) {
    // Logged once by the catalogue's own load; no level counts without it.
    problem = PrefabsCache::LoadProblem();
    return held.value.get();
  }
  for (const std::string& name : list->levels) {
    auto level = engine::Assets::Load<LevelData>(name, &problem);
    if (!level) break;  // logged by the loader; this level and the rest are absent
    // The reader does not fill this field, and ValidateLevel builds its messages from it, so it
    // has to be set first.
    level->assetName = name;
    const std::string bad = ValidateLevel(*level, prefabs);
    if (!bad.empty()) {
      engine::Log::Error("{}", bad);
      problem = bad;
      // Stopping instead of skipping keeps positions in levelData equal to positions in
      // levelNames. If the third of five names fails, two levels remain and index 2 is past the
      // end; skipping would have made it mean the fourth name.
      break;
    }
    held.value->levelData.push_back(std::move(*level));
  }
  return held.value.get();
}

void AssetDataCache::Unload() { LevelsHeld().Reset(); }

const std::string& AssetDataCache::LoadProblem() { return LevelsHeld().problem; }

const LevelData* AssetDataCache::GetLevelData(int i) const {
  if (i < 0 || i >= int(levelData.size())) return nullptr;
  return &levelData[size_t(i)];
}
