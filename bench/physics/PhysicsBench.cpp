// Physics step cost in a race: 3 racers (a kinematic body moved along its
// lane each step, with a capsule relay trigger, a small ground probe and a
// ragdoll kept out of the world) among 60 moving kinematic trap triggers,
// against a bare Bullet world stepping the same objects. Also: heap
// allocations per step (operator new and Bullet's own allocator are both
// counted), the cost of the casts the AI makes each step, and the step
// with one racer knocked down (its ragdoll limp on the road).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/anim/HumanoidBones.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"

// ---- Allocation counting -------------------------------------------------------

// Bullet allocates through operator new (the engine installs that allocator
// at start-up), so counting operator new counts Bullet's allocations too.
namespace {
size_t g_allocs = 0;
void* CountedAlloc(size_t n) {
  ++g_allocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t n) { return CountedAlloc(n); }
void* operator new[](size_t n) { return CountedAlloc(n); }
// Plain free matches the malloc in CountedAlloc; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

constexpr int kRacers = 3;
constexpr int kTraps = 60;
constexpr float kDt = 0.02f;
constexpr float kLaneX[kRacers] = {-1.5f, 0.0f, 1.5f};
// Also sets the trap spacing: 120 / 60 puts a trap every 2 units along z.
constexpr float kCourse = 120.0f;

// Layer numbers, turned into masks by shifting: layer 12 is bit 0x1000.
constexpr int kRacerLayer = 8, kTrapLayer = 9, kRoadLayer = 12, kProbeLayer = 16;

// Depends on nothing but index and time, so both worlds can replay identical paths. x swings
// within 2.5 either side, y runs from 0.25 to 1.25, and z stays fixed: trap 0 at 2, trap 59 at
// 120. The index shifts the phase so the traps do not move in unison.
Vec3 TrapPos(int i, float t) {
  const float z = 2.0f + float(i) * (kCourse / kTraps);
  return Vec3(2.5f * std::sin(t * 2.0f + float(i)), 0.75f + 0.5f * std::sin(t * 3.0f + float(i) * 0.5f), z);
}

// At 7.2 units a second a racer advances 0.144 per step. Racers start 3 apart, and fmod puts one
// that reaches 120 back at the start, about every 833 steps.
Vec3 RacerPos(int r, float t) { return Vec3(kLaneX[r], 0.0f, std::fmod(t * 7.2f + float(r) * 3.0f, kCourse)); }

// ---- The engine scene ------------------------------------------------------------

struct EngineRace {
  // Plain pointers to objects made through GameObject::Create; the destructor resets the runtime
  // instead of deleting them.
  std::array<GameObject*, kRacers> racers{};
  std::array<Ragdoll*, kRacers> ragdolls{};
  std::array<GameObject*, kTraps> traps{};
  float t = 0.0f;

