#include "racers/EnemyController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/LayerMask.h"
#include "engine/tween/Tweens.h"
#include "game/DataCache.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "racers/PlayerController.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"
#include "shop/ShopData.h"

using namespace engine;

namespace {
float DrawTimeStop() { return float(Random::Range(20, 50)); }
float DrawTimeMove() { return float(Random::Range(15, 50)); }
}  // namespace

void EnemyController::SetLevelMap(bool easy) {
  ezLevel = easy;
  speed = easy ? 6.5f : 7.2f;
}

void EnemyController::Start() {
  CharacterController::Start();
  timeStop = DrawTimeStop();
  timeMove = DrawTimeMove();
}

void EnemyController::FixedUpdate() {
  if (curStatePlay == StatePlay::Win || curStatePlay == StatePlay::Loss) return;
  if (!gameManager || gameManager->stateGame == StateGame::None) return;
  CharacterController::FixedUpdate();
  CheckTrap();
  CheckGround();
}

void EnemyController::CheckTrap() {
  if (!gameManager || gameManager->stateGame != StateGame::Playing || curStateAlive == StateAlive::Die) return;
  Transform* t = transform();
  const int mask = 1 << LayerMask::NameToLayer(LayerName(LayerInGame::Trap));
  isHitDeteck =
      Physics::BoxCast(t->position() + Up(), Vec3(1.0f), t->forward(), hit, t->rotation(), distanceDeteck, mask);
  // The easy racer ignores what it saw on two steps out of three.
  const bool decide = !ezLevel || Random::Range(0, 3) == 0;
  if (decide) {
    if (isHitDeteck && curStateAlive == StateAlive::Stop) {
      if (checkStop > kGiveUpSteps) {
        Move();
        checkStop = 0;
      }
    } else if (isHitDeteck && curStateAlive == StateAlive::Move) {
      if (timeStop < float(checkStop)) {
        Stop();
        checkStop = 0;
        timeStop = DrawTimeStop();
      }
    } else if (!isHitDeteck && curStateAlive == StateAlive::Stop) {
      if (timeMove < float(checkMove)) {
        Move();
        checkMove = 0;
        timeMove = DrawTimeMove();
      }
    }
  }
  checkStop += 1;
  checkMove += 1;
}

void EnemyController::CheckGround() {
  Transform* t = transform();
  if (!t->parent()) return;
  const Vec3 down(0.0f, -1.0f, 0.0f);
  const Vec3 base = t->position() + Up() * 0.2f;
  isOnGround = Physics::Raycast(base + t->forward() * 0.45f, down, hit, 1.0f, GameDefine::kGroundMask) ||
               Physics::Raycast(base + t->forward() * 0.15f, down, hit, 1.0f, GameDefine::kGroundMask);
  if (isOnGround && curStateAlive != StateAlive::Move)
    Move();
  else if (!isOnGround && curStateAlive != StateAlive::Stop)
    Stop();
}

void EnemyController::Revive() {
  CharacterController::Revive();
  // The call dies with its target, so `this` is safe, and it keeps the
  // closure within std::function's small buffer.
  Tweens::DelayedCall(Random::Range(0.5f, 1.5f), [this] { Move(); }).SetTarget(this);
}

void EnemyController::Win() {
  CharacterController::Win();
  Log::Info("EnemyController : Win");
  if (PlayerController::Instance) PlayerController::Instance->CheckLoss();
}

bool EnemyController::IsPlayersSkin(const SkinInfo& s) {
  if (DataCache::GetStateSkin(s.id) == StateSkin::select) return true;
  // The AI's catalogue may dress a look of the player's catalogue under an id
  // of its own: the same model in the same material is the same look.
  if (GameManager* gm = GameManager::Instance.get())
    for (const ShopItem* item : gm->curSkin)
      if (auto* mine = dynamic_cast<const SkinInfo*>(item);
          mine && mine->model == s.model && mine->material == s.material)
        return true;
  return false;
}

void EnemyController::UpdateAllSkin() {
  CharacterController::UpdateAllSkin();
  if (!skinEnemy) skinEnemy = ShopData::Load(kEnemyCatalogue);
  if (!skinEnemy || skinEnemy->skinInfos.empty()) return;
  const auto& skins = skinEnemy->skinInfos;
  const auto& hats = skinEnemy->hatInfors;
  GameManager* gm = gameManager ? gameManager.get() : GameManager::Instance.get();
  if (gm && gm->curZone != 0) {
    if (gm->idSkinEWin >= 0 && gm->idSkinEWin < int(skins.size())) UpdateSkin(skins[size_t(gm->idSkinEWin)]);
    const Hat* hat = gm->idHatEWin >= 0 && gm->idHatEWin < int(hats.size()) ? &hats[size_t(gm->idHatEWin)] : nullptr;
    WearHat(hat);
    return;
  }
  bool free = false;
  for (const SkinInfo& s : skins) free = free || !IsPlayersSkin(s);
  if (!free) {
    Log::Error("{}: every AI skin is the one the player wears; keeping the model's own", gameObject()->name());
    return;
  }
  do {
    curSkinId = Random::Range(0, int(skins.size()));
  } while (IsPlayersSkin(skins[size_t(curSkinId)]));
  UpdateSkin(skins[size_t(curSkinId)]);
  if (Random::Range(0, 3) == 0 && !hats.empty()) {
    curHatId = Random::Range(0, int(hats.size()));
    WearHat(&hats[size_t(curHatId)]);
  } else {
    curHatId = -1;
    WearHat(nullptr);
  }
}

void EnemyController::WearHat(const Hat* hat) {
  if (auto* model = skin ? skin->gameObject()->GetComponent<SkinModel>() : nullptr)
    model->SetHat(hat ? RacerLook::HatTemplate(*hat) : nullptr);
}
