#include "world/MapManger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/DataCache.h"
#include "game/GameManager.h"
#include "racers/CharacterController.h"

void MapManger::Awake() {
  if (!Instance) Instance = this;
  const int index = DataCache::CurrentLevel();
  AssetDataCache* list = AssetDataCache::Instance();
  levelData = list ? list->GetLevelData(index) : nullptr;
  if (!levelData) {
    engine::Log::Error("MapManger: level {} is not in the level list", index);
    return;
  }
  const int curZone = GameManager::Instance ? GameManager::Instance->curZone : 0;
  numberCharacter = levelData->numCharacter == 3 && curZone == 0 ? 3 : 2;
  engine::Log::Info("Build level {} ({}), {} racers", index + 1, levelData->assetName, numberCharacter);
}

void MapManger::Start() {
  if (GameManager::Instance && GameManager::Instance->isReplay) {
    GameManager::Instance->isReplay = false;
    GameManager::Instance->StartGamePlay();
  }
}

void MapManger::OnDestroy() {
  if (Instance.get() == this) Instance.Reset();
}

void MapManger::StartPlay() {
  for (auto& e : enemies)
    if (e && e->gameObject()->activeInHierarchy()) e->StartPlay();
}
