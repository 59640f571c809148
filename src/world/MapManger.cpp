/*
 * Lays out the current level when the game scene wakes and puts the racers on it. Awake picks the
 * level, spawns its roads, checkpoints, camera triggers and traps through the pool, and then hands
 * the finished road list to the player and the AI racers. If no level can be found, nothing is
 * laid. Later, SetUpBoardCharacter sorts the racers into an ordered board by their indexBroadWin
 * and passes the result to the game manager.
 */
#include "world/MapManger.h"

#include "common/PoolManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/DataCache.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "game/RaceScreens.h"
#include "racers/CharacterProgress.h"
#include "racers/EnemyController.h"
#include "racers/PlayerController.h"
#include "world/CameraInfo.h"
#include "world/FadeObstacle.h"
#include "world/LevelBonus.h"
#include "world/ThemeManager.h"

using namespace engine;
using GameCommon::PoolManager;

void MapManger::Awake() {
  Log::Info("Load Level");
  Instance = this;
  preCache = PrefabsCache::Instance();
  if (!gamemanager) gamemanager = GameManager::Instance;
  if (characterProgresses.empty()) {
    if (RaceScreens* ui = RaceScreens::Find()) characterProgresses = ui->ProgressBars();
  }
  LoadLevelValue();
  // LoadMap and both character loaders read curData without testing it, so they may only run past
  // this point.
  if (!curData) return;
  // The map comes before the racers because LoadRoad fills roadsInMap, which SetValueStart
  // receives.
  LoadMap();
  // The load's theme paints the roads just laid at its first frame.
  if (ThemeManager* themes = ThemeManager::Recorded(); themes && !themes->tranRoad) themes->tranRoad = tranRoads;
  if (curData->isLevelBonus)
    LoadCharacterLevelBonus();
  else
    LoadCharacter();
}

void MapManger::Start() {
  if (gamemanager && gamemanager->isReplay) {
    // Taken down before the call, so one replay request starts one race.
    gamemanager->isReplay = false;
    gamemanager->StartGamePlay();
  }
  fadeObstacles.clear();
}

void MapManger::OnDestroy() {
  // Another manager may have registered itself in the meantime; its registration must not be wiped
  // by the older one going away.
  if (Instance.get() == this) Instance.Reset();
}

void MapManger::VisitRefs(RefVisitor& v) {
  v(roadsInMap);
  v(tranRoads);
  v(tranTraps);
  v(tranTarget);
  v(tranStartRoad);
  v(tranformRevive);
  v(tranformCameraState);
  v(fadeObstacles);
  v(levelBonus);
  v(player);
  v(enemies);
  for (auto& c : characterBoad) v(c);
  v(gamemanager);
  v(characterProgresses);
}

void MapManger::LoadLevelValue() {
  // The save may name a level that is not there; the flow repairs it (and
  // tells the player) before anything is laid, so a course always has a level.
  curLevel = GameManager::PlayableLevel();
  AssetDataCache* list = AssetDataCache::Instance();
  // Points into the level list's own storage, so the list must not be unloaded while this object
  // still uses it.
  curData = list && curLevel >= 0 ? list->GetLevelData(curLevel) : nullptr;
  if (!curData) return;
  const int curZone = gamemanager ? gamemanager->curZone : 0;
  // Three racers need both a level that asks for three and zone 0; everything else gives 2. A
  // level with numCharacter 1 therefore also gets 2, as does a level for three in zone 1. Without
  // a game manager the zone counts as 0.
  numberCharacter = curData->numCharacter == 3 && curZone == 0 ? 3 : 2;
  Log::Info("Build level {} ({}), {} racers", curLevel + 1, curData->assetName, numberCharacter);
}

// A null transform is accepted, so a scene link that is not set just leaves that piece unplaced.
void MapManger::SetTranform(Transform* t, Vec3 position, Vec3 rotation, Vec3 scale) {
  if (!t) return;
  t->position(position);
  t->eulerAngles(rotation);
  t->localScale(scale);
}

void MapManger::LoadMap() {
  LoadRoad();
  LoadTrap();
  SetTranform(tranTarget.get(), curData->target.position, curData->target.rotation, curData->target.scale);
  SetTranform(tranStartRoad.get(), curData->startRoad.position, curData->startRoad.rotation, curData->startRoad.scale);
  if (tranTarget)
    if (auto* cam = tranTarget->gameObject()->GetComponent<CameraInfo>()) cam->SetCamera();
  // Coins are laid on bonus levels only; coinInfos in an ordinary level is ignored without a
  // message.
  if (curData->isLevelBonus) {
    if (levelBonus)
      levelBonus->SetLevelCoins(curData->coinInfos);
    else if (!curData->coinInfos.empty())
      Log::Error("MapManger: bonus level {} has coins but the scene has no coin layer", curLevel + 1);
  }
}

