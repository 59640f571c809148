// The physics world: Bullet's set-up, the layer filter on forming pairs,
// the System hooks and the step with its write-back. The rest of the world
// lives beside it: PhysicsBodies.cpp (registration and body settings),
// PhysicsSync.cpp (scene graph to Bullet), PhysicsJoints.cpp and
// PhysicsTriggers.cpp (trigger overlaps and their events).
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* i0 = static_cast<const ObjInfo*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
  auto* i1 = static_cast<const ObjInfo*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
  if (!i0 || !i1) return true;
  if (i0->bodyKey && i0->bodyKey == i1->bodyKey) return false;
  const uint8_t f = i0->flags | i1->flags;
  // A trigger is an object of its own, on its collider's layer: the pair
  // only reports, so the trigger matrix decides (any layer of a compound).
  auto reports = [this](const btBroadphaseProxy* trigger, const btBroadphaseProxy* other) {
    for (uint32_t layers = uint32_t(trigger->m_collisionFilterGroup); layers; layers &= layers - 1)
      if ((*triggerMasks)[size_t(std::countr_zero(layers))] & uint32_t(other->m_collisionFilterGroup)) return true;
    return false;
  };
  if ((i0->flags & kTrigger) && !reports(p0, p1)) return false;
  if ((i1->flags & kTrigger) && !reports(p1, p0)) return false;
  // Something must respond (a dynamic side) or report (a trigger with a body on either side).
  if (f & kDynamic) return true;
  return (f & kTrigger) && (f & kHasBody);
}

}  // namespace physics_detail

// ---- Construction ----------------------------------------------------------

namespace {
// Spare blocks kept for Bullet: about 8 KiB of each size class up to
// 128 KiB (48 KiB of the sizes Bullet has used; at least two blocks of
// each), some 1.5 MiB, reached once per process.
constexpr size_t kReserveUpTo = 128 * 1024;
constexpr size_t kReserveBytesPerClass = 8 * 1024;
constexpr size_t kReserveMinimum = 2;

// The solver with its working lists sized for a busy race (three ragdolls
// limp on the road at once) up front: otherwise they grow, step by step,
// the first time a world meets that many contacts and joint rows.
class PresizedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  PresizedSolver() {
    m_tmpSolverBodyPool.reserve(128);
    m_tmpSolverContactConstraintPool.reserve(512);
    m_tmpSolverNonContactConstraintPool.reserve(512);
    m_tmpSolverContactFrictionConstraintPool.reserve(1024);
    m_tmpSolverContactRollingFrictionConstraintPool.reserve(64);
    m_orderTmpConstraintPool.reserve(512);
    m_orderNonContactConstraintPool.reserve(512);
    m_orderFrictionConstraintPool.reserve(1024);
    m_tmpConstraintSizesPool.reserve(128);
  }
};
}  // namespace

PhysicsWorld::Impl::Impl() {
  physics_memory::Install();
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<PresizedSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  world->getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders get their bounds refreshed when they move; active
  // objects are refreshed by Bullet itself.
  world->setForceUpdateAllAabbs(false);
  layerNames = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  layerMasks.fill(0xffffffffu);
  triggerMasks.fill(0xffffffffu);
  filter.triggerMasks = &triggerMasks;
  // Room for a busy race up front, so a steady step never grows a list.
  overlaps.reserve(256);
  overlapsNow.reserve(256);
  events.reserve(256);
  pendingExits.reserve(256);
  receivers.reserve(64);
  writeOrder.reserve(128);
  queue.reserve(1024);
  spareBodies.reserve(64);
  spareColliders.reserve(128);
  spareJoints.reserve(64);
  detaching.reserve(16);
  spareWatchers.reserve(256);
  // Static colliders are re-read only when their transforms are written.
  Transform::TrackChanges(true);
}

PhysicsWorld::Impl::~Impl() {
  ClearAll();
  Transform::TrackChanges(false);
}

