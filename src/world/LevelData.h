// The level description format: what the level builder lays out, read from
// one JSON data asset per level (field names as written here; see
// docs/level-format.md), plus the ordered level list and the template
// catalogue the descriptions refer to by index.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/DataReader.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace engine {
class SplinePath;
}

enum class StateCamera : int32_t {
  normal = 0,
  rightUp = 1,
  rightUpStraight = 2,
  Win = 3,
  right = 4,
  rightUpFar = 5,
  leftUp = 6,
  rightLower = 7,
  leftLower = 8,
  customer = 9,
};

class RevivePosition;
class CameraInfo;

/// What a level file may hold. The counts sit far above what real levels use
/// (up to ~40 road pieces and ~60 traps, a few hundred coins on a bonus
/// level), so they never bind real content but keep a hostile or broken file
/// from costing minutes of building and stepping. Listed in
/// docs/level-format.md.
namespace LevelLimits {
inline constexpr size_t kMaxRoads = 200;
inline constexpr size_t kMaxTraps = 300;
inline constexpr size_t kMaxCheckpoints = 200;
inline constexpr size_t kMaxCameraStates = 200;
inline constexpr size_t kMaxCoins = 1000;
inline constexpr size_t kMaxLevels = 1000;           // entries of the level list
inline constexpr size_t kMaxCatalogueEntries = 256;  // per list of the template catalogue
/// |x|, |y|, |z| of any position, in world units (a 40-piece course spans about 1 km).
inline constexpr float kMaxPosition = 100000.0f;
/// |angle| of any rotation, in degrees (two turns either way).
inline constexpr float kMaxAngle = 720.0f;
/// |factor| of any scale component; below kMinScale a collider collapses.
inline constexpr float kMaxScale = 100.0f;
inline constexpr float kMinScale = 0.001f;
}  // namespace LevelLimits

struct RoadInfor {
  int idRoad = 0;
  engine::Vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
  RoadInfor() = default;
  RoadInfor(int id, engine::Vec3 p, engine::Vec3 r, engine::Vec3 s) : idRoad(id), position(p), rotation(r), scale(s) {}
};

struct TrapInfor {
  int idTrap = 0;
  engine::Vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
  TrapInfor() = default;
  TrapInfor(int id, engine::Vec3 p, engine::Vec3 r, engine::Vec3 s) : idTrap(id), position(p), rotation(r), scale(s) {}
};

struct TargetInfor {
  engine::Vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
  TargetInfor() = default;
  TargetInfor(engine::Vec3 p, engine::Vec3 r, engine::Vec3 s) : position(p), rotation(r), scale(s) {}
};

struct ReviveInfor {
  engine::Vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
  int indexRoad = 0;
  float rangeRevive = 0.0f;
  ReviveInfor() = default;
  /// Records a checkpoint object: road index and percent come from its RevivePosition.
  ReviveInfor(engine::Vec3 p, engine::Vec3 r, engine::Vec3 s, const RevivePosition& revive);
};

struct CameraState {
  engine::Vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
  StateCamera state = StateCamera::normal;
  engine::Vec3 rotate{0.0f};
  float distance = 0.0f;
  float screenX = 0.0f;
  float screenY = 0.0f;
  CameraState() = default;
  /// From a preset: the framing values stay zero.
  CameraState(engine::Vec3 p, engine::Vec3 r, engine::Vec3 s, StateCamera st)
      : position(p), rotation(r), scale(s), state(st) {}
  /// From framing values: the preset stays `normal`.
  CameraState(engine::Vec3 p, engine::Vec3 r, engine::Vec3 s, engine::Vec3 rot, float dist, float sx, float sy)
      : position(p), rotation(r), scale(s), rotate(rot), distance(dist), screenX(sx), screenY(sy) {}
};

struct CoinsInfo {
  engine::Vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
  CoinsInfo() = default;
  CoinsInfo(engine::Vec3 p, engine::Vec3 r, engine::Vec3 s) : position(p), rotation(r), scale(s) {}
};

