// The level builder: when the game scene loads it lays the stored level's
// course from templates (roads, checkpoints, camera triggers, traps, the
// finish and the start platform), puts the racers on the start line with
// their lanes, names and easy modes, starts the AI racers when the race
// begins and, at the end, sorts the racers into the finishing board.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "world/LevelData.h"

class CharacterController;
class CharacterProgress;
class EnemyController;
class FadeObstacle;
class GameManager;
class LevelBonus;
class PlayerController;

class MapManger : public engine::Component {
 public:
  static inline engine::Ref<MapManger> Instance;

  int curLevel = 0;
  const LevelData* curData = nullptr;
  /// Racers in this race: 3 in the first round of a three-racer level, else 2.
  int numberCharacter = 2;
  std::vector<engine::Ref<Road>> roadsInMap;
  engine::Ref<engine::Transform> tranRoads;
  engine::Ref<engine::Transform> tranTraps;
  /// The finish: its first child is the win effect; it carries a CameraInfo.
  engine::Ref<engine::Transform> tranTarget;
  engine::Ref<engine::Transform> tranStartRoad;
  engine::Ref<engine::Transform> tranformRevive;
  engine::Ref<engine::Transform> tranformCameraState;
  /// Coins collected on a bonus level in this load of the game scene.
  int CoinsBonus = 0;
  /// Lays a bonus level's coins.
  engine::Ref<LevelBonus> levelBonus;
  std::vector<engine::Ref<FadeObstacle>> fadeObstacles;
  engine::Ref<PlayerController> player;
  /// Exactly two AI racers.
  std::vector<engine::Ref<EnemyController>> enemies;
  std::array<engine::Ref<CharacterController>, 3> characterBoad;
  engine::Ref<GameManager> gamemanager;
  const PrefabsCache* preCache = nullptr;
  /// The three progress bars (0, 1: the AI racers; 2: the player). Left
  /// empty, they are taken from the in-game screen.
  std::vector<engine::Ref<CharacterProgress>> characterProgresses;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void VisitRefs(engine::RefVisitor& v) override;

  void LoadMap();
  /// Starts every AI racer whose object is active.
  void StartPlay();
  /// `num` distinct names from GameDefine::namesLib (which keeps its members).
  static std::vector<std::string> RandomName(int num);
  /// Fills the finishing board from the racers' places and progress.
  void SetUpBoardCharacter();
  /// Shows the finish's win effect.
  void SetWinPar();
  void ResetFadeObstacle();

 private:
  void LoadLevelValue();
  void LoadRoad();
  void LoadTrap();
  static void SetTranform(engine::Transform* t, engine::Vec3 position, engine::Vec3 rotation, engine::Vec3 scale);
  void LoadCharacter();
  void LoadCharacterLevelBonus();
  CharacterProgress* Bar(int i) const;
};
