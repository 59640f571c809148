/*
 * Carries the player from loading to racing and on through rounds and levels. Start loads the game
 * scene in a coroutine, StartGamePlay runs the count-down whose end calls StartGame, and
 * SetValueNextLevel or SetValueReplay prepares the following race. The level index lives in the
 * DataCache store, while the round, finisher count and winner's look are held only in memory.
 * Level changes go through SettleLevel, which fits the index to the loaded list before storing it.
 * The loading panel at the end starts this chain by opening the start scene.
 */
#include "game/GameManager.h"

#include "common/PoolManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/DataCache.h"
#include "game/RaceScreens.h"
#include "racers/CharacterController.h"
#include "world/LevelData.h"
#include "world/MapManger.h"

using engine::Log;
using engine::SceneManager;

namespace {
// Looks up the stored index as it stands, without fitting it to the list. The result is null when
// there is no level list, so callers test it.
const LevelData* CurrentLevelData() {
  AssetDataCache* list = AssetDataCache::Instance();
  return list ? list->GetLevelData(DataCache::CurrentLevel()) : nullptr;
}
}  // namespace

void GameManager::Awake() {
  // The flow controller carries the game from one load of the game scene to the next.
  engine::SceneManager::MarkPersistent(gameObject());
  // The first controller keeps the slot; OnDestroy clears it only for that same object, so a
  // duplicate going away leaves the live one registered.
  if (!Instance) Instance = this;
  stateGame = StateGame::None;
  numComplete = 0;
  DataCache::SetUpFirstPlay();
  curZone = 0;
  if (uiManager) uiManager->InitShop();
  countShowVideo = 0;
}

void GameManager::Start() {
  stateGame = StateGame::None;
  StartCoroutine(LoadRoutine());
}

void GameManager::OnDestroy() {
  if (Instance.get() == this) Instance.Reset();
}

void GameManager::VisitRefs(engine::RefVisitor& v) {
  v(characterBoard);
  v(uiManager);
}

// Polls once per frame until the scene is loaded. The loading panel is persistent and would
// outlast the scene change, so it is recycled here, before the daily reward comes up.
engine::Coroutine GameManager::LoadRoutine() {
  auto op = SceneManager::LoadSceneAsync(int(SceneId::GameScene));
  while (!op->isDone()) co_await engine::NextFrame();
  if (LoadingPanel::Instance) GameCommon::PoolManager::Recycle(LoadingPanel::Instance->gameObject());
  if (uiManager) uiManager->ActivateDailyReward();
}

// With numberCharacter 3 this holds for numComplete 0 to 2, and canWin, which needs one more
// place, for 0 and 1. Both are false when no map exists.
bool GameManager::isWin() const { return MapManger::Instance && numComplete < MapManger::Instance->numberCharacter; }

bool GameManager::canWin() const {
  return MapManger::Instance && numComplete + 1 < MapManger::Instance->numberCharacter;
}

// A level with a single racer is a bonus run. Otherwise the zero-based curZone is shown from one:
// zone 0 reads "Round 1".
std::string GameManager::RaceTitle() const {
  const LevelData* level = CurrentLevelData();
  if (level && level->numCharacter == 1) return "Level Bonus";
  return "Round " + std::to_string(curZone + 1);
}

bool GameManager::CanStartRace() const {
  return uiManager && uiManager->HasCountDown() && MapManger::Instance && MapManger::Instance->curData;
}

// Tests the same conditions as CanStartRace, but one by one, because each failure gets its own
// response: a log line without a count-down, a notice without a course.
void GameManager::StartGamePlay() {
  RaceScreens* ui = uiManager.get();
  if (!ui || !ui->HasCountDown()) {
    Log::Error("GameManager: no count-down screen to start the race with");
    return;
  }
  if (!MapManger::Instance || !MapManger::Instance->curData) {
    // No course was built (no level loaded): a count-down would start a race
    // that can never end. The notice says why instead.
    ShowEndOfContent();
    return;
  }
  // The callback runs later, so it captures nothing and looks up Instance and its screens again;
  // either may be gone by then.
  ui->StartCountDown([] {
    if (!Instance) return;
    Instance->StartGame();
    if (RaceScreens* u = Instance->uiManager.get()) u->ShowInGame(Instance->RaceTitle());
  });
}

void GameManager::StartGame() {
  stateGame = StateGame::Playing;
  if (MapManger::Instance) MapManger::Instance->StartPlay();
}

// A three-racer level has a second round, entered when indexWin is at least 1 after round one; the
// stored level then stays as it is. In every other case the level advances and the round returns
// to 0.
void GameManager::NextLevel() {
  const LevelData* level = CurrentLevelData();
  if (indexWin >= 1 && level && level->numCharacter == 3 && curZone == 0) {
    curZone = 1;
  } else {
    // One write of the final index: a kill between two writes must not leave
    // an index past the end in the save.
    SettleLevel(DataCache::SaturatingAdd(DataCache::CurrentLevel(), 1));
    curZone = 0;
  }
}

