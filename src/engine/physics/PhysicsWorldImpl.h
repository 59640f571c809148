// Inside the physics world: the Bullet objects behind each component and the
// bookkeeping that keeps them in step with the scene graph. Only the physics
// module's own sources include this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace engine {
namespace physics_detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }
inline Vec3 Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

/// An object's placement relative to an ancestor (or the world): the full
/// affine map for points, plus the rotation and the product of scales.
struct Placement {
  Mat3 m{1.0f};
  Vec3 p{0.0f};
  Quat q = Identity();
  Vec3 s{1.0f};
};

/// Composes local transforms from `from` up to, not including, `stop`
/// (null: up to the world). Returns false if `stop` is not an ancestor.
/// `chain` fingerprints the objects walked, so a re-parent shows up.
bool Walk(const GameObject* from, const GameObject* stop, Placement& out, uint64_t& chain, int& depth);
/// World position, rotation and lossy scale only: cheaper than Walk (no
/// matrix for the object itself, none at all for a root object). `chain`,
/// if given, fingerprints the objects walked as Walk's does.
void WalkPose(const GameObject* go, Vec3& p, Quat& q, Vec3& s, int& depth, uint64_t* chain = nullptr);

enum ObjFlags : uint8_t {
  kDynamic = 1,   // moved by the solver
  kHasBody = 2,   // belongs to a rigidbody (kinematic counts)
  kTrigger = 4,   // a trigger collider's own object
  kCompound = 8,  // a body's compound of solid colliders
};

struct BodySlot;
struct ColliderSlot;

/// What a Bullet collision object stands for (its user pointer).
struct ObjInfo {
  ColliderSlot* collider = nullptr;  // set for a collider's own object
  BodySlot* body = nullptr;
  uint8_t flags = 0;
  uint64_t bodyKey = 0;  // pairs within one body never form
};

struct JointSlot;

struct BodySlot {
  Rigidbody* rb = nullptr;
  GameObject* go = nullptr;
  uint64_t id = 0;
  // The component's flags as last applied (read on every sync).
  bool kinematic = false;
  bool detect = true;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderSlot*> children;                 // compound child index -> collider
  std::vector<ColliderSlot*> attached;                 // every collider that moves with the body
  btTransform principal = btTransform::getIdentity();  // centre-of-mass frame in the object's frame (SetPrincipal)
  bool principalIdentity = true;
  btVector3 inertia{1.0f, 1.0f, 1.0f};  // principal inertia for the body's mass
  ObjInfo info;
  bool inWorld = false;
  bool massDirty = true;
  int appliedState = -1;  // kinematic and detect flags last applied
  int group = 0;
  int mask = 0;
  // Pose of the object (unscaled) as last synced or written back.
  Vec3 pos{0.0f};
  Quat rot = Identity();
  btTransform poseT = btTransform::getIdentity();
  uint32_t poseVersion = 0;  // bumped whenever pos/rot change
  Vec3 scale{1.0f};
  bool poseValid = false;
  int depth = 0;
  // Kinematic motion: the pose at the last step and the velocity it implies.
  Vec3 stepPos{0.0f};
  Quat stepRot = Identity();
  bool stepPoseValid = false;
  Vec3 kinVel{0.0f};
  // The rotation over the last step, turned into an angular velocity only
  // when asked (most kinematic bodies are never asked): from, to, and the
  // step's length (0: none).
  Quat kinFromRot = Identity();
  Quat kinToRot = Identity();
  float kinDt = 0.0f;
  Vec3 KinematicAngularVelocity() const;
  bool movePosPending = false;
  bool moveRotPending = false;
  Vec3 movePos{0.0f};
  Quat moveRot = Identity();
  bool moveApplied = false;  // a kinematic move ran this step: write the pose back
  uint32_t syncStamp = 0;    // last sync that took its pose
  // Set when a transform from the object up to the root has been written
  // since the pose was last read: a clean body need not walk its hierarchy.
  bool poseDirty = true;
  uint64_t chain = 0;  // fingerprint of the objects from its own up to the root
  std::vector<const Transform*> indexedUnder;
  uint64_t indexedChain = 0;
  uint64_t indexedId = 0;  // the body it was filed for (slots are reused)

  bool dynamic() const { return !kinematic; }
  /// Takes part in the world in any way (a kinematic body that does not detect collisions does not).
  bool participates() const { return !kinematic || detect; }
  btTransform BodyTransform() const { return principalIdentity ? poseT : poseT * principal; }
  void SetPrincipal(const btTransform& t) {
    principal = t;
    principalIdentity = t == btTransform::getIdentity();
  }
  void SetPose(const Vec3& p, const Quat& q) {
    pos = p;
    rot = q;
    poseT = MakeBt(p, q);
    ++poseVersion;
    poseValid = true;
  }
};