void MapManger::LoadRoad() {
  roadsInMap.clear();
  // Tries again in case Awake got no catalogue. A remembered failure comes back as null at once,
  // so asking twice costs nothing.
  if (!preCache) preCache = PrefabsCache::Instance();
  if (!preCache) return;
  GameObject* roadParent = tranRoads ? tranRoads->gameObject() : nullptr;
  for (const RoadInfor& info : curData->roadFollows) {
    GameObject* g = PoolManager::Spawn(preCache->Road(info.idRoad), roadParent, info.position, Euler(info.rotation));
    if (!g) continue;
    g->transform()->eulerAngles(info.rotation);
    // A pooled object can still carry the scale of its last use, and Spawn is given none, so it is
    // written every time.
    g->transform()->localScale(info.scale);
    // Appended in the order of roadFollows, which is the order a checkpoint's indexRoad counts in.
    roadsInMap.emplace_back(g->GetComponent<Road>());
  }
  GameObject* reviveParent = tranformRevive ? tranformRevive->gameObject() : nullptr;
  for (const ReviveInfor& info : curData->revivePos) {
    GameObject* g = PoolManager::Spawn(preCache->RevivePrefab(), reviveParent, info.position);
    if (!g) continue;
    // All checkpoints come from one template, so the road index and percent that tell them apart
    // are written into each instance.
    if (auto* r = g->GetComponent<RevivePosition>()) {
      r->indexRoad = info.indexRoad;
      r->rangeRevive = info.rangeRevive;
    }
    SetTranform(g->transform(), info.position, info.rotation, info.scale);
  }
  GameObject* camParent = tranformCameraState ? tranformCameraState->gameObject() : nullptr;
  for (const CameraState& info : curData->cameraStates) {
    GameObject* g = PoolManager::Spawn(preCache->CameraStatePrefab(), camParent, info.position);
    if (!g) continue;
    if (auto* cam = g->GetComponent<CameraInfo>()) {
      cam->stateCamera = info.state;
      // Unlike the other pieces, a trigger gets only its position from Spawn; the whole record is
      // passed on here.
      cam->SetCamera(info);
    }
  }
}

void MapManger::LoadTrap() {
  if (!preCache) preCache = PrefabsCache::Instance();
  if (!preCache) return;
  GameObject* parent = tranTraps ? tranTraps->gameObject() : nullptr;
  for (const TrapInfor& info : curData->traps) {
    // Made already turned: some traps fix the ends of their motion when made.
    GameObject* g = PoolManager::Spawn(preCache->Trap(info.idTrap), parent, info.position, Euler(info.rotation));
    if (!g) continue;
    g->transform()->eulerAngles(info.rotation);
    g->transform()->localScale(info.scale);
  }
}

// Gives null when the scene has too few bars. Bars 0 and 1 go with the two AI racers and bar 2
// with the player. Only the upper end is checked, so the index must not be negative.
CharacterProgress* MapManger::Bar(int i) const {
  return i < int(characterProgresses.size()) ? characterProgresses[size_t(i)].get() : nullptr;
}

void MapManger::LoadCharacterLevelBonus() {
  if (!player) return;
  player->progress = Bar(2);
  player->SetValueStart(roadsInMap, Vec2(0.0f), curData->startPosPlayer);
  if (auto* b = Bar(0)) b->gameObject()->SetActive(false);
  if (auto* b = Bar(1)) b->gameObject()->SetActive(false);
  // The player races alone here and so holds first place from the start.
  player->indexBroadWin = 0;
  for (auto& e : enemies)
    if (e) e->gameObject()->SetActive(false);
  player->gameObject()->SetActive(true);
}

