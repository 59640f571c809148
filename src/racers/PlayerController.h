// The player's racer: what only the player has on top of the racer base:
// the run control's target, sounds, the camera rig, bonus coins, and the
// end of the race for the whole game (win or loss, coins, result screens,
// analytics). Instance is the player's racer of the loaded game scene.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "racers/CharacterController.h"

class CameraController;
class MapManger;
class RaceScreens;

class PlayerController : public CharacterController {
 public:
  static inline engine::Ref<PlayerController> Instance;

  engine::Ref<CameraController> cameraFollow;
  /// Animation state of the victory dance; empty: the first dance.
  std::string stateWin;
  /// The screens the race's end reaches (the screen manager).
  engine::Ref<RaceScreens> uimanager;
  engine::Ref<MapManger> mapManger;
  /// The main source, on the racer's root (running, hit, win and loss).
  engine::Ref<engine::AudioSource> audioSource;
  /// One-shot effects (coins).
  engine::Ref<engine::AudioSource> audioEfx;
  engine::AudioClipPtr runClip, hitClip, winClip, lossClip, coinClip;
  /// Template of the coin pick-up effect.
  engine::Ref<engine::GameObject> parCoins;

  void SetAnimWin() override;
  void Awake() override;
  void Start() override;
  void Move() override;
  void Stop() override;
  void ColliCheck(engine::Collider* other) override;
  void DoNewReviveInfor() override;
  void SetDiedState(engine::GameObject* trap) override;
  void ReviveComplete() override;
  void Win() override;
  void Loss() override;
  void UpdateAllSkin() override;
  void OnDestroy() override;

  /// Lose if no qualifying place is left (an AI racer has just qualified).
  void CheckLoss();
  void UpdateAudioVolum();
  /// Dresses the racer from the items selected in the shop.
  void UpdateCurrentSkin();
  /// The end of a bonus run: the collected coins are paid and the bonus result shows.
  void SetBonusLevelEnd();

  void PlaySound(const engine::AudioClipPtr& clip, bool isLoop);
  void PlayAudioEfx(const engine::AudioClipPtr& clip);

  void VisitRefs(engine::RefVisitor& v) override;

 private:
  bool IsBonusLevel() const;
};