  EngineRace() {
    // The runtime is shared, so an EngineRace starts by resetting it and two of them cannot be
    // alive together.
    Runtime::Reset();
    GameObject* road = GameObject::Create("road");
    road->layer(kRoadLayer);
    // With a height of 1 the road's top lies at y = 0, where the racers' roots move. Its length of
    // 130 around z = 60 covers -5 to 125, a margin of 5 at both ends of the course.
    road->transform()->position(Vec3(0, -0.5f, kCourse * 0.5f));
    road->AddComponentWith<BoxCollider>([](BoxCollider& c) { c.size(Vec3(10, 1, kCourse + 10)); });
    for (int r = 0; r < kRacers; ++r) {
      GameObject* root = GameObject::Create("racer");
      root->transform()->position(RacerPos(r, 0));
      root->AddComponentWith<Rigidbody>([](Rigidbody& rb) {
        rb.isKinematic(true);
        rb.constraints(116);
      });
      GameObject* model = GameObject::Create("model", root);
      model->layer(kRacerLayer);
      model->AddComponentWith<CapsuleCollider>([](CapsuleCollider& c) {
        c.isTrigger(true);
        // Half the height, so the capsule stands on the root's origin and reaches up to 1.8.
        c.center(Vec3(0, 0.9f, 0));
        c.radius(0.3f);
        c.height(1.8f);
      });
      GameObject* probe = GameObject::Create("probe", root);
      probe->layer(kProbeLayer);
      probe->AddComponentWith<SphereCollider>([](SphereCollider& c) { c.radius(0.15f); });
      std::array<GameObject*, kBoneCount> bones{};
      for (const BoneInfo& b : kBones) {
        // Relies on kBones listing a parent before its children; a parent not yet made would still
        // be null here. Hips is the exception and hangs off the model.
        GameObject* parent = b.bone == Bone::Hips ? model : bones[size_t(b.parent)];
        bones[size_t(b.bone)] = GameObject::Create(std::string(b.name), parent);
        bones[size_t(b.bone)]->transform()->localPosition(b.localOffset);
      }
      ragdolls[size_t(r)] = model->AddComponent<Ragdoll>();
      // Comes after the bone loop, so the whole skeleton is there to build from.
      ragdolls[size_t(r)]->Build();
      racers[size_t(r)] = root;
    }
    for (int i = 0; i < kTraps; ++i) {
      GameObject* trap = GameObject::Create("trap");
      trap->layer(kTrapLayer);
      trap->transform()->position(TrapPos(i, 0));
      trap->AddComponentWith<Rigidbody>([](Rigidbody& rb) { rb.isKinematic(true); });
      trap->AddComponentWith<BoxCollider>([](BoxCollider& c) {
        c.isTrigger(true);
        c.size(Vec3(1.0f, 0.5f, 0.5f));
      });
      traps[size_t(i)] = trap;
    }
    // One second of steps as warm-up. The benchmarks read g_allocs after construction, so buffers
    // grown here do not count against the measured steps.
    for (int i = 0; i < 50; ++i) Step();
  }
  ~EngineRace() { Runtime::Reset(); }

  // Kept apart from Step so that the cast benchmark can query between moving the objects and
  // stepping the world.
  void Move() {
    t += kDt;
    for (int r = 0; r < kRacers; ++r) racers[size_t(r)]->transform()->position(RacerPos(r, t));
    for (int i = 0; i < kTraps; ++i) traps[size_t(i)]->transform()->position(TrapPos(i, t));
  }
  void Step() {
    Move();
    PhysicsWorld::Get().Step(kDt);
  }
};

// ---- The same objects in plain Bullet ------------------------------------------------

struct BareRace {
  // Declaration order matters: the dispatcher holds a pointer to config, and the world holds
  // pointers to the four members above it, so they must be constructed first and destroyed last.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet boxes take half extents, so this is the engine road's 10 by 1 by 130.
  btBoxShape roadShape{btVector3(5, 0.5f, kCourse * 0.5f + 5)};
  // Bullet's capsule height leaves out the caps: 1.2 + 2 * 0.3 gives the engine capsule's 1.8.
  btCapsuleShape relayShape{0.3f, 1.2f};
  btSphereShape probeShape{0.15f};
  btBoxShape trapShape{btVector3(0.5f, 0.25f, 0.25f)};
  btCollisionObject road;
  std::array<btCollisionObject, kRacers> relays;
  std::vector<std::unique_ptr<btRigidBody>> probes;
  std::array<btCollisionObject, kTraps> traps;
  float t = 0.0f;

  static int Bit(int layer) { return 1 << layer; }

