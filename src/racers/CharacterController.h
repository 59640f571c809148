// The racer base shared by the player's racer and the AI racers: following
// the chain of roads, running and standing, leaving the road and rejoining
// it, lane and rotation offsets, the fraction of the course covered, the
// animation poses, the trigger dispatch, knock-down into a ragdoll and the
// revive at the last checkpoint.
//
// Object structure it relies on: the root carries this component, the
// SplineFollower and the root Rigidbody; the root's first child holds the
// model; the model (`skin`, that child's first child) carries a SkinModel
// whose `col` relay meets the course's triggers; the model's first child
// carries the Animator, and the ragdoll's bodies sit below it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace engine {
class Animator;
class Collider;
class Ragdoll;
class Rigidbody;
class SplineFollower;
}  // namespace engine

class CharacterProgress;
struct SkinInfo;
class GameManager;
class Road;
class RevivePosition;

/// What the racer's body is doing.
enum class StateAlive : int32_t { None = 0, Stop = 1, Move = 2, Die = 3 };
/// Where the racer is in the race.
enum class StatePlay : int32_t { None = 0, GoTarget = 1, Win = 2, Loss = 3 };
/// How move and stop requests are honoured (OnlyMove: the follower keeps its speed).
enum class StateControl : int32_t { None = 0, OnlyMove = 1, OnlyStop = 2 };

/// The movement state a road asks for; state triggers name it by their tag.
enum class StateAnim : int32_t {
  Normal = 0,
  CrouchStop = 1,
  CrouchRun = 2,
  CrouchAll = 3,
  SwingAll = 4,
  SlideAll = 5,
  Swim = 6,
  ClimbAll = 7,
  ClingAll = 8,
  CrawlAll = 9,
  StairAll = 10,
  SitAll = 11,
  Win = 12,
};

/// The animator's yes/no parameters; the parameter is named exactly as the value.
enum class KeysAnim : int32_t {
  Run = 0,
  Idle = 1,
  CrouchStop = 2,
  Swing = 3,
  SwingStop = 4,
  SwingEnd = 5,
  Slide = 6,
  Climb = 7,
  ClimbStop = 8,
  Cling = 9,
  ClingStop = 10,
  Crawl = 11,
  CrawlStop = 12,
  Stair = 13,
  Sit = 14,
  StairStop = 15,
};

const char* KeysAnimName(KeysAnim k);
const char* StateAnimName(StateAnim s);
/// The movement state whose name is `name` exactly; none for any other text.
std::optional<StateAnim> ParseStateAnim(std::string_view name);

/// Put by the level designer on offset triggers and state triggers.
class ChangeOffset : public engine::Component {
 public:
  bool isChangeRotation = false;
  bool isSetRootRotation = false;  // wins over isChangeRotation
  bool isRotateX = true;
  bool isRotateY = true;
  engine::Vec2 offsetRotation{0.0f};  // degrees
  bool isChangePosition = false;
  bool isSetRootPosition = false;  // wins over isChangePosition
  bool isPosX = true;
  bool isPosY = true;
  engine::Vec2 offsetPositon{0.0f};  // world units: x sideways, y up
};

class CharacterController : public engine::Component {
 public:
  KeysAnim curKeyAnim = KeysAnim::Run;
  engine::Ref<engine::Animator> animController;
  std::vector<engine::Ref<engine::Rigidbody>> allRigbody;
  engine::Ref<engine::SplineFollower> splineFollower;
  std::vector<engine::Vec3> posBody;
  engine::Ref<engine::Rigidbody> rigBody;
  StateAlive curStateAlive = StateAlive::None;
  StateAnim curStateAnim = StateAnim::Normal;
  StateControl curStateControl = StateControl::None;
  StatePlay curStatePlay = StatePlay::None;
  std::vector<engine::Ref<Road>> roads;
  int currentRoad = 0;
  bool unFollowRoad = false;
  engine::Vec3 vtFolloww{0.0f, 0.0f, 1.0f};
  engine::Ref<RevivePosition> revivePosition;
  engine::Vec2 rootRotiton{0.0f};
  engine::Vec2 rootOffset{0.0f};
  /// Running speed along the road, world units per second.
  float speed = 8.0f;
  /// Free-motion step off the road, world units per fixed step (not per second).
  float speedUnforlow = 0.18f;
  float curSpeed = 8.0f;
  float curSpeedUnFollow = 0.18f;
  std::vector<float> lengthRoads;
  float totalLengthRoad = 0.0f;
  float curLengthRoad = 0.0f;
  engine::Ref<CharacterProgress> progress;
  float percentRoad = 0.0f;
  engine::Ref<GameManager> gameManager;
  /// Game time at which the racer reached the target; negative before.
  double reachedTargetAt = -1.0;
  std::string nameCharacter;
  int indexBroadWin = 0;
  engine::Ref<engine::Transform> skin;
  int curSkinId = 0;
  int curHatId = 0;
  /// The ragdoll on the animator's object (bound at set-up); it switches the
  /// bodies of allRigbody between animated and limp as one.
  engine::Ref<engine::Ragdoll> ragdoll;
  /// Where a racer with no checkpoint passed comes back: percent on the first road.
  float startPercent = 0.0f;

