/*
 * Drives one racer along a chain of roads and through the states that course triggers put it in.
 * SetUpRoutine binds the model's parts, SetValueStart places the racer on its first road, and Move
 * and Stop then switch it between running and standing. ColliCheck turns each trigger into a
 * change of animation, speed, offset, parent or road. A trap leads to SetDiedState, which lets the
 * body fall and schedules Revive. Position comes from the spline follower, or from FixedUpdate
 * while unFollowRoad is set, so the two must be switched together.
 */
#include "racers/CharacterController.h"

#include <array>

#include "common/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/Tweens.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "racers/CharacterCollider.h"
#include "racers/CharacterProgress.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"
#include "shop/ShopTypes.h"
#include "world/LevelData.h"
#include "world/MapManger.h"

using namespace engine;

namespace {

// Indexed by the numeric value of KeysAnim and passed to the animator as parameter names, so the
// order here and in the enum must change together.
constexpr std::array<const char*, 16> kKeyNames = {
    "Run",       "Idle",  "CrouchStop", "Swing", "SwingStop", "SwingEnd", "Slide", "Climb",
    "ClimbStop", "Cling", "ClingStop",  "Crawl", "CrawlStop", "Stair",    "Sit",   "StairStop"};
// Read in both directions: StateAnimName goes from value to name, and ParseStateAnim from a
// trigger's tag to its position here. The tag ClimbAll is found at index 7 and becomes
// StateAnim(7), so a moved entry changes what the course's tags mean.
constexpr std::array<const char*, 13> kStateNames = {"Normal",   "CrouchStop", "CrouchRun", "CrouchAll", "SwingAll",
                                                     "SlideAll", "Swim",       "ClimbAll",  "ClingAll",  "CrawlAll",
                                                     "StairAll", "SitAll",     "Win"};

constexpr float kOffsetSeconds = 0.15f;
// The first wait is in game time, the second in real time: the knock-down passes false to
// DelayedCall to get it, while the wait in Revive keeps the default.
constexpr float kReviveGameSeconds = 2.0f;
constexpr float kReviveRealSeconds = 0.5f;
constexpr float kExplosionForce = 200.0f;
constexpr float kExplosionRadius = 100.0f;

std::string NameOf(const GameObject* g) { return g ? g->name() : std::string("(none)"); }

}  // namespace

const char* KeysAnimName(KeysAnim k) {
  // A negative value would become a huge size_t, so this single comparison covers both ends of the
  // range.
  const auto i = size_t(k);
  return i < kKeyNames.size() ? kKeyNames[i] : "";
}

const char* StateAnimName(StateAnim s) {
  const auto i = size_t(s);
  return i < kStateNames.size() ? kStateNames[i] : "";
}

std::optional<StateAnim> ParseStateAnim(std::string_view name) {
  for (size_t i = 0; i < kStateNames.size(); ++i)
    if (name == kStateNames[i]) return StateAnim(int32_t(i));
  return std::nullopt;
}

// ---- Creation and set-up -------------------------------------------------------

void CharacterController::SetAnimWin() {
  if (animController) animController->Play("Dance0");
}

void CharacterController::Awake() {
  if (!gameManager) gameManager = GameManager::Instance;
  UpdateAllSkin();
}

// Takes GameManager::Instance whatever Awake settled on, so a manager assigned by hand lasts only
// until here.
void CharacterController::Start() {
  curStateControl = StateControl::None;
  gameManager = GameManager::Instance;
}

// Expects the model to be the first child of the racer's first child. If it is not there yet, skin
// stays null and the routine waits for it; setUp_ stays false until the binding is done.
void CharacterController::UpdateAllSkin() {
  Transform* holder = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
  skin = holder && holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
  setUp_ = false;
  StartCoroutine(SetUpRoutine());
}