void PhysicsWorld::Impl::ClearAll() {
  for (auto& j : joints) {
    if (!j) continue;
    DestroyConstraint(*j);
    j->j->slot_.p = nullptr;
  }
  for (auto& c : colliders) {
    if (!c) continue;
    if (c->object && c->inWorld) world->removeCollisionObject(c->object.get());
    c->inWorld = false;
    c->c->slot_.p = nullptr;
  }
  for (auto& b : bodies) {
    if (!b) continue;
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->inWorld = false;
    b->rb->slot_.p = nullptr;
  }
  joints.clear();
  colliders.clear();
  bodies.clear();
  spareJoints.clear();
  spareColliders.clear();
  spareBodies.clear();
  queue.clear();
  watchers.clear();
  spareWatchers.clear();
  Transform::ClearChanged();
  overlaps.clear();
  overlapsNow.clear();
  pendingExits.clear();
  events.clear();
  receivers.clear();
  writeOrder.clear();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep() { impl_->Step(Time::fixedDeltaTime()); }
void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::SyncTransforms() { impl_->Sync(false, 0.0f); }

void PhysicsWorld::EndFrame() {
  if (!impl_->pendingExits.empty()) {
    impl_->events.clear();
    impl_->events.swap(impl_->pendingExits);
    impl_->Dispatch();
  }
  // The runtime frees destroyed objects right after this.
  impl_->epoch++;
  // A scene build takes Bullet's spare blocks, and so may a frame that made
  // things (a course laid out after its scene loaded): a frame that loaded a
  // scene or had Bullet reach the heap tops them up again, so that what the
  // race grows the first time (a first knock-down's constraints, the pair
  // cache reaching a new size) finds its block ready. A frame that reached
  // nothing leaves them be: ordinary race frames allocate nothing.
  const size_t heap = physics_memory::heapBlocks();
  if (SceneManager::loadCount() != impl_->scenesLoaded || heap != impl_->bulletHeapBlocks) {
    impl_->scenesLoaded = SceneManager::loadCount();
    physics_memory::Reserve(kReserveUpTo, kReserveBytesPerClass, kReserveMinimum);
    impl_->bulletHeapBlocks = physics_memory::heapBlocks();
  }
}

void PhysicsWorld::OnReset() { impl_->ClearAll(); }

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::gravity(const Vec3& g) {
  impl_->world->setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b) impl_->ApplyBodyConfig(*b);
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  Stats s;
  for (auto& b : impl_->bodies)
    if (b) s.bodies++;
  for (auto& c : impl_->colliders)
    if (c) s.colliders++;
  s.objectsInWorld = impl_->world->getNumCollisionObjects();
  s.overlappingPairs = int(impl_->overlaps.size());
  s.broadphasePairs = impl_->world->getPairCache()->getNumOverlappingPairs();
  s.colliderSyncs = impl_->colliderSyncs;
  return s;
}

// ---- Step -------------------------------------------------------------------

void PhysicsWorld::Impl::Step(float dt) {
  Sync(true, dt);
  world->stepSimulation(dt, 0, dt);
  WriteBack();
  events.clear();
  for (auto& e : pendingExits) events.push_back(std::move(e));
  pendingExits.clear();
  CollectOverlaps();
  Dispatch();
}

void PhysicsWorld::Impl::WriteBack() {
  writeOrder.clear();
  sleepers = 0;
  for (auto& b : bodies) {
    if (!b->inWorld) continue;
    if (b->dynamic() && !b->body->isActive()) ++sleepers;
    if (b->dynamic() ? b->body->isActive() : b->moveApplied) writeOrder.push_back(b.get());
  }
  if (writeOrder.empty()) return;
  // Parents first, so that a child's world pose is set against its parent's new one.
  std::sort(writeOrder.begin(), writeOrder.end(), [](const BodySlot* x, const BodySlot* y) {
    return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
  });
  for (BodySlot* b : writeOrder) {
    Transform* t = b->rb->transform();
    if (b->dynamic()) {
      const btTransform w = b->body->getWorldTransform() * b->principal.inverse();
      t->position(FromBt(w.getOrigin()));
      t->rotation(glm::normalize(FromBt(w.getRotation())));
    } else {
      t->position(b->pos);
      t->rotation(b->rot);
    }
  }
  // What the writes reach (colliders and bodies below) is marked now, so
  // that the written bodies themselves can be clean again.
  TakeChangedTransforms();
  // Remember the poses as the scene graph now reads them, so that only a
  // later change by code counts as a teleport.
  for (BodySlot* b : writeOrder) {
    Vec3 p, scale;
    Quat q;
    WalkPose(b->go, p, q, scale, b->depth, &b->chain);
    b->poseDirty = b->chain != b->indexedChain;
    b->SetPose(p, q);
    if (!b->dynamic()) {
      b->stepPos = p;
      b->stepRot = q;
    }
  }
}

}  // namespace engine
