#include "racers/EnemyController.h"

#include <algorithm>
#include <cmath>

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
// Every draw of the AI comes from the game's seeded source, so a seed replays
// a race exactly and another seed gives the racers other patience.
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

// A finished racer, or one without a running game, skips the base step as well as its own checks.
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
  // Holding back before a spot where it keeps going down it takes no other
  // decision; the easy racer ignores what it saw on two steps out of three.
  const bool decide = !HoldBack() && (!ezLevel || Random::Range(0, 3) == 0);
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

bool EnemyController::GroundAhead() {
  Transform* t = transform();
  const Vec3 down(0.0f, -1.0f, 0.0f);
  const Vec3 base = t->position() + Up() * 0.2f;
  return Physics::Raycast(base + t->forward() * 0.45f, down, hit, 1.0f, GameDefine::kGroundMask) ||
         Physics::Raycast(base + t->forward() * 0.15f, down, hit, 1.0f, GameDefine::kGroundMask);
}

bool EnemyController::HoldBack() {
  Transform* t = transform();
  // Aboard a moving piece the ground check has the say.
  if (t->parent()) {
    wary = Wary::None;
    return false;
  }
  switch (wary) {
    case Wary::Holding: {
      // Something else set it running: the hold-back is over.
      if (curStateAlive != StateAlive::Stop) {
        wary = Wary::Approach;
        return false;
      }
      // It watches the way to just past the spot: once a danger it saw there
      // has gone, it runs after a short random beat; if it sees none, it runs
      // when its drawn wait is over.
      const int mask = 1 << LayerMask::NameToLayer(LayerName(LayerInGame::Trap));
      const float reach = std::max(0.0f, warySpot - CourseMetres()) + kWatchPast;
      if (Physics::BoxCast(t->position() + Up(), Vec3(1.0f), t->forward(), hit, t->rotation(), reach, mask)) {
        sawDanger = true;
        goIn = -1;
      } else if (sawDanger && goIn < 0) {
        goIn = Random::Range(0, kBeatLeast + kBeatPerDown * waryDowns);
      }
      ++heldSteps;
      const bool go = goIn == 0 || (!sawDanger && --holdBack <= 0) || heldSteps >= kWatchMost;
      if (goIn > 0) --goIn;
      if (go) {
        wary = Wary::Approach;
        heldSteps = 0;
        Move();
      }
      return true;
    }
    case Wary::Approach:
    case Wary::AtEdge: {
      if (CourseMetres() > warySpot + kWatchPast || curStateAlive == StateAlive::None) {
        wary = Wary::None;
        return false;
      }
      // Up to the spot it does not run off an edge: it waits there for ground
      // (a raft) to come, at most kWatchMost steps.
      const bool ground = GroundAhead() || ++heldSteps >= kWatchMost;
      if (wary == Wary::Approach && !ground) {
        if (curStateAlive != StateAlive::Move) return false;
        wary = Wary::AtEdge;
        Stop();
        return true;
      }
      if (wary == Wary::AtEdge) {
        if (!ground && curStateAlive == StateAlive::Stop) return true;
        wary = Wary::Approach;
        if (curStateAlive == StateAlive::Stop) Move();
        return true;
      }
      return false;
    }
    case Wary::None: break;
  }
  if (curStateAlive != StateAlive::Move || unFollowRoad) return false;
  const float here = CourseMetres();
  for (int i = 0; i < downSpotsUsed; ++i) {
    DownSpot& s = downSpots[size_t(i)];
    const float ahead = s.at - here;
    // It holds back as soon as it sees the trap near the spot, or a little
    // before the spot if it sees nothing.
    if (!s.wary || ahead < 0.0f || ahead > kHoldBackReach || (!isHitDeteck && ahead > kHoldBackNear)) continue;
    s.wary = false;
    wary = Wary::Holding;
    warySpot = s.at;
    waryDowns = s.downs;
    holdBack = Random::Range(kHoldBackLeast, std::min(kHoldBackMost, kHoldBackPerDown * s.downs));
    sawDanger = false;
    goIn = -1;
    heldSteps = 0;
    Stop();
    return true;
  }
  return false;
}

void EnemyController::NoteDown(float at) {
  DownSpot* spot = nullptr;
  for (int i = 0; i < downSpotsUsed && !spot; ++i)
    if (std::abs(downSpots[size_t(i)].at - at) <= kSameSpot) spot = &downSpots[size_t(i)];
  if (!spot) {
    // Full: the spot noted longest ago gives way.
    if (downSpotsUsed == int(downSpots.size())) {
      std::move(downSpots.begin() + 1, downSpots.end(), downSpots.begin());
      --downSpotsUsed;
    }
    spot = &downSpots[size_t(downSpotsUsed++)];
    *spot = DownSpot{};
  }
  // The spot is where it first went down of the downs near it, so the hold-back
  // comes before all of them (a trap whose parts strike a few metres apart).
  spot->at = spot->downs == 0 ? at : std::min(spot->at, at);
  spot->downs += 1;
  spot->wary = spot->downs >= kWaryAfter;
}

void EnemyController::SetDiedState(GameObject* trap) {
  const bool wasDown = curStateAlive == StateAlive::Die;
  CharacterController::SetDiedState(trap);
  if (wasDown || curStateAlive != StateAlive::Die) return;
  wary = Wary::None;
  NoteDown(CourseMetres());
}

void EnemyController::CheckGround() {
  Transform* t = transform();
  if (!t->parent()) return;
  isOnGround = GroundAhead();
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
    // An id outside the catalogue leaves the model as it is, while a bad hat id takes the hat off.
    if (gm->idSkinEWin >= 0 && gm->idSkinEWin < int(skins.size())) UpdateSkin(skins[size_t(gm->idSkinEWin)]);
    const Hat* hat = gm->idHatEWin >= 0 && gm->idHatEWin < int(hats.size()) ? &hats[size_t(gm->idHatEWin)] : nullptr;
    WearHat(hat);
    return;
  }
  // The draw below repeats until it finds a look the player lacks, so it would never end if there
  // were none.
  bool free = false;
  for (const SkinInfo& s : skins) free = free || !IsPlayersSkin(s);
  if (!free) {
    Log::Error("{}: every AI skin is the one the player wears; keeping the model's own", gameObject()->name());
    return;
  }
  do {
    curSkinId = Random::Range(0, int(skins.size()));
  } while (IsPlayersSkin(skins[size_t(curSkinId)]));
  // The model must be replaced before the hat goes on, because WearHat works on the model `skin`
  // points at.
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