// Replaces the model under the holder and points skin at the new one. The animator, ragdoll and
// limb bodies are bound separately by SetUp, which UpdateAllSkin schedules.
void CharacterController::UpdateSkin(const SkinInfo& info) {
  Transform* holder = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
  if (!holder) return;
  GameObject* tpl = RacerLook::ModelTemplate(info);
  if (!tpl) return;  // logged; the racer keeps the model it has
  // Counts down so that a child leaving the holder does not shift the indexes still to be visited.
  for (int i = holder->childCount() - 1; i >= 0; --i)
    GameCommon::PoolManager::Recycle(holder->GetChild(i)->gameObject());
  GameCommon::PoolManager::CreatePool(tpl, 0);
  GameObject* model = GameCommon::PoolManager::Spawn(tpl, holder->gameObject());
  if (!model) return;
  model->transform()->localPosition(Vec3(0.0f));
  model->transform()->localRotation(Identity());
  model->transform()->localScale(Vec3(1.0f));
  RacerLook::SetLayerBelow(model, gameObject()->layer());
  if (auto* look = model->GetComponent<SkinModel>()) look->SetMaterial(info.material);
  skin = model->transform();
}

Coroutine CharacterController::SetUpRoutine() {
  // The level builder places the racer while the scene is built; binding
  // waits a frame so the lane it was given is the one recorded.
  do {
    // Goes round again each frame while there is no model; UpdateSkin can end the wait by setting
    // skin.
    co_await NextFrame();
  } while (!skin);
  SetUp();
}

void CharacterController::SetUp() {
  // Gives the model's trigger relay its way back to this racer; a new model needs this link again.
  if (auto* model = skin->gameObject()->GetComponent<SkinModel>(); model && model->col) model->col->character = this;
  splineFollower = gameObject()->GetComponent<SplineFollower>();
  GameObject* animObject = skin->childCount() > 0 ? skin->GetChild(0)->gameObject() : nullptr;
  animController = animObject ? animObject->GetComponent<Animator>() : nullptr;
  ragdoll = animObject ? animObject->GetComponent<Ragdoll>() : nullptr;
  allRigbody.clear();
  if (animObject) {
    std::vector<Rigidbody*> bodies;
    animObject->GetComponentsInChildren<Rigidbody>(bodies, true);
    for (Rigidbody* b : bodies) allRigbody.emplace_back(b);
  }
  rigBody = gameObject()->GetComponent<Rigidbody>();
  revivePosition = nullptr;
  if (splineFollower) {
    splineFollower->followSpeed(0.0f);
    // Whatever lane the follower holds at this moment becomes the home lane, which SetOffset and
    // Revive later return to. Binding before the racer is placed would record the wrong one.
    rootOffset = splineFollower->motionOffset();
  }
  curStateAlive = StateAlive::None;
  curStateAnim = StateAnim::Normal;
  SetKinematic(true);
  // Must follow the filling of allRigbody, because each saved position belongs to the body at the
  // same index.
  SavePositionBody();
  curSpeed = speed;
  curSpeedUnFollow = speedUnforlow;
  setUp_ = true;
}

// ---- Placement, run and stand ------------------------------------------------------

void CharacterController::SetValueStart(const std::vector<Ref<Road>>& roadInMap, Vec2 offset, float startPos) {
  currentRoad = 0;
  totalLengthRoad = 0.0f;
  curLengthRoad = 0.0f;
  lengthRoads.clear();
  roads.clear();
  for (const Ref<Road>& r : roadInMap) {
    // A missing road still takes a slot, with length 0, so roads and lengthRoads share their
    // indexes. Lengths of 30, 0 and 50 give a total of 80.
    roads.push_back(r);
    const float length = r && r->splinePath ? float(r->splinePath->CalculateLength(0.0, 1.0)) : 0.0f;
    lengthRoads.push_back(length);
    totalLengthRoad += length;
  }
  startPercent = startPos;
  // Looked up here as well as in SetUp, because the racer can be placed before SetUp has run.
  splineFollower = gameObject()->GetComponent<SplineFollower>();
  if (splineFollower) {
    splineFollower->spline(!roads.empty() && roads[0] ? roads[0]->splinePath.get() : nullptr);
    SetOffsetPosition(offset);
    splineFollower->followSpeed(0.0f);
    splineFollower->SetPercent(startPos);
  }
  if (progress) {
    progress->gameObject()->SetActive(true);
    progress->UpdateProgress(0.0f);
  }
}

void CharacterController::Move() {
  curStateAlive = StateAlive::Move;
  ChangStateAnim();
  // Under OnlyMove, set by slides and seats, the follower keeps the speed it has and only the
  // animation state changes.
  if (curStateControl == StateControl::OnlyMove || !splineFollower) return;
  if (unFollowRoad)
    splineFollower->follow(false);
  else if (splineFollower->followSpeed() != curSpeed)
    splineFollower->followSpeed(curSpeed);
}