  // As lean as a program of its own would be: the static road's bounds are
  // not refreshed each step, and each object's mask lets only the pairs the
  // engine's filter forms too (relays with traps, traps and probes with the
  // road), so both do the same narrowphase work.
  BareRace() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    road.setCollisionShape(&roadShape);
    road.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, kCourse * 0.5f)));
    world.addCollisionObject(&road, Bit(kRoadLayer), Bit(kProbeLayer) | Bit(kTrapLayer));
    for (int r = 0; r < kRacers; ++r) {
      btCollisionObject& o = relays[size_t(r)];
      o.setCollisionShape(&relayShape);
      o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      o.setActivationState(DISABLE_DEACTIVATION);
      world.addCollisionObject(&o, Bit(kRacerLayer), Bit(kTrapLayer));
      btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, &probeShape);
      auto probe = std::make_unique<btRigidBody>(ci);
      probe->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      probe->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(probe.get(), Bit(kProbeLayer), Bit(kRoadLayer));
      probes.push_back(std::move(probe));
    }
    for (int i = 0; i < kTraps; ++i) {
      btCollisionObject& o = traps[size_t(i)];
      o.setCollisionShape(&trapShape);
      o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      o.setActivationState(DISABLE_DEACTIVATION);
      world.addCollisionObject(&o, Bit(kTrapLayer), Bit(kRacerLayer) | Bit(kRoadLayer));
    }
    for (int i = 0; i < 50; ++i) Step();
  }
  ~BareRace() {
    for (auto& p : probes) world.removeRigidBody(p.get());
    for (auto& o : traps) world.removeCollisionObject(&o);
    for (auto& o : relays) world.removeCollisionObject(&o);
    world.removeCollisionObject(&road);
  }

  static btTransform At(const Vec3& p) { return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)); }

  void Step() {
    t += kDt;
    for (int r = 0; r < kRacers; ++r) {
      const Vec3 p = RacerPos(r, t);
      // Same offsets as in the engine scene: the relay's centre 0.9 up, the probe at the racer's
      // root.
      relays[size_t(r)].setWorldTransform(At(p + Vec3(0, 0.9f, 0)));
      probes[size_t(r)]->setWorldTransform(At(p));
    }
    for (int i = 0; i < kTraps; ++i) traps[size_t(i)].setWorldTransform(At(TrapPos(i, t)));
    // Zero substeps makes Bullet take one step of exactly kDt, with no accumulated time or
    // interpolation.
    world.stepSimulation(kDt, 0, kDt);
  }
  /// What the engine adds on top of stepping: finding the trigger overlaps.
  int ScanOverlaps() {
    int n = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      // A manifold can outlive the touch or hold points still apart, so a pair counts when some
      // point has distance zero or less. Distances of 0.01, -0.02 and -0.03 add one, because the
      // loop stops at the first hit.
      for (int k = 0; k < m->getNumContacts(); ++k)
        if (m->getContactPoint(k).getDistance() <= 0) {
          ++n;
          break;
        }
    }
    return n;
  }
};