struct ColliderSlot {
  Collider* c = nullptr;
  GameObject* go = nullptr;
  uint64_t id = 0;
  BodySlot* body = nullptr;
  Collider::Kind kind = Collider::Kind::Box;
  bool trigger = false;
  int layer = 0;
  // Shape, built for `builtScale`.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;
  std::shared_ptr<const CollisionMesh> meshData;
  Vec3 builtScale{-1.0f};
  Vec3 center{0.0f};  // the collider's centre when the shape was built
  bool shapeDirty = true;
  float volume = 0.0f;
  // Presence in the world: its own object, or a child of the body's compound.
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  int childIndex = -1;
  ObjInfo info;
  // Placement: relative to the body's unscaled frame, or the world if static.
  btTransform rel = btTransform::getIdentity();
  btTransform lastWorld = btTransform::getIdentity();
  uint32_t bodyPoseVersion = 0;  // the body pose lastWorld was made from
  bool placed = false;
  uint64_t chain = 0;
  bool attachDirty = true;
  bool rebuild = false;  // drop every Bullet object and attach again
  bool queued = false;   // waits in the world's list for the next sync
  // A static collider is found through every transform it hangs from (its
  // own and its ancestors'), so that a write to any of them reaches it; one
  // that follows a body through its own and those below the body's object.
  std::vector<const Transform*> indexedUnder;
  uint64_t indexedChain = 0;
  uint64_t indexedOwner = 0;  // id of the body it was indexed for (0: static)
  uint64_t indexedId = 0;     // the collider it was indexed for (slots are reused)
  // Something it depends on may have changed since its last sync (a
  // transform it is indexed under, a setting, its attachment): a clean
  // collider following a body needs a sync only when the body's pose moved.
  bool dirty = true;

  /// Part of its body's compound (a solid primitive on a rigidbody).
  bool IsChild() const { return body && !trigger && kind != Collider::Kind::Mesh; }
};

struct JointSlot {
  Joint* j = nullptr;
  uint64_t id = 0;
  BodySlot* a = nullptr;
  BodySlot* b = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  bool framesValid = false;
  btTransform frameA = btTransform::getIdentity();  // in A's object frame
  btTransform frameB = btTransform::getIdentity();  // in B's object frame, or the world
  bool dirty = true;
};

struct OverlapPair {
  uint64_t a = 0, b = 0;  // collider ids, a < b
  ColliderSlot* ca = nullptr;
  ColliderSlot* cb = nullptr;
  bool operator<(const OverlapPair& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const OverlapPair& o) const { return a == o.a && b == o.b; }
};

struct TriggerEvent {
  Ref<Collider> a, b;
  Collider* aRaw = nullptr;
  Collider* bRaw = nullptr;
  Ref<GameObject> aBodyObject, bBodyObject;  // the rigidbody's object when it is not the collider's
  bool enter = false;
  uint64_t frame = 0;  // world epoch when queued
};

