/*
 * Adds the player's sounds, camera, outfit and race end to the steps of CharacterController. A run
 * ends through Win, through Loss (reached from CheckLoss), or through a knock-down on a bonus
 * level; these paths set the game manager's stateGame at once and leave the result screen to a
 * delayed call. The running loop shares audioSource with the hit, win and loss sounds, so the one
 * started last replaces the one before, while coin sounds go through audioEfx.
 */
#include "racers/PlayerController.h"

#include <string>

#include "common/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "game/DataCache.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "game/RaceScreens.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"
#include "services/TrackingEvent.h"
#include "shop/ShopData.h"
#include "world/CameraController.h"
#include "world/CameraInfo.h"
#include "world/MapManger.h"

using namespace engine;
using GameCommon::PoolManager;

namespace {
constexpr float kWinResultSeconds = 3.0f;
constexpr float kLossResultSeconds = 1.0f;
constexpr float kBonusKnockDownSeconds = 2.0f;
constexpr float kCameraChangeSeconds = 0.5f;
constexpr float kCoinEffectSeconds = 1.0f;
constexpr int kCoinValue = 10;
}  // namespace

// ---- Set-up and dance ------------------------------------------------------------------

void PlayerController::Awake() {
  CharacterController::Awake();
  Instance = this;
  uimanager = RaceScreens::Find();
  if (!audioSource) audioSource = gameObject()->GetComponent<AudioSource>();
}

void PlayerController::Start() {
  CharacterController::Start();
  mapManger = MapManger::Instance;
}

void PlayerController::OnDestroy() {
  // Another racer may have put itself in Instance in its own Awake before this one is destroyed;
  // clearing without the check would drop that newer one.
  if (Instance.get() == this) Instance.Reset();
}

void PlayerController::SetAnimWin() {
  // The default is stored, not just played, so stateWin names a state from here on.
  if (stateWin.empty()) stateWin = "Dance0";
  if (animController) animController->Play(stateWin);
}

void PlayerController::UpdateAllSkin() {
  CharacterController::UpdateAllSkin();
  UpdateCurrentSkin();
}

void PlayerController::UpdateCurrentSkin() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // The first item of type Skin goes on in a pass of its own, so the skin precedes the hat
  // whatever the order of curSkin.
  for (const ShopItem* item : gm->curSkin)
    if (item && item->typeSkin == TypeSkin::Skin) {
      if (auto* s = dynamic_cast<const SkinInfo*>(item)) UpdateSkin(*s);
      break;
    }
  // Looked up after UpdateSkin, so it sees the skin object as that call left it.
  SkinModel* model = skin ? skin->gameObject()->GetComponent<SkinModel>() : nullptr;
  for (const ShopItem* item : gm->curSkin) {
    if (!item) continue;
    if (item->typeSkin == TypeSkin::Hat) {
      if (auto* h = dynamic_cast<const Hat*>(item); h && model) model->SetHat(RacerLook::HatTemplate(*h));
    } else if (item->typeSkin == TypeSkin::Dance) {
      if (auto* d = dynamic_cast<const DanceInfor*>(item)) stateWin = d->danceName;
    }
  }
}

// ---- Sound ------------------------------------------------------------------------------

void PlayerController::PlaySound(const AudioClipPtr& clip, bool isLoop) {
  const float volume = DataCache::VolumExfect();
  // At zero volume nothing is touched: the source keeps its clip and loop flag, and Move simply
  // tries again on its next call.
  if (volume == 0.0f || !audioSource) return;
  audioSource->loop(isLoop);
  audioSource->volume(volume);
  audioSource->clip(clip);
  audioSource->Play();
}

void PlayerController::PlayAudioEfx(const AudioClipPtr& clip) {
  const float volume = DataCache::VolumExfect();
  if (volume == 0.0f) return;
  if (audioEfx && clip) audioEfx->PlayOneShot(clip);
  if (audioSource) audioSource->volume(volume);
}

void PlayerController::UpdateAudioVolum() {
  if (audioSource) audioSource->volume(DataCache::VolumExfect());
}

void PlayerController::Move() {
  CharacterController::Move();
  // Held for seconds, the running sound stays one unbroken loop.
  if (audioSource && audioSource->isPlaying() && audioSource->clip() == runClip) return;
  // Reached when the source is silent or holds another clip; a hit sound still playing is cut off
  // by the loop here.
  PlaySound(runClip, true);
}

void PlayerController::Stop() {
  CharacterController::Stop();
  if (audioSource) audioSource->Stop();
}

// ---- End of the race -------------------------------------------------------------------------

bool PlayerController::IsBonusLevel() const {
  // Falls back to the global instance because mapManger is filled only in Start and may be unset
  // or gone.
  const MapManger* m = mapManger ? mapManger.get() : MapManger::Instance.get();
  return m && m->curData && m->curData->isLevelBonus;
}

void PlayerController::CheckLoss() {
  if (!gameManager) return;
  // Called when an AI racer finishes. A player who has already won keeps the win, even if later
  // finishers use up the remaining places.
  if (!gameManager->canWin() && gameManager->stateGame != StateGame::Win) Loss();
}