void MapManger::LoadCharacter() {
  // Both AI racers are required even for a race of two, because the second one still has to be
  // switched off.
  if (!player || enemies.size() < 2 || !enemies[0] || !enemies[1]) {
    Log::Error("MapManger: the game scene must link the player's racer and two AI racers");
    return;
  }
  EnemyController& e0 = *enemies[0];
  EnemyController& e1 = *enemies[1];
  player->progress = Bar(2);
  e0.progress = Bar(0);
  e1.progress = Bar(1);
  Log::Info("numcharacter ==  {}", numberCharacter);
  const float s = curData->startPosPlayer;
  if (numberCharacter == 3) {
    player->SetValueStart(roadsInMap, Vec2(0.0f, 0.0f), s);
    // The upper end is excluded, so r is 0 or 1 and exactly one of the two AI racers gets true
    // from SetLevelMap.
    const int r = Random::Range(0, 2);
    e0.SetValueStart(roadsInMap, Vec2(-0.95f, 0.0f), s);
    e0.SetLevelMap(r == 0);
    e1.SetValueStart(roadsInMap, Vec2(0.95f, 0.0f), s);
    e1.SetLevelMap(r == 1);
    e1.gameObject()->SetActive(true);
  } else {
    // With two racers the middle stays empty: the player moves from 0 to 0.95, opposite the AI
    // racer at -0.95.
    player->SetValueStart(roadsInMap, Vec2(0.95f, 0.0f), s);
    e0.SetValueStart(roadsInMap, Vec2(-0.95f, 0.0f), s);
    // curLevel counts from 0, so this holds for the first eleven levels.
    e0.SetLevelMap(curLevel <= 10);
    e1.gameObject()->SetActive(false);
  }
  player->gameObject()->SetActive(true);
  e0.gameObject()->SetActive(true);
  // Reads the state the racers ended up in, so it has to follow the SetActive calls above. In a
  // race of two this hides bar 1 together with e1.
  if (auto* b = Bar(0)) b->gameObject()->SetActive(e0.gameObject()->activeInHierarchy());
  if (auto* b = Bar(1)) b->gameObject()->SetActive(e1.gameObject()->activeInHierarchy());

  // Everybody starts out in last place: index 2 with three racers, 1 with two.
  player->indexBroadWin = numberCharacter - 1;
  player->nameCharacter = DataCache::NamePlayer();
  Log::Info("character name :  {}", player->nameCharacter);
  if (gamemanager && gamemanager->curZone != 0) {
    // Outside zone 0 there are always two racers, so only e0 needs a name, and its last place is
    // index 1.
    e0.nameCharacter = gamemanager->nameEWin;
    e0.indexBroadWin = 1;
  } else {
    const std::vector<std::string> names = RandomName(numberCharacter - 1);
    for (size_t i = 0; i < names.size() && i < enemies.size(); ++i) {
      enemies[i]->nameCharacter = names[i];
      enemies[i]->indexBroadWin = numberCharacter - 1;
    }
  }
}

// Draws without repeats by taking each pick out of the shared library, then appends the picks
// again, so the library keeps its names but not their order. Asking for two names when it holds
// one returns one, which is why the caller also limits its loop by the size of the result.
std::vector<std::string> MapManger::RandomName(int num) {
  std::vector<std::string> drawn;
  if (num <= 0) return drawn;
  auto& lib = GameDefine::namesLib;
  for (int i = 0; i < num && !lib.empty(); ++i) {
    const int index = Random::Range(0, int(lib.size()));
    drawn.push_back(lib[size_t(index)]);
    lib.erase(lib.begin() + index);
  }
  lib.insert(lib.end(), drawn.begin(), drawn.end());
  return drawn;
}

void MapManger::StartPlay() {
  // Leaves out AI racers that were switched off for a bonus level or a race of two.
  for (auto& e : enemies)
    if (e && e->gameObject()->activeInHierarchy()) e->StartPlay();
}

void MapManger::SetUpBoardCharacter() {
  if (!player || enemies.size() < 2) return;
  // Cleared first, so a place that no racer claims stays null instead of showing an earlier
  // result.
  characterBoad = {};
  const int last = numberCharacter - 1;
  auto place = [&](CharacterController* c) {
    if (c->indexBroadWin >= 0 && c->indexBroadWin < int(characterBoad.size()))
      characterBoad[size_t(c->indexBroadWin)] = c;
  };
  place(player.get());
  EnemyController* e0 = enemies[0].get();
  EnemyController* e1 = enemies[1].get();
  if (numberCharacter == 2) {
    if (e0) place(e0);
  } else if (e0 && e1) {
    // Two AI racers that both still hold the last index would land in the same slot, so their
    // progress decides. With percentRoad 0.8 for e0 and 0.6 for e1, e0 takes slot 1 and e1 slot 2;
    // a tie goes to e0.
    if (e0->indexBroadWin == e1->indexBroadWin && e0->indexBroadWin == last) {
      const bool firstAhead = !(e0->percentRoad < e1->percentRoad);
      characterBoad[1] = firstAhead ? static_cast<CharacterController*>(e0) : e1;
      characterBoad[2] = firstAhead ? static_cast<CharacterController*>(e1) : e0;
    } else {
      place(e0);
      place(e1);
    }
  }
  for (int i = 0; i <= last; ++i) {
    CharacterController* c = characterBoad[size_t(i)].get();
    Log::Info("character board     {}    {}", i, c ? c->gameObject()->name() : std::string());
    if (gamemanager && c) gamemanager->characterBoard.emplace_back(c);
  }
  if (gamemanager) {
    gamemanager->indexWin = player->indexBroadWin;
    gamemanager->GetDataEnemyWin(characterBoad[0].get());
  }
}

void MapManger::SetWinPar() {
  if (tranTarget && tranTarget->childCount() > 0) tranTarget->GetChild(0)->gameObject()->SetActive(true);
}

// Entries whose object is gone are skipped, and an obstacle listed twice just gets the same
// materials twice. The list itself is not emptied here.
void MapManger::ResetFadeObstacle() {
  for (auto& f : fadeObstacles)
    if (f) f->SetRootMaterial();
}