class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  const std::array<uint32_t, 32>* triggerMasks = nullptr;  // the world's
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using BodySlot = physics_detail::BodySlot;
  using ColliderSlot = physics_detail::ColliderSlot;
  using JointSlot = physics_detail::JointSlot;

  Impl();
  ~Impl();

  // Bullet.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  physics_detail::PairFilter filter;
  btEmptyShape emptyShape;

  // Layers.
  std::array<std::string, 32> layerNames;
  std::array<uint32_t, 32> layerMasks;    // bit j of entry i: layers i and j meet
  std::array<uint32_t, 32> triggerMasks;  // bit j of entry i: a trigger pair of layers i and j reports
  bool queriesHitTriggers = true;

  // Registries in registration order; removed entries are null until compacted.
  std::vector<std::unique_ptr<BodySlot>> bodies;
  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<JointSlot>> joints;
  bool compactPending = false;
  // Slots of disabled components, emptied of their Bullet objects but not of
  // their lists' capacity, for the next registration: a knocked-down racer
  // leaves the world and rejoins it on every revive. A spare remembers the
  // component it last served, which takes it back first.
  std::vector<std::unique_ptr<BodySlot>> spareBodies;
  std::vector<std::unique_ptr<ColliderSlot>> spareColliders;
  std::vector<std::unique_ptr<JointSlot>> spareJoints;
  std::vector<ColliderSlot*> detaching;  // RemoveBody's copy of a body's colliders
  // Colliders the next sync must look at besides those following a body:
  // new ones, ones whose settings changed, static ones whose transform (or an
  // ancestor's) was written. Unmoved static colliders cost nothing per step.
  std::vector<ColliderSlot*> queue;
  /// Who reads a transform: colliders (static or following a body) and
  /// bodies whose placement depends on it.
  struct Watchers {
    std::vector<ColliderSlot*> colliders;
    std::vector<BodySlot*> bodies;
  };
  using WatcherMap = std::unordered_map<const Transform*, Watchers>;
  WatcherMap watchers;
  // Entries no one watches any more, lists and all: a pooled trap part that
  // comes back in another's slot is filed again without allocating.
  std::vector<WatcherMap::node_type> spareWatchers;
  Watchers& WatchersOf(const Transform* t);
  void DropIfEmpty(WatcherMap::iterator it);
  uint64_t colliderSyncs = 0;  // SyncCollider calls so far
  bool attachAllDirty = false;
  bool jointsDirty = false;
  uint32_t syncStamp = 0;
  int sleepers = 0;  // sleeping dynamic bodies after the last step

  // Trigger overlaps.
  std::vector<physics_detail::OverlapPair> overlaps;     // after the last step, sorted
  std::vector<physics_detail::OverlapPair> overlapsNow;  // scratch
  std::vector<physics_detail::TriggerEvent> pendingExits;
  std::vector<physics_detail::TriggerEvent> events;
  std::vector<Ref<Component>> receivers;
  std::vector<BodySlot*> writeOrder;
  bool dispatching = false;
  uint64_t epoch = 0;           // ends of frame so far; destroyed objects are freed after each
  int scenesLoaded = -1;        // SceneManager::loadCount() when Bullet's spare blocks were last topped up
  size_t bulletHeapBlocks = 0;  // Bullet's blocks taken from the heap, as of then

  // Registration from the components, and the settings they push
  // (PhysicsBodies.cpp).
  BodySlot* AddBody(Rigidbody* rb);
  void RemoveBody(BodySlot* b);
  ColliderSlot* AddCollider(Collider* c);
  void RemoveCollider(ColliderSlot* c);
  JointSlot* AddJoint(Joint* j);
  void RemoveJoint(JointSlot* j);
  void Compact();
  /// Empties a removed slot and keeps it as a spare (the registry entry turns null).
  void Retire(std::unique_ptr<BodySlot>& s);
  void Retire(std::unique_ptr<ColliderSlot>& s);
  void Retire(std::unique_ptr<JointSlot>& s);

  /// Re-applies a body's kinematic flag, mass, gravity, damping and freeze
  /// flags to Bullet, and its membership in the world.
  void ApplyBodyConfig(BodySlot& b);
  void ApplyMass(BodySlot& b);
  void UpdateBodyMembership(BodySlot& b);
  void UpdateColliderMembership(ColliderSlot& c);
  void RefreshFilters(BodySlot& b);
  void RefreshColliderInfo(ColliderSlot& c);
  int MaskOf(int layer) const { return int(layerMasks[size_t(layer)]); }
  bool LayersMeet(int a, int b) const { return (layerMasks[size_t(a)] >> b) & 1u; }
  bool TriggersMeet(int a, int b) const { return (triggerMasks[size_t(a)] >> b) & 1u; }
  void ReaddAllOnLayers(uint32_t layerBits);

  // Sync (PhysicsSync.cpp).
  void Queue(ColliderSlot& c);
  void Unqueue(ColliderSlot& c);
  /// Files a static collider under its transform and every ancestor's; one
  /// that follows a body under its own and those between it and the body.
  void Index(ColliderSlot& c);
  void Unindex(ColliderSlot& c);
  /// Files a body under its transform and every ancestor's.
  void Index(BodySlot& b);
  void Unindex(BodySlot& b);
  /// Queues the static colliders below every transform written since the
  /// last sync, and marks the bodies and their colliders there dirty.
  void TakeChangedTransforms();
  /// Pushes scene-graph changes to Bullet. A query passes its layer mask:
  /// only colliders on those layers (and their bodies) need to be current.
  void Sync(bool forStep, float dt, int layerMask = -1);
  void SyncBody(BodySlot& b, bool forStep, float dt);
  void SyncCollider(ColliderSlot& c, bool forStep);
  void SyncColliderNow(ColliderSlot& c, bool forStep);
  void SyncAttached(BodySlot& b, bool forStep, int layerMask);
  BodySlot* FindBodyFor(const ColliderSlot& c) const;
  void Detach(ColliderSlot& c);
  /// Wakes sleeping bodies around where `o` stood at `t`.
  void WakeAround(const btCollisionObject& o, const btTransform& t);
  void Attach(ColliderSlot& c, BodySlot* b);
  void BuildShape(ColliderSlot& c, const Vec3& scale);
  void RemoveChild(BodySlot& b, int index);

  // Joints (PhysicsJoints.cpp).
  void SyncJoints();
  void ComputeFrames(JointSlot& j);
  void DestroyConstraint(JointSlot& j);
  void BuildConstraint(JointSlot& j);
  void RemoveBodyJoints(BodySlot& b);

  // Step (PhysicsWorld.cpp).
  void Step(float dt);
  void WriteBack();
  void ClearAll();

  // Trigger events (PhysicsTriggers.cpp).
  void CollectOverlaps();
  void QueueExitsOf(ColliderSlot& c);
  void Dispatch();
  void Deliver(const Ref<Collider>& self, const Ref<GameObject>& bodyObject, Collider* other, bool enter);
  /// The collider behind a hit on a Bullet object (child index for compounds).
  ColliderSlot* ColliderOf(const btCollisionObject* o, int childIndex) const;

  // Casts (Physics.cpp).
  bool QueryAccepts(const ColliderSlot* c, int layerMask, QueryTriggerInteraction q) const;
};

}  // namespace engine
