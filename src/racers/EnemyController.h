// An AI racer: it looks a short way ahead for traps and waits for a while
// when it sees one, with randomised patience (so it sometimes runs into a
// trap and sometimes waits too long); an easy racer is slower and reacts on
// a third of its steps only. On a moving platform it waits while there is no
// ground just ahead; after a knock-down it restarts by itself. Each draws a
// random look; in a second round the opponent wears the first round's winner's.
#pragma once

#include "engine/physics/Physics.h"
#include "racers/CharacterController.h"

struct ShopData;
struct SkinInfo;
struct Hat;

class EnemyController : public CharacterController {
 public:
  engine::RaycastHit hit;
  bool isHitDeteck = false;
  bool isOnGround = false;
  /// Look-ahead distance, world units.
  float distanceDeteck = 1.5f;
  /// Fixed steps since it last stopped for a trap (or gave up waiting).
  int checkStop = 0;
  /// Fixed steps since it last ran again on a clear way.
  int checkMove = 0;
  /// The catalogue the looks are drawn from (skins and hats of the AI's own);
  /// the asset kEnemyCatalogue when not set.
  const ShopData* skinEnemy = nullptr;
  /// Steps of running before it may stop for a trap.
  float timeStop = 0.0f;
  /// Steps of standing on a clear way before it runs again.
  float timeMove = 0.0f;
  bool ezLevel = false;

  /// Steps after which a racer waiting at a trap runs anyway.
  static constexpr int kGiveUpSteps = 150;
  /// The data asset of the AI's looks.
  static constexpr const char* kEnemyCatalogue = "EnemySkinData";

  /// Easy mode runs at 6.5, the normal AI at 7.2.
  void SetLevelMap(bool ezLevel);
  /// The race started: run.
  void StartPlay() { Move(); }

  void Start() override;
  void FixedUpdate() override;
  void Revive() override;
  void Win() override;
  void UpdateAllSkin() override;

  /// The look-ahead and the decisions it leads to (one fixed step's worth).
  void CheckTrap();
  /// The ground test while riding a moving object.
  void CheckGround();
  /// The skin is the player's look: its item is in use, or it is the same
  /// model and material as the skin the player has selected.
  static bool IsPlayersSkin(const SkinInfo& skin);

 private:
  void WearHat(const Hat* hat);
};
