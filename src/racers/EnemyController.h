// An AI racer: it looks a short way ahead for traps and waits for a while
// when it sees one, with randomised patience (so it sometimes runs into a
// trap and sometimes waits too long); an easy racer is slower and reacts on
// a third of its steps only. On a moving platform it waits while there is no
// ground just ahead; after a knock-down it restarts by itself. Each draws a
// random look; in a second round the opponent wears the first round's winner's.
//
// Like a sensible runner it also remembers where it was knocked down: once it
// has gone down twice at one spot, on its next approach it holds back just
// before it, watches the way and runs a random beat after the danger there
// has gone (or, seeing none, after a random wait that grows with the downs
// there), and it does not run off an edge before the spot (it waits there
// for the raft). So it meets the trap at a new moment of its cycle instead of
// repeating the same fatal timing after every revive.
#pragma once

#include <array>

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

  /// A spot of the course where the racer went down: metres along the chain
  /// of roads, the downs there, and whether its next approach holds back.
  struct DownSpot {
    float at = 0.0f;
    int downs = 0;
    bool wary = false;
  };
  /// The spots it remembers (the oldest gives way to a new one).
  std::array<DownSpot, 8> downSpots{};
  int downSpotsUsed = 0;
  /// Its care before a remembered spot: none; holding back (standing,
  /// watching the way); approaching it after the hold-back; waiting at an
  /// edge on the approach for ground to come.
  enum class Wary { None, Holding, Approach, AtEdge };
  Wary wary = Wary::None;
  /// The spot it takes care before (metres of course) and the downs there.
  float warySpot = 0.0f;
  int waryDowns = 0;
  /// Steps left of the drawn hold-back while it has seen no danger.
  int holdBack = 0;
  /// Whether it has seen a danger on the way to the spot while holding back.
  bool sawDanger = false;
  /// Steps until it runs, counted from the moment the danger it saw went; -1 before.
  int goIn = -1;
  /// Steps it has held back, or waited at the edge, so far.
  int heldSteps = 0;

  /// Steps after which a racer waiting at a trap runs anyway.
  static constexpr int kGiveUpSteps = 150;
  /// Downs within this many metres of course count as the same spot.
  static constexpr float kSameSpot = 5.0f;
  /// Downs at one spot after which the racer holds back before it.
  static constexpr int kWaryAfter = 2;
  /// How far before a spot, in metres of course, it holds back: within
  /// kHoldBackReach once it sees a trap ahead, at kHoldBackNear otherwise.
  static constexpr float kHoldBackReach = 6.0f;
  static constexpr float kHoldBackNear = 2.5f;
  /// The hold-back is drawn from kHoldBackLeast up to (not including)
  /// kHoldBackPerDown steps per down at the spot, at most kHoldBackMost.
  static constexpr int kHoldBackLeast = 10;
  static constexpr int kHoldBackPerDown = 60;
  static constexpr int kHoldBackMost = 250;
  /// How far past the spot it watches, metres.
  static constexpr float kWatchPast = 1.5f;
  /// The longest it holds back, watching, in steps.
  static constexpr int kWatchMost = 600;
  /// The beat after the danger has gone is drawn below kBeatLeast +
  /// kBeatPerDown per down at the spot, in steps.
  static constexpr int kBeatLeast = 3;
  static constexpr int kBeatPerDown = 8;
  /// The data asset of the AI's looks.
  static constexpr const char* kEnemyCatalogue = "EnemySkinData";

  /// Easy mode runs at 6.5, the normal AI at 7.2.
  void SetLevelMap(bool ezLevel);
  /// The race started: run.
  void StartPlay() { Move(); }

  void Start() override;
  void FixedUpdate() override;
  void SetDiedState(engine::GameObject* trap) override;
  void Revive() override;
  void Win() override;
  void UpdateAllSkin() override;

  /// The look-ahead and the decisions it leads to (one fixed step's worth).
  void CheckTrap();
  /// The ground test while riding a moving object.
  void CheckGround();
  /// Metres of the chain of roads covered (the course fraction as a length).
  float CourseMetres() const { return percentRoad * totalLengthRoad; }
  /// Counts a down at `at` metres of course towards its spot.
  void NoteDown(float at);
  /// The wary step of the trap check: starts, counts down or ends a hold-back
  /// before a spot where the racer keeps going down, and keeps it from running
  /// off an edge on the way to it. True when it decided this step (the
  /// patience rules then wait).
  bool HoldBack();
  /// Whether the ground test's rays (0.45 and 0.15 ahead) find ground.
  bool GroundAhead();
  /// The skin is the player's look: its item is in use, or it is the same
  /// model and material as the skin the player has selected.
  static bool IsPlayersSkin(const SkinInfo& skin);

 private:
  void WearHat(const Hat* hat);
};