  // Virtual operations, in slot order.
  virtual void SetAnimWin();
  void Awake() override;
  void Start() override;
  virtual void Move();
  void FixedUpdate() override;
  virtual void Stop();
  virtual void ColliCheck(engine::Collider* other);
  virtual void DoNewReviveInfor() {}
  virtual void SetDiedState(engine::GameObject* trap);
  virtual void Revive();
  virtual void ReviveComplete() {}
  /// At the target: notes when, then wins while a place is left, else loses.
  virtual void CheckWin();
  virtual void Win();
  virtual void Loss();
  virtual void UpdateAllSkin();

  /// Replaces the model: the model holder's children go back to the pool and
  /// a pooled copy of `skin.model` wearing `skin.material` takes their place
  /// (`skin` then points at it; the set-up routine binds the racer to it).
  void UpdateSkin(const SkinInfo& skin);

  /// Puts the racer on the first road of `roadInMap` at `startPos` (0..1 of
  /// its path) with `offset` from the centre line, standing, its bar at 0.
  void SetValueStart(const std::vector<engine::Ref<Road>>& roadInMap, engine::Vec2 offset, float startPos);
  /// Fraction of the whole chain covered, 0..1.
  float GetPercentRoad();
  void SetOffsetPosition(engine::Vec2 offset);
  void SetOffsetRotation(engine::Vec2 offsetRotation);
  /// On to the next road of the chain at its start. Past the last road the
  /// racer logs the trigger and keeps its road.
  void SetNextRoad(const engine::GameObject* trigger = nullptr);
  /// Onto road `indexRoad` at percent `range`; outside the chain the racer
  /// logs and keeps its road.
  void SetRoad(int indexRoad, float range, const engine::GameObject* source = nullptr);
  void SetSpeedFollow();
  /// Offset changes as 0.15 s value tweens on game time.
  void SetOffset(const ChangeOffset& offset);
  void ResetRootOffset(engine::Vec2 offsetPos, engine::Vec3 offsetRot);
  /// true: physics drives height and sideways position; false: the road does.
  void ActivePhysic(bool active);
  void DebugPercent() const;

  // Animation states.
  void SetState(KeysAnim key, bool isActive);
  void ChangStateAnim();
  bool EqualCurStateAnim(StateAnim state) const { return curStateAnim == state; }

  // Collisions, knock-down and revive.
  void SetStateControl(const std::string& stateControl);
  void SetKinematic(bool isSkinematic);
  void SavePositionBody();
  void ResetPhysicBody();
  void ResetPositionBody();
  void AddExplosionForce(engine::Vec3 centerPos);
  void AddForce(engine::Vec3 vtForce);

  /// Whether the set-up (binding to the model) has run since the last UpdateAllSkin.
  bool isSetUp() const { return setUp_; }

  void VisitRefs(engine::RefVisitor& v) override;

 protected:
  /// The set-up the routine runs once `skin` is there.
  void SetUp();

 private:
  engine::Coroutine SetUpRoutine();
  void TweenPosition(engine::Vec2 target, bool x, bool y);
  void TweenRotation(engine::Vec2 target, bool x, bool y);
  bool setUp_ = false;
};