// Stands the racer still, except under OnlyMove, where the follower runs on: a racer on a slide
// cannot brake.
void CharacterController::Stop() {
  curStateAlive = StateAlive::Stop;
  ChangStateAnim();
  if (curStateControl != StateControl::OnlyMove && splineFollower) splineFollower->followSpeed(0.0f);
}

void CharacterController::FixedUpdate() {
  if (!gameManager || gameManager->stateGame == StateGame::None) return;
  if (curStatePlay == StatePlay::Win || curStatePlay == StatePlay::Loss) return;
  if (unFollowRoad) {
    // The step is per fixed update and not scaled by time: at a climb's 0.06, fifty updates move
    // the racer 3 units along vtFolloww.
    if (curStateAlive == StateAlive::Move)
      transform()->position(transform()->position() + vtFolloww * curSpeedUnFollow);
    return;
  }
  if (curStateAlive == StateAlive::Move) {
    // Called even without a progress display, since it also refreshes percentRoad and
    // curLengthRoad.
    const float p = GetPercentRoad();
    if (progress) progress->UpdateProgress(p);
  }
}

// ---- Motion modes, fraction, roads, speeds -------------------------------------------

void CharacterController::ActivePhysic(bool active) {
  // Switches who owns the height. When active, Y is released to physics and the follower stops
  // writing X and Y; otherwise Y is frozen and the follower writes both again. Body rotation is
  // frozen either way.
  if (rigBody) {
    rigBody->constraints(active ? RigidbodyConstraints::FreezeRotation
                                : RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    // Back on the road the follower places the body; a fall's speed must not carry on.
    if (!active && !rigBody->isKinematic()) rigBody->velocity(Vec3(0.0f));
  }
  if (splineFollower) {
    splineFollower->applyPositionX(!active);
    splineFollower->applyPositionY(!active);
  }
}

// Adds the full length of the roads behind to the covered part of the current one. With roads of
// 30 and 50, halfway along the second gives (30 + 25) / 80, about 0.69. An index past the chain
// counts all roads in full and gives 1; a chain of no length gives 0.
float CharacterController::GetPercentRoad() {
  curLengthRoad = 0.0f;
  for (int i = 0; i < currentRoad && i < int(lengthRoads.size()); ++i) curLengthRoad += lengthRoads[size_t(i)];
  if (currentRoad >= 0 && currentRoad < int(roads.size()) && splineFollower)
    curLengthRoad += lengthRoads[size_t(currentRoad)] * float(splineFollower->percent());
  percentRoad = totalLengthRoad > 0.0f ? curLengthRoad / totalLengthRoad : 0.0f;
  return percentRoad;
}

// Steps to the start of the next road. At the end of the chain it changes nothing, so the racer
// stays on a valid spline.
void CharacterController::SetNextRoad(const GameObject* trigger) {
  const int next = currentRoad + 1;
  if (next >= int(roads.size()) || !roads[size_t(next)]) {
    Log::Warning("{}: road trigger {} leads past the last road ({} roads); staying on road {}", NameOf(gameObject()),
                 NameOf(trigger), roads.size(), currentRoad);
    return;
  }
  currentRoad = next;
  if (splineFollower) {
    splineFollower->spline(roads[size_t(next)]->splinePath.get());
    splineFollower->SetPercent(0.0);
  }
}

// Jumps to a given road, backwards too, at the fraction range. source serves only to name the
// checkpoint in the warning.
void CharacterController::SetRoad(int indexRoad, float range, const GameObject* source) {
  if (indexRoad < 0 || indexRoad >= int(roads.size()) || !roads[size_t(indexRoad)]) {
    Log::Warning("{}: checkpoint {} names road {} outside the chain of {} roads; staying on road {}",
                 NameOf(gameObject()), NameOf(source), indexRoad, roads.size(), currentRoad);
    return;
  }
  currentRoad = indexRoad;
  if (splineFollower) {
    splineFollower->spline(roads[size_t(indexRoad)]->splinePath.get());
    splineFollower->SetPercent(range);
  }
}

void CharacterController::SetSpeedFollow() {
  switch (curStateAnim) {
    case StateAnim::ClimbAll:
    case StateAnim::ClingAll:
    // Only the off-road speed changes here, so it shows only while unFollowRoad is set.
    case StateAnim::StairAll: curSpeedUnFollow = 0.06f; break;
    // Stored only; the follower takes it up at the next Move, which compares its speed with
    // curSpeed.
    case StateAnim::CrawlAll: curSpeed = 6.0f; break;
    case StateAnim::SitAll:
      curSpeed = GameDefine::kSitSpeed;
      // Pushed to the follower at once, because sitting also sets OnlyMove and Move then returns
      // before it applies curSpeed.
      if (splineFollower && splineFollower->followSpeed() != GameDefine::kSitSpeed)
        splineFollower->followSpeed(GameDefine::kSitSpeed);
      break;
    default:
      curSpeed = speed;
      curSpeedUnFollow = speedUnforlow;
      break;
  }
}

// ---- Offsets -----------------------------------------------------------------------

void CharacterController::SetOffsetPosition(Vec2 offset) {
  if (splineFollower) splineFollower->motionOffset(offset);
}

void CharacterController::SetOffsetRotation(Vec2 offsetRotation) {
  if (splineFollower) splineFollower->rotationOffset(Vec3(offsetRotation, 0.0f));
}

// Position and rotation are decided separately, and in each the return to the root value wins over
// the trigger's own offset when both flags are set.
void CharacterController::SetOffset(const ChangeOffset& offset) {
  if (offset.isSetRootPosition)
    TweenPosition(rootOffset, true, true);
  else if (offset.isChangePosition)
    TweenPosition(offset.offsetPositon, offset.isPosX, offset.isPosY);
  if (offset.isSetRootRotation)
    TweenRotation(rootRotiton, true, true);
  else if (offset.isChangeRotation)
    TweenRotation(offset.offsetRotation, offset.isRotateX, offset.isRotateY);
}

void CharacterController::TweenPosition(Vec2 target, bool x, bool y) {
  if (!splineFollower) return;
  // A plain pointer, not a Ref: it fits the callback's small buffer, so an
  // offset trigger met mid-race allocates nothing. The follower is the
  // tween's target, and a tween whose target is gone runs no callback.
  SplineFollower* f = splineFollower.get();
  const Vec2 c = f->motionOffset();
  // Each axis has its own tween, and its callback rereads the other axis from the follower. The
  // two can then run together, or start at different triggers, without overwriting each other's
  // progress.
  if (x && target.x != c.x)
    Tweens::Value(c.x, target.x, kOffsetSeconds, [f](float v) {
      f->motionOffset(Vec2(v, f->motionOffset().y));
    }).SetTarget(f);
  if (y && target.y != c.y)
    Tweens::Value(c.y, target.y, kOffsetSeconds, [f](float v) {
      f->motionOffset(Vec2(f->motionOffset().x, v));
    }).SetTarget(f);
}

void CharacterController::TweenRotation(Vec2 target, bool x, bool y) {
  if (!splineFollower) return;
  // A plain pointer for the small buffer, as in TweenPosition.
  SplineFollower* f = splineFollower.get();
  const Vec3 c = f->rotationOffset();
  // Works per axis like the position tweens, and writes 0 to the third component with every
  // update.
  if (x && target.x != c.x)
    Tweens::Value(c.x, target.x, kOffsetSeconds, [f](float v) {
      f->rotationOffset(Vec3(v, f->rotationOffset().y, 0.0f));
    }).SetTarget(f);
  if (y && target.y != c.y)
    Tweens::Value(c.y, target.y, kOffsetSeconds, [f](float v) {
      f->rotationOffset(Vec3(f->rotationOffset().x, v, 0.0f));
    }).SetTarget(f);
}

void CharacterController::ResetRootOffset(Vec2 offsetPos, Vec3 offsetRot) {
  if (!splineFollower) return;
  // An offset tween still running would pull the racer out of its lane again.
  Tweens::KillTweensOf(splineFollower.get());
  splineFollower->motionOffset(offsetPos);
  splineFollower->rotationOffset(offsetRot);
  // Needs a spline and an active follower; the pose is then applied now, so the racer shows up in
  // its lane at once.
  if (splineFollower->follow() && splineFollower->spline()) splineFollower->ApplyPose();
}

void CharacterController::DebugPercent() const {
  Log::Info("===> percent {}", splineFollower ? splineFollower->percent() : 0.0);
}

// ---- Animation states -----------------------------------------------------------------

void CharacterController::SetState(KeysAnim key, bool isActive) {
  if (animController) animController->SetBool(KeysAnimName(key), isActive);
  // Remembers the last key switched on, which ChangStateAnim needs in order to switch it off
  // later.
  if (isActive) curKeyAnim = key;
}

// Picks the animator key from the movement state and from whether the racer runs or stands. It
// acts only in Move and Stop, so a fallen racer and one not yet started keep their animation.
void CharacterController::ChangStateAnim() {
  const bool running = curStateAlive == StateAlive::Move;
  if (!running && curStateAlive != StateAlive::Stop) return;
  KeysAnim key;
  switch (curStateAnim) {
    case StateAnim::Normal: key = running ? KeysAnim::Run : KeysAnim::Idle; break;
    case StateAnim::CrouchStop: key = running ? KeysAnim::Run : KeysAnim::CrouchStop; break;
    case StateAnim::SwingAll: key = running ? KeysAnim::Swing : KeysAnim::SwingStop; break;
    case StateAnim::SlideAll: key = KeysAnim::Slide; break;
    case StateAnim::ClimbAll: key = running ? KeysAnim::Climb : KeysAnim::ClimbStop; break;
    case StateAnim::ClingAll: key = running ? KeysAnim::Cling : KeysAnim::ClingStop; break;
    case StateAnim::CrawlAll: key = running ? KeysAnim::Crawl : KeysAnim::CrawlStop; break;
    case StateAnim::StairAll: key = running ? KeysAnim::Stair : KeysAnim::StairStop; break;
    case StateAnim::SitAll: key = KeysAnim::Sit; break;
    // The win dance is played directly, without a key, and only once the racer stands.
    case StateAnim::Win:
      if (!running) SetAnimWin();
      return;
    // States without a key of their own, such as Swim, leave the current animation running.
    default: return;
  }
  // Off before on: when the new key equals the old one, the reverse order would leave it switched
  // off.
  SetState(curKeyAnim, false);
  SetState(key, true);
}

// ---- Triggers ---------------------------------------------------------------------------

void CharacterController::ColliCheck(Collider* other) {
  // A fallen racer reacts to nothing until Revive puts it back in Stop, so further traps cannot
  // restart the fall.
  if (curStateAlive == StateAlive::Die || !other) return;
  GameObject* go = other->gameObject();
  const int layer = go->layer();
  const std::string& tag = go->tag();
  switch (LayerInGame(layer)) {
    case LayerInGame::Trap: SetDiedState(go); break;
    case LayerInGame::Target:
      // Leaving None at the first contact makes the finish count once per racer. The counter is
      // read before it is raised, so the first to arrive gets index 0.
      if (curStatePlay == StatePlay::None) {
        curStatePlay = StatePlay::GoTarget;
        if (gameManager) indexBroadWin = gameManager->numComplete++;
        if (progress) progress->UpdateProgress(1.0f);
        CheckWin();
      }
      break;
    case LayerInGame::ReviveInfor:
      // Keeps only the latest checkpoint; Revive reads its road and fraction.
      revivePosition = go->GetComponent<RevivePosition>();
      DoNewReviveInfor();
      break;
    case LayerInGame::ChangeState: {
      const std::optional<StateAnim> state = ParseStateAnim(tag);
      if (!state) {
        Log::Warning("{}: state trigger {} has tag '{}', which names no movement state; ignored", NameOf(gameObject()),
                     go->name(), tag);
        break;
      }
      // Control and animation state are stored before the calls below, since ChangStateAnim and
      // SetSpeedFollow choose by curStateAnim.
      SetStateControl(tag);
      curStateAnim = *state;
      ChangStateAnim();
      if (auto* offset = go->GetComponent<ChangeOffset>()) SetOffset(*offset);
      if (tag == TagName(TagInGame::ClimbAll) || tag == TagName(TagInGame::StairAll)) {
        // Freezes the height against gravity, so that the climb comes from FixedUpdate alone,
        // which moves the racer along vtFolloww.
        ActivePhysic(false);
        vtFolloww = Up();
      } else if (tag == TagName(TagInGame::Normal)) {
        vtFolloww = Forward();
      }
      SetSpeedFollow();
      break;
    }
    case LayerInGame::ChangceStateOffset:
      if (auto* offset = go->GetComponent<ChangeOffset>()) SetOffset(*offset);
      break;
    case LayerInGame::ChangceParent:
      if (tag == TagName(TagInGame::SetParent)) {
        // The racer now moves with the object it stands on, while physics is given its height.
        transform()->SetParent(go->transform(), true);
        ActivePhysic(true);
      } else if (tag == TagName(TagInGame::ResetParent)) {
        transform()->SetParent(nullptr, true);
      }
      break;
    default: break;
  }

  // Road changes are handled after the switch, whose default case lets this layer through.
  if (layer != int(LayerInGame::ChangeRoadFollow)) return;
  if (tag == TagName(TagInGame::UnfollowRoad)) {
    unFollowRoad = true;
    ActivePhysic(true);
    // The follower must let go here, or it would compete with FixedUpdate, which moves the racer
    // from now on.
    if (splineFollower) splineFollower->follow(false);
    transform()->rotation(Identity());
  } else if (tag == TagName(TagInGame::FollowNewRoad)) {
    Transform* parent = go->transform()->parent();
    Log::Info("add new road{}   {}", go->name(), parent ? parent->gameObject()->name() : std::string());
    // Tested before anything is switched, so at the end of the chain the racer goes on in free
    // movement instead of being tied back to its old road.
    if (currentRoad + 1 >= int(roads.size())) {
      SetNextRoad(go);  // logs the content error; the racer keeps its road
      return;
    }
    ActivePhysic(false);
    unFollowRoad = false;
    SetNextRoad(go);
    if (splineFollower) {
      splineFollower->follow(true);
      // Only for a running racer; one that stands would otherwise set off without a Move.
      if (curStateAlive == StateAlive::Move) splineFollower->followSpeed(curSpeed);
    }
  } else if (tag == TagName(TagInGame::Increase)) {
    // Raises only the index used for progress; the follower stays on its present spline.
    currentRoad += 1;
  }
}

// Other states leave the control as it was, so going from a slide straight to a crawl keeps
// OnlyMove until a Normal trigger or a revive clears it.
void CharacterController::SetStateControl(const std::string& stateControl) {
  if (stateControl == TagName(TagInGame::SlideAll) || stateControl == TagName(TagInGame::SitAll))
    curStateControl = StateControl::OnlyMove;
  else if (stateControl == TagName(TagInGame::Normal))
    curStateControl = StateControl::None;
}

// ---- Knock-down and revive ----------------------------------------------------------------

void CharacterController::SetDiedState(GameObject* trap) {
  if (curStateAlive == StateAlive::Die) return;
  curStateAlive = StateAlive::Die;
  // The limbs must be dynamic before the blast below, since forces do not move kinematic bodies.
  SetKinematic(false);
  // Clears only the rotation bits, so a frozen height stays frozen.
  if (rigBody) rigBody->constraints(rigBody->constraints() & ~RigidbodyConstraints::FreezeRotation);
  if (animController) animController->enabled(false);
  if (splineFollower) splineFollower->follow(false);
  // Without a trap, or with one tagged TrapNotAddForce, the body just collapses where it is.
  if (trap && trap->tag() != TagName(TagInGame::TrapNotAddForce)) AddExplosionForce(trap->transform()->position());
  // Detached so that a moving platform does not carry the fallen racer along.
  transform()->SetParent(nullptr, true);
  const bool bonus = MapManger::Instance && MapManger::Instance->curData && MapManger::Instance->curData->isLevelBonus;
  // On a bonus level no revive is scheduled, so the racer stays down.
  if (bonus) return;
  // `this` rather than a Ref keeps the closure in std::function's small
  // buffer; the call never runs once its target (this racer) is destroyed.
  Tweens::DelayedCall(
      kReviveGameSeconds, [this] { Revive(); }, false)
      .SetTarget(this);
}

// Puts the racer back in two stages. The first hides it and resets road, bodies and physics; the
// second, half a second later, restores lane and state and shows it again. The state remains Die
// in between, so ColliCheck ignores contacts.
void CharacterController::Revive() {
  unFollowRoad = false;
  curSpeed = speed;
  curSpeedUnFollow = speedUnforlow;
  gameObject()->SetActive(false);
  if (revivePosition) {
    SetRoad(revivePosition->indexRoad, revivePosition->rangeRevive, revivePosition->gameObject());
  } else {
    Log::Info("{}: knocked down before any checkpoint; back at the start of the first road", gameObject()->name());
    SetRoad(0, startPercent);
  }
  if (animController) animController->enabled(true);
  if (splineFollower) {
    splineFollower->follow(true);
    splineFollower->followSpeed(0.0f);
  }
  // Must come before the bodies turn kinematic, because it skips kinematic ones and their fall
  // speed would remain.
  ResetPhysicBody();
  SetKinematic(true);
  if (rigBody) rigBody->constraints(rigBody->constraints() | RigidbodyConstraints::FreezeRotation);
  // The limbs were scattered by the fall, so they return to the places SavePositionBody recorded.
  ResetPositionBody();
  transform()->SetParent(nullptr, true);
  ActivePhysic(false);
  if (animController) animController->transform()->localPosition(Vec3(0.0f));
  vtFolloww = Forward();
  // As above: the call dies with its target, so `this` is safe and the closure allocates nothing.
  Tweens::DelayedCall(kReviveRealSeconds, [this] {
    CharacterController& c = *this;
    c.ResetRootOffset(c.rootOffset, Vec3(c.rootRotiton, 0.0f));
    // Has to leave Die before ChangStateAnim, which ignores that state; together with Normal below
    // it selects Idle.
    c.curStateAlive = StateAlive::Stop;
    Log::Info("===> Player revive");
    c.curStateAnim = StateAnim::Normal;
    c.curStateControl = StateControl::None;
    c.ChangStateAnim();
    c.gameObject()->SetActive(true);
    c.ReviveComplete();
  }).SetTarget(this);
}

void CharacterController::CheckWin() {
  reachedTargetAt = engine::Time::timeAsDouble();
  // Without a manager the result is a loss.
  if (gameManager && gameManager->isWin())
    Win();
  else
    Loss();
}

void CharacterController::Win() {
  // Set before Stop, whose call to ChangStateAnim then starts the dance.
  curStateAnim = StateAnim::Win;
  curStatePlay = StatePlay::Win;
  Stop();
}

void CharacterController::Loss() {
  curStatePlay = StatePlay::Loss;
  Stop();
  // Stop leaves the speed alone under OnlyMove, so releasing the follower is what halts a racer
  // that loses on a slide.
  if (splineFollower) splineFollower->follow(false);
}

void CharacterController::SetKinematic(bool isSkinematic) {
  // The ragdoll also takes its limbs out of the world while animated, so a
  // running racer pairs only its relay with the course.
  if (ragdoll) {
    ragdoll->SetKinematic(isSkinematic);
    return;
  }
  // Only for models without a ragdoll component: the limbs are then switched one by one.
  for (auto& b : allRigbody)
    if (b) b->isKinematic(isSkinematic);
}

void CharacterController::SavePositionBody() {
  posBody.clear();
  // A missing body still gets an entry, so positions and bodies stay paired by index.
  for (auto& b : allRigbody) posBody.push_back(b ? b->transform()->localPosition() : Vec3(0.0f));
}

void CharacterController::ResetPhysicBody() {
  if (rigBody && !rigBody->isKinematic()) rigBody->velocity(Vec3(0.0f));
  for (auto& b : allRigbody)
    if (b && !b->isKinematic()) {
      b->velocity(Vec3(0.0f));
      b->angularVelocity(Vec3(0.0f));
    }
}

// Restores positions only, not rotations, and stops at the shorter list in case the bodies were
// bound again since the save.
void CharacterController::ResetPositionBody() {
  for (size_t i = 0; i < allRigbody.size() && i < posBody.size(); ++i)
    if (allRigbody[i]) allRigbody[i]->transform()->localPosition(posBody[i]);
}

void CharacterController::AddExplosionForce(Vec3 centerPos) {
  for (auto& b : allRigbody)
    if (b) b->AddExplosionForce(kExplosionForce, centerPos, kExplosionRadius);
}

// Every limb receives the whole force, not a share of it, so ten bodies take ten times vtForce
// between them.
void CharacterController::AddForce(Vec3 vtForce) {
  for (auto& b : allRigbody)
    if (b) b->AddForce(vtForce);
}

void CharacterController::VisitRefs(RefVisitor& v) {
  v(animController);
  v(allRigbody);
  v(splineFollower);
  v(rigBody);
  v(roads);
  v(revivePosition);
  v(progress);
  v(gameManager);
  v(skin);
  v(ragdoll);
}
