// The game flow controller: game state, finishers, rounds, the first round's
// winner, the selected items, and moving between levels (next round, next
// level, replay, end of content). Lives in the start scene and survives
// every reload of the game scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "shop/ShopTypes.h"

class CharacterController;
class RaceScreens;

enum class SceneId : int32_t { Loading = 0, StartScene = 1, GameScene = 2 };

enum class StateGame : int32_t { None = 0, Playing = 1, Loss = 2, Win = 3 };

class GameManager : public engine::Component {
 public:
  static inline engine::Ref<GameManager> Instance;

  StateGame stateGame = StateGame::None;
  int numComplete = 0;
  int curZone = 0;
  int levelTest = 0;
  std::vector<const ShopItem*> curSkin;
  std::vector<engine::Ref<CharacterController>> characterBoard;
  /// The screens the flow drives (the screen manager).
  engine::Ref<RaceScreens> uiManager;
  bool isReplay = false;
  int countShowVideo = 0;
  int indexWin = -1;
  int idSkinEWin = -1;
  int idHatEWin = -1;
  std::string nameEWin;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void VisitRefs(engine::RefVisitor& v) override;

  /// The racer that just finished qualifies.
  bool isWin() const;
  /// A qualifying place is still open for the player.
  bool canWin() const;
  /// Runs the count-down, then starts the race.
  void StartGamePlay();
  void StartGame();
  void SetValueNextLevel();
  void SetValueReplay();
  /// End-of-content check on the stored level index (see PlayableLevel).
  void CheckLevelMax();
  /// The stored level index made to name a level that loaded, and returned.
  /// A save may hold anything (a kill between writes, an older version with
  /// more levels, a level file gone bad), so every read that builds a race
  /// goes through here: past the end gives the last level that loaded, with
  /// the end-of-content notice, as completing the last level does; below 0
  /// gives the first level. The store is written only when the value
  /// changes. -1 when no level loaded at all: the notice is shown and the
  /// reason logged. Works with or without a flow controller.
  static int PlayableLevel();
  /// A course is built and the count-down screen is there, so Play can start a race.
  bool CanStartRace() const;
  /// Keeps one selected item per kind, the latest last.
  void UpdateCurSkin(const ShopItem* shopItem);
  /// Copies the winner's look and name for a second round.
  void GetDataEnemyWin(CharacterController* enemyWin);
  /// Hats may be worn unless item 18 is selected.
  bool CheckCanUseHat() const;

  // Developer operations.
  void SetLevelData();
  void SetDataSkin();

  /// The race title the in-game screen shows.
  std::string RaceTitle() const;

 private:
  void NextLevel();
  engine::Coroutine LoadRoutine();
  /// Stores the playable level nearest `wanted` in one write; see PlayableLevel.
  static int SettleLevel(int wanted);
  static void ShowEndOfContent();
};

/// The loading screen of the loading scene: starts the app.
class LoadingPanel : public engine::Component {
 public:
  static inline engine::Ref<LoadingPanel> Instance;
  engine::Ref<engine::Text> txtLoading;
  int timeFrame = 0;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void VisitRefs(engine::RefVisitor& v) override { v(txtLoading); }
  void LoaddingGame();
};