struct LevelData {
  bool isLevelBonus = false;
  int numCharacter = 2;
  float startPosPlayer = 0.03f;
  TargetInfor target;
  TargetInfor startRoad;
  std::vector<RoadInfor> roadFollows;
  std::vector<TrapInfor> traps;
  std::vector<ReviveInfor> revivePos;
  std::vector<CameraState> cameraStates;
  std::vector<CoinsInfo> coinInfos;
  /// The asset it was read from ("levels/level_001").
  std::string assetName;
};

/// The catalogue of templates that level records index into, by registered name.
struct PrefabsCache {
  std::vector<std::string> roads;
  std::vector<std::string> traps;
  std::string revivePrefabs;
  std::string cameraState;
  std::vector<std::string> deco;

  /// The catalogue (asset "PrefabsCache"), loaded on first use; none if it
  /// fails. A failure is logged once and remembered until Unload or until
  /// the asset folder changes.
  static const PrefabsCache* Instance();
  static void Unload();
  /// Why the last load failed (file and field); empty otherwise.
  static const std::string& LoadProblem();

  /// Template lookups; null (logged) when the index or name is unknown.
  engine::GameObject* Road(int index) const;
  engine::GameObject* Trap(int index) const;
  engine::GameObject* RevivePrefab() const;
  engine::GameObject* CameraStatePrefab() const;
  engine::GameObject* Deco(int index) const;
};

/// The ordered level list (asset "AssetDataCache"). A level whose file is
/// missing or broken, or that does not fit the template catalogue, ends the
/// list there: it and every later level count as absent, so the stored level
/// index keeps meaning the same level. Without a catalogue no level counts.
/// Loading checks the catalogue's templates, so they must be registered
/// first (content::RegisterContent). A list that fails to load is logged
/// once and remembered until Unload or until the asset folder changes.
class AssetDataCache {
 public:
  std::vector<std::string> levelNames;  // as listed
  std::vector<LevelData> levelData;     // the ones that loaded, in play order

  static AssetDataCache* Instance();
  static void Unload();
  /// Why the list holds fewer levels than it names, or failed to load at
  /// all: the first problem met, naming the file and the field. Empty when
  /// every listed level loaded (or nothing was loaded yet).
  static const std::string& LoadProblem();

  /// The level at `indexLevel`, or null past the end.
  const LevelData* GetLevelData(int indexLevel) const;
  /// True when `indexLevel` is not less than the number of levels.
  bool isLevelMax(int indexLevel) const { return indexLevel >= int(levelData.size()); }
  int count() const { return int(levelData.size()); }
};

/// Checks what the reader cannot see alone: indices into the catalogue, and
/// that each entry used names a registered template of the right kind (a
/// road entry one with a Road component, a trap entry one without; the
/// checkpoint and camera trigger entries their components). Builds the
/// templates it checks. Without a catalogue no level is valid. Empty when
/// valid, else the message (level file and field, catalogue file and entry).
std::string ValidateLevel(const LevelData& level, const PrefabsCache* prefabs);

// Readers (data asset format).
bool ReadData(engine::DataReader& r, RoadInfor& v);
bool ReadData(engine::DataReader& r, TrapInfor& v);
bool ReadData(engine::DataReader& r, TargetInfor& v);
bool ReadData(engine::DataReader& r, ReviveInfor& v);
bool ReadData(engine::DataReader& r, CameraState& v);
bool ReadData(engine::DataReader& r, CoinsInfo& v);
bool ReadData(engine::DataReader& r, LevelData& v);
bool ReadData(engine::DataReader& r, PrefabsCache& v);

/// A road template's component: its spline path is what racers follow.
class Road : public engine::Component {
 public:
  int id = 0;
  engine::Ref<engine::SplinePath> splinePath;
  engine::Ref<Road> nextRoad;
  void VisitRefs(engine::RefVisitor& v) override {
    v(splinePath);
    v(nextRoad);
  }
};

/// A checkpoint's component: where a racer that revives here comes back.
class RevivePosition : public engine::Component {
 public:
  int indexRoad = 0;
  float rangeRevive = 0.0f;
};

/// A trap template's identity.
class TrapId : public engine::Component {
 public:
  int id = 0;
};