void PlayerController::Win() {
  CharacterController::Win();
  PlaySound(winClip, false);
  if (gameManager) gameManager->stateGame = StateGame::Win;
  if (cameraFollow) cameraFollow->ChangeCamera(StateCamera::Win);
  MapManger* map = MapManger::Instance.get();
  if (map) {
    map->SetWinPar();
    map->ResetFadeObstacle();
  }
  if (uimanager) uimanager->HideInGame();
  Log::Info("PlayerController : Win");
  Ref<PlayerController> self(this);
  if (IsBonusLevel()) {
    // Tied to this racer both by target and by Ref, since the callback pays coins through it.
    Tweens::DelayedCall(kWinResultSeconds, [self] {
      if (self) self->SetBonusLevelEnd();
    }).SetTarget(this);
  } else {
    if (map) map->SetUpBoardCharacter();
    // Credited now, ahead of the result screen, so the payment does not depend on the delayed
    // call. A bonus level pays in SetBonusLevelEnd instead.
    DataCache::AddCoins(GameDefine::coinsWin);
    Ref<RaceScreens> ui = uimanager;
    // Holds only the screens and has no target, so the result still shows if the racer is
    // destroyed in the meantime.
    Tweens::DelayedCall(kWinResultSeconds, [ui] {
      if (ui) ui->ShowWin();
    });
  }
  TrackingEvent::LogEventCompleteLevel(std::to_string(DataCache::CurrentLevel()));
}

void PlayerController::Loss() {
  CharacterController::Loss();
  PlaySound(lossClip, false);
  if (gameManager) gameManager->stateGame = StateGame::Loss;
  Log::Info("PlayerController : Loss");
  if (MapManger* map = MapManger::Instance.get()) map->SetUpBoardCharacter();
  if (uimanager) uimanager->HideInGame();
  Ref<RaceScreens> ui = uimanager;
  // Needs only the screens, as in Win, but comes after one second, not three.
  Tweens::DelayedCall(kLossResultSeconds, [ui] {
    if (ui) ui->ShowLoss();
  });
  TrackingEvent::LogEventLossLevel(std::to_string(DataCache::CurrentLevel()));
}

void PlayerController::SetBonusLevelEnd() {
  // Paid before the uimanager check, so the coins are credited even when there is no screen to
  // show them.
  DataCache::AddCoins(MapManger::Instance ? MapManger::Instance->CoinsBonus : 0);
  if (!uimanager) return;
  uimanager->HideInGame();
  uimanager->ShowLevelBonusResult();
}

// ---- Triggers --------------------------------------------------------------------------------

void PlayerController::ColliCheck(Collider* other) {
  CharacterController::ColliCheck(other);
  if (!other) return;
  GameObject* go = other->gameObject();
  if (go->layer() == int(LayerInGame::CameraState)) {
    if (auto* info = go->GetComponent<CameraInfo>(); info && cameraFollow)
      cameraFollow->ChangeCamera(*info, kCameraChangeSeconds);
  } else if (go->layer() == int(LayerInGame::Coins)) {
    PlayAudioEfx(coinClip);
    // Coins only add up here, three of them making 30, and the addition saturates so a huge total
    // cannot wrap. The sum reaches the player's balance through SetBonusLevelEnd; an ordinary win
    // pays the fixed coinsWin.
    if (MapManger* map = MapManger::Instance.get())
      map->CoinsBonus = DataCache::SaturatingAdd(map->CoinsBonus, kCoinValue);
    if (parCoins) {
      if (GameObject* fx = PoolManager::Spawn(parCoins.get(), nullptr, go->transform()->position())) {
        if (auto* ps = fx->GetComponent<ParticleSystem>()) ps->Play();
        // The game scene may be reloaded before the second is up: then the
        // call dies with its target and nothing is left to recycle. (A raw
        // pointer keeps the call within the action's own storage; a Ref
        // capture would allocate per coin.)
        Tweens::DelayedCall(kCoinEffectSeconds, [fx] { PoolManager::Recycle(fx); }).SetTarget(fx);
      }
    }
    // Last, because the effect above is placed at the coin's position, which must be read before
    // the coin goes back to the pool.
    PoolManager::Recycle(go);
  }
}

// ---- Knock-down and revive ---------------------------------------------------------------------

void PlayerController::SetDiedState(GameObject* trap) {
  CharacterController::SetDiedState(trap);
  PlaySound(hitClip, false);
  if (cameraFollow) {
    cameraFollow->FollowPlayer(false);
    cameraFollow->Shake();
  }
  // On an ordinary level the knock-down ends here and the race goes on, with ReviveComplete giving
  // the camera back. On a bonus level it ends the run: the state becomes Loss at once, and two
  // seconds later the coins collected so far are paid and the bonus result shows.
  if (!IsBonusLevel()) return;
  if (gameManager) gameManager->stateGame = StateGame::Loss;
  Ref<PlayerController> self(this);
  Tweens::DelayedCall(
      kBonusKnockDownSeconds,
      [self] {
        if (self) self->SetBonusLevelEnd();
      },
      false)
      .SetTarget(this);
}

void PlayerController::DoNewReviveInfor() {
  if (MapManger* map = MapManger::Instance.get()) {
    // The reset runs while fadeObstacles still holds its entries; the list is emptied only
    // afterwards.
    map->ResetFadeObstacle();
    map->fadeObstacles.clear();
  }
}

void PlayerController::ReviveComplete() {
  if (MapManger::Instance) MapManger::Instance->ResetFadeObstacle();
  // Undoes the FollowPlayer(false) of SetDiedState; without it the camera would stay detached
  // after the revive.
  if (cameraFollow) cameraFollow->FollowPlayer(true);
}

void PlayerController::VisitRefs(RefVisitor& v) {
  // The base visits its own references first; a new Ref member of this class needs its own line
  // below to be visited too.
  CharacterController::VisitRefs(v);
  v(cameraFollow);
  v(uimanager);
  v(mapManger);
  v(audioSource);
  v(audioEfx);
  v(parCoins);
}