void GameManager::CheckLevelMax() { PlayableLevel(); }

int GameManager::PlayableLevel() { return SettleLevel(DataCache::CurrentLevel()); }

// With 10 levels loaded, a wanted index of -3 gives 0, and one that isLevelMax reports as past the
// end gives 9 plus the notice. An empty list returns -1 and leaves the store untouched.
int GameManager::SettleLevel(int wanted) {
  AssetDataCache* list = AssetDataCache::Instance();
  const int count = list ? list->count() : 0;
  if (count == 0) {
    const std::string& problem = AssetDataCache::LoadProblem();
    Log::Error("GameManager: no level can be played: {}", problem.empty() ? "the level list is empty" : problem);
    ShowEndOfContent();
    return -1;
  }
  int index = wanted;
  if (wanted < 0) {
    index = 0;
  } else if (list->isLevelMax(wanted)) {
    index = count - 1;
    ShowEndOfContent();
  }
  if (index != wanted)
    Log::Info("GameManager: level index {} is not in the level list; playing level {}", wanted, index + 1);
  // Compares with the stored value, not with wanted: NextLevel passes a valid index that is not
  // stored yet, and stepping past the last level ends on the index already there.
  if (index != DataCache::CurrentLevel()) DataCache::CurrentLevel(index);
  return index;
}

void GameManager::ShowEndOfContent() {
  // The flow's own screens first, else those of the loaded scenes.
  RaceScreens* ui = Instance && Instance->uiManager ? Instance->uiManager.get() : RaceScreens::Find();
  if (ui) ui->ShowNotice("You completed all level,we will update later. Thank you!");
}

// The new index is stored before the scene loads, so whatever the scene builds from the store
// belongs to the new level.
void GameManager::SetValueNextLevel() {
  characterBoard.clear();
  numComplete = 0;
  NextLevel();
  // NextLevel leaves the index unchecked when it only moves on to the second round, so it is
  // checked here for both cases.
  CheckLevelMax();
  SceneManager::LoadScene(int(SceneId::GameScene));
  if (RaceScreens* ui = RaceScreens::Find()) ui->ShowHome();
}

// Leaves the stored level alone and returns to the first round, even when the replay is asked for
// in the second.
void GameManager::SetValueReplay() {
  isReplay = true;
  characterBoard.clear();
  stateGame = StateGame::None;
  numComplete = 0;
  curZone = 0;
  StartCoroutine(LoadRoutine());
  Log::Info("Load Replay");
}

// At most one item per typeSkin is held, so one erase is enough, and the loop must stop there
// because erase invalidates the iterator. The list stores plain pointers: the items must outlive
// it.
void GameManager::UpdateCurSkin(const ShopItem* shopItem) {
  if (!shopItem) return;
  for (auto it = curSkin.begin(); it != curSkin.end(); ++it) {
    if ((*it)->typeSkin == shopItem->typeSkin) {
      curSkin.erase(it);
      break;
    }
  }
  curSkin.push_back(shopItem);
}

void GameManager::GetDataEnemyWin(CharacterController* enemyWin) {
  if (!enemyWin) return;
  idSkinEWin = enemyWin->curSkinId;
  idHatEWin = enemyWin->curHatId;
  nameEWin = enemyWin->nameCharacter;
}

// Reads the store, not curSkin. GetStateSkin treats every value other than 0 and 1 as selected.
bool GameManager::CheckCanUseHat() const { return DataCache::GetStateSkin(18) != StateSkin::select; }

// Writes levelTest without a range check; the next PlayableLevel call fits it to the list.
void GameManager::SetLevelData() { DataCache::CurrentLevel(levelTest); }

void GameManager::SetDataSkin() { DataCache::SetStateSkin(1, StateSkin::select); }

// ---- LoadingPanel ---------------------------------------------------------------------

void LoadingPanel::Awake() {
  SceneManager::MarkPersistent(gameObject());
  Instance = this;
}

void LoadingPanel::Start() { LoaddingGame(); }

void LoadingPanel::LoaddingGame() { SceneManager::LoadScene(int(SceneId::StartScene)); }

// The label changes on every second physics step, from "Loading" through three dots and back. The
// reset matches the whole text, so the label has to begin as "Loading" with at most three dots.
void LoadingPanel::FixedUpdate() {
  timeFrame++;
  if (timeFrame % 2 == 1) return;
  engine::Text* label = txtLoading.get();
  if (!label) return;
  if (label->text() == "Loading...")
    label->text("Loading");
  else
    label->text(label->text() + ".");
}