void AllocCounter(benchmark::State& state, size_t allocs) {
  // Takes the total for the whole run; kAvgIterations divides it by the iteration count.
  state.counters["allocs/step"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}

void BM_EngineRaceStep(benchmark::State& state) {
  EngineRace race;
  const size_t before = g_allocs;
  for (auto _ : state) race.Step();
  AllocCounter(state, g_allocs - before);
  state.counters["objects"] = PhysicsWorld::Get().stats().objectsInWorld;
  state.counters["overlaps"] = PhysicsWorld::Get().stats().overlappingPairs;
  state.counters["pairs"] = PhysicsWorld::Get().stats().broadphasePairs;
}
BENCHMARK(BM_EngineRaceStep);

void BM_BareBulletRaceStep(benchmark::State& state) {
  BareRace race;
  const size_t before = g_allocs;
  for (auto _ : state) race.Step();
  AllocCounter(state, g_allocs - before);
  state.counters["objects"] = race.world.getNumCollisionObjects();
  state.counters["pairs"] = race.world.getPairCache()->getNumOverlappingPairs();
}
BENCHMARK(BM_BareBulletRaceStep);

void BM_BareBulletRaceStepWithOverlapScan(benchmark::State& state) {
  BareRace race;
  int overlaps = 0;
  for (auto _ : state) {
    race.Step();
    // The scan is timed on every step, but the counter shows the last step's result. The
    // difference from the plain bare benchmark is the cost of scanning.
    overlaps = race.ScanOverlaps();
  }
  state.counters["overlaps"] = overlaps;
}
BENCHMARK(BM_BareBulletRaceStepWithOverlapScan);

/// Both worlds stepped side by side in one loop, so the ratio is taken on the same machine state.
void BM_EngineOverBareRatio(benchmark::State& state) {
  EngineRace engineRace;
  BareRace bare;
  using Clock = std::chrono::steady_clock;
  double engineNs = 0, bareNs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engineRace.Step();
    // Ends the engine's span and starts the bare world's. Both races have taken the same number of
    // steps, so they are at the same point of the course.
    const auto t1 = Clock::now();
    bare.Step();
    const auto t2 = Clock::now();
    engineNs += double(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
    bareNs += double(std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count());
  }
  const double n = double(state.iterations());
  // Nanoseconds over iterations, then to microseconds: 2,000,000 ns in 1,000 iterations is 2 us.
  state.counters["engine_us"] = engineNs / n / 1000.0;
  state.counters["bare_us"] = bareNs / n / 1000.0;
  state.counters["ratio"] = bareNs > 0 ? engineNs / bareNs : 0.0;
}
BENCHMARK(BM_EngineOverBareRatio);

/// The AI's per-step casts for two racers (a box look-ahead and two ground
/// rays each), each of which first syncs moved transforms.
void BM_AiCastsPerStep(benchmark::State& state) {
  EngineRace race;
  RaycastHit hit;
  int hits = 0;
  const size_t before = g_allocs;
  for (auto _ : state) {
    // Moving first leaves the transforms changed when the first cast comes; the later casts of the
    // iteration find nothing newly moved.
    race.Move();
    for (int r = 1; r < kRacers; ++r) {
      const Vec3 p = race.racers[size_t(r)]->transform()->position();
      hits += Physics::BoxCast(p + Vec3(0, 1, 0), Vec3(1), Vec3(0, 0, 1), hit, Identity(), 1.5f, 1 << kTrapLayer);
      // Starts 0.2 above the road and reaches 1.0 down, far enough to meet its top at y = 0. The
      // mask 0x9000 is layers 12 and 15, the first being the road.
      hits += Physics::Raycast(p + Vec3(0, 0.2f, 0.45f), Vec3(0, -1, 0), hit, 1.0f, 0x9000);
      hits += Physics::Raycast(p + Vec3(0, 0.2f, 0.15f), Vec3(0, -1, 0), hit, 1.0f, 0x9000);
    }
    // Steps the world directly, since race.Step would move everything a second time.
    PhysicsWorld::Get().Step(kDt);
  }
  AllocCounter(state, g_allocs - before);
  // Uses the sum so that the compiler cannot discard the casts' results.
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_AiCastsPerStep);

/// One sync with nothing moved since the last one: the floor of a cast's cost.
void BM_SyncNothingMoved(benchmark::State& state) {
  EngineRace race;
  for (auto _ : state) PhysicsWorld::Get().SyncTransforms();
}
BENCHMARK(BM_SyncNothingMoved);

/// The race with racer 0 knocked down: its ragdoll joins the world, thrown
/// by the trap, and lies limp for 2 s of steps before it is revived (the
/// revive and the next knock-down are part of the measured loop).
void BM_EngineRaceStepOneKnockedDown(benchmark::State& state) {
  EngineRace race;
  Ragdoll* rd = race.ragdolls[0];
  int step = 0;
  size_t toggleAllocs = 0;
  const size_t before = g_allocs;
  for (auto _ : state) {
    // 100 steps of 0.02 s are the 2 s. Step 0 passes too, so the first measured step already has
    // the racer down.
    if (step % 100 == 0) {
      const size_t a = g_allocs;
      // The pose is restored while the bodies are kinematic, and they are released afterwards, so
      // each fall starts from the rest pose.
      rd->SetKinematic(true);
      rd->RestoreRestPose();
      rd->SetKinematic(false);
      // One unit up and one behind the racer, so the blast throws the bodies forward along the
      // course.
      const Vec3 trap = race.racers[0]->transform()->position() + Vec3(0, 1, -1);
      for (auto& b : rd->bodies()) b->AddExplosionForce(200.0f, trap, 100.0f);
      toggleAllocs += g_allocs - a;
    }
    ++step;
    race.Step();
  }
  // Knock-down allocations are subtracted, leaving those of the steps; their time stays in the
  // measured loop.
  AllocCounter(state, g_allocs - before - toggleAllocs);
  state.counters["objects"] = PhysicsWorld::Get().stats().objectsInWorld;
}
BENCHMARK(BM_EngineRaceStepOneKnockedDown);

}  // namespace

BENCHMARK_MAIN();
