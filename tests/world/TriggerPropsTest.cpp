// The trap's road mark, the moving trap part that carries racers, and the
// player's fade probe with the obstacles it turns see-through.
#include <gtest/gtest.h>

#include "../racers/CourseFixture.h"
#include "content/Backdrop.h"
#include "content/Course.h"
#include "content/TemplateKit.h"
#include "engine/camera/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "racers/FadeProbe.h"
#include "world/FadeObstacle.h"

#include "common/PoolManager.h"
#include "engine/assets/Templates.h"
#include "engine/core/TestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameDefine.h"
#include "world/TriggerProps.h"

using namespace engine;
using GameCommon::PoolManager;

namespace {

/// A small kinematic body on `layer`, parked away from everything. A pair of
/// colliders reports only when one side has a body: two bare triggers (a
/// trap piece over a road mark) never meet.
GameObject* Probe(int layer, Vec3 at = Vec3(0, 50, 0), GameObject* parent = nullptr) {
  GameObject* g = GameObject::Create("Probe", parent);
  g->layer(layer);
  g->transform()->position(at);
  g->AddComponent<SphereCollider>()->radius(0.25f);
  g->AddComponentWith<Rigidbody>([](Rigidbody& b) { b.isKinematic(true); });
  return g;
}

GameObject* TriggerBox(const char* name, Vec3 at, Vec3 size = Vec3(2.0f)) {
  GameObject* g = GameObject::Create(name);
  g->transform()->position(at);
  auto* b = g->AddComponent<BoxCollider>();
  b->isTrigger(true);
  b->size(size);
  return g;
}

struct HitRoadTest : ::testing::Test {
  TestWorld world;
  SpriteRenderer* mark = nullptr;
  HitRoad* road = nullptr;
  GameObject* trap = nullptr;

  void SetUp() override {
    // Active, like every shipped template: a copy made without a pool keeps
    // the template's own flag, so an inactive template would give unseen marks.
    auto t = GameObject::CreateDetached("HitMark");
    mark = t->AddComponent<SpriteRenderer>();
    Templates::Add("HitMark", std::move(t));
    road = TriggerBox("HitRoad", Vec3(3, 0, 4))->AddComponentWith<HitRoad>([&](HitRoad& h) { h.hitObject = mark; });
    trap = Probe(int(LayerInGame::Trap));
    world.Frames(2);
  }
  /// The trap strikes the road once (in, then out again). Two frames hold
  /// at least one fixed step, so the physics sees every move.
  void Strike(GameObject* g) {
    g->transform()->position(road->transform()->position());
    world.Frames(2);
    g->transform()->position(Vec3(0, 50, 0));
    world.Frames(2);
  }
  std::vector<SpriteRenderer*> Marks() { return FindObjectsOfType<SpriteRenderer>(); }
};

}  // namespace

TEST_F(HitRoadTest, OnlyATrapLeavesAMarkAndEachStrikeMakesItsOwn) {
  const struct {
    LayerInGame layer;
    size_t marks;
  } cases[] = {{LayerInGame::Player, 0},
               {LayerInGame::Enemy, 0},
               {LayerInGame::Road, 0},
               {LayerInGame::PlayerOnGround, 0},
               {LayerInGame::Trap, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(LayerName(c.layer));
    GameObject* other = Probe(int(c.layer));
    world.Frames(2);
    Strike(other);
    EXPECT_EQ(Marks().size(), c.marks);
    DestroyImmediate(other);
  }
  road->timeDelayFade = 5.0f;
  Strike(trap);
  Strike(trap);
  EXPECT_EQ(Marks().size(), 3u) << "marks overlap, none replaces another";
}

TEST_F(HitRoadTest, TheMarkLiesFlatAndBlackOnTheRoadFreeOfAnyParent) {
  road->scale = Vec3(0.5f, 2.0f, 1.0f);
  road->timeDelayFade = 5.0f;
  mark->color(Vec4(1, 0.5f, 0.2f, 0.3f));
  Strike(trap);
  ASSERT_EQ(Marks().size(), 1u);
  Transform* t = Marks()[0]->transform();
  EXPECT_EQ(t->parent(), nullptr);
  EXPECT_EQ(Marks()[0]->color(), Vec4(0, 0, 0, 1));
  const Vec3 p = t->position(), e = t->eulerAngles(), s = t->localScale();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(p[i], Vec3(3, 0, 4)[i], 1e-4f);
    EXPECT_NEAR(e[i], Vec3(90, 0, 0)[i], 1e-3f);
    EXPECT_EQ(s[i], road->scale[i]);
  }
}

TEST_F(HitRoadTest, WithoutDelayTheMarkFadesAtOnceAndGoesBackToThePool) {
  PoolManager::CreatePool(mark, 1);
  Strike(trap);
  ASSERT_EQ(Marks().size(), 1u);
  SpriteRenderer* m = Marks()[0];
  world.Seconds(1.1);  // 1.17 s since the strike
  EXPECT_GT(m->color().w, 0.0f);
  EXPECT_LT(m->color().w, 0.2f);
  EXPECT_EQ(PoolManager::CountSpawned(mark), 1);
  world.Seconds(0.2);
  EXPECT_TRUE(Marks().empty());
  EXPECT_EQ(PoolManager::CountSpawned(mark), 0);
  EXPECT_EQ(PoolManager::CountPooled(mark), 1);
  Strike(trap);
  EXPECT_EQ(Marks().size(), 1u) << "the stored mark serves again";
  EXPECT_EQ(Marks()[0], m);
  EXPECT_GT(m->color().w, 0.9f) << "opaque again, its new fade just begun";
}

TEST_F(HitRoadTest, TheDelayRunsThroughAPauseButTheFadeWaitsForTheGame) {
  PoolManager::CreatePool(mark, 1);
  road->timeDelayFade = 0.5f;
  Strike(trap);
  SpriteRenderer* m = Marks().at(0);
  Time::timeScale(0.0f);
  world.Seconds(1.0);
  EXPECT_EQ(m->color().w, 1.0f) << "no game time, no fade";
  Time::timeScale(1.0f);
  // The fade began during the pause: it ends 1.3 s of game time after the pause.
  world.Seconds(0.7);
  EXPECT_LT(m->color().w, 0.5f);
  world.Seconds(0.7);
  EXPECT_TRUE(Marks().empty());
  EXPECT_EQ(PoolManager::CountPooled(mark), 1);
}

namespace {
struct CarrierTest : ::testing::Test {
  TestWorld world;
  GameObject* racer = nullptr;
  TrapChangeParent* a = nullptr;
  TrapChangeParent* b = nullptr;

  /// A racer as the course makes it: a dynamic body on its root and the
  /// ground probe on a child; two carriers that overlap between x 0.5 and 1.
  void SetUp() override {
    racer = GameObject::Create("Racer");
    racer->transform()->position(Vec3(0, 0, -20));
    GameObject* ground = GameObject::Create("Ground", racer);
    ground->layer(int(LayerInGame::PlayerOnGround));
    ground->AddComponent<SphereCollider>()->radius(0.25f);
    racer->AddComponentWith<Rigidbody>([](Rigidbody& r) {
      r.constraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    });
    a = Carrier("A", Vec3(0, 0, 0));
    b = Carrier("B", Vec3(1.5f, 0, 0));
    world.Frames(2);
  }
  TrapChangeParent* Carrier(const char* name, Vec3 at) {
    GameObject* g = TriggerBox(name, at);
    return g->AddComponentWith<TrapChangeParent>([g](TrapChangeParent& t) { t.parentSet = g->transform(); });
  }
  void MoveTo(float x) {
    racer->transform()->position(Vec3(x, 0, 0));
    world.Frames(2);
  }
  Transform* Parent() { return racer->transform()->parent(); }
};
}  // namespace

TEST_F(CarrierTest, HandedFromAToBTheRacerMovesWithBAndOnlyLeavingBLetsItGo) {
  for (bool kinematicCarriers : {false, true}) {
    SCOPED_TRACE(kinematicCarriers ? "carriers with kinematic bodies" : "static carriers");
    if (kinematicCarriers)
      for (TrapChangeParent* c : {a, b})
        c->gameObject()->AddComponentWith<Rigidbody>([](Rigidbody& r) { r.isKinematic(true); });
    MoveTo(-0.5f);
    EXPECT_EQ(Parent(), a->transform());
    MoveTo(0.75f);
    EXPECT_EQ(Parent(), b->transform());
    MoveTo(2.0f);
    EXPECT_EQ(Parent(), b->transform()) << "leaving A does not detach";
    b->transform()->position(Vec3(1.5f, 0, 3));
    world.Frames(2);
    EXPECT_NEAR(racer->transform()->position().z, 3.0f, 1e-4f) << "B carries the racer";
    b->transform()->position(Vec3(1.5f, 0, 0));
    world.Frames(2);
    MoveTo(6.0f);
    EXPECT_EQ(Parent(), nullptr);
    EXPECT_NEAR(racer->transform()->position().x, 6.0f, 1e-4f) << "detached in place";
    MoveTo(-20.0f);
  }
}

TEST_F(CarrierTest, OnlyTheGroundProbeCountsAndARacerTakenElsewhereStaysThere) {
  GameObject* relay = racer->transform()->Find("Ground") ? racer->transform()->Find("Ground")->gameObject() : nullptr;
  ASSERT_TRUE(relay);
  relay->layer(int(LayerInGame::Player));
  MoveTo(-0.5f);
  EXPECT_EQ(Parent(), nullptr) << "a probe on another layer is not carried";
  MoveTo(-20.0f);
  relay->layer(int(LayerInGame::PlayerOnGround));

  MoveTo(-0.5f);
  ASSERT_EQ(Parent(), a->transform());
  GameObject* other = GameObject::Create("OtherPart");
  racer->transform()->SetParent(other->transform(), true);
  MoveTo(-20.0f);
  EXPECT_EQ(Parent(), other->transform());
}

namespace {
/// The game's course with the player's racer, its fade probe and the camera rig.
struct FadeProbeTest : CourseFixture {
  PlayerController* player = nullptr;
  engine::Camera* cam = nullptr;
  void SetUp() override {
    CourseFixture::SetUp();
    MapManger* map = Build(AddLevel(R"({"numCharacter":2,"startRoad":{"position":[0,0,-4]},
        "target":{"position":[0,0,28]},"roadFollows":[{"idRoad":0,"position":[0,0,0]}]})"));
    ASSERT_TRUE(map && map->player);
    player = map->player.get();
    content::BuildBackdrop();  // the main camera, which the course's rig drives
    world->Frames(10);
    cam = engine::Camera::main();
    ASSERT_TRUE(cam);
  }
  /// A fadeable obstacle standing at `at`: a trap trigger with a drawn part.
  FadeObstacle* Obstacle(Vec3 at) {
    GameObject* g = GameObject::Create("Obstacle");
    g->layer(int(LayerInGame::Trap));
    g->transform()->position(at);
    auto* box = g->AddComponent<BoxCollider>();
    box->isTrigger(true);
    box->size(Vec3(1.0f));
    content::Visual(g, "Look", engine::MeshFactory::Box(Vec3(1.0f)), content::Mat(Vec4(1, 0, 0, 1), "Red"));
    content::MakeFadeable(g);
    content::MakeFadeable(g);  // the lead applies it to every template again
    auto* f = g->GetComponent<FadeObstacle>();
    return f;
  }
  static bool Faded(FadeObstacle* f) { return f->mesh->materials() == f->fadeMaterial; }
};
}  // namespace

TEST_F(FadeProbeTest, WhatStandsBetweenTheCameraAndThePlayerTurnsSeeThroughUntilRestored) {
  const Vec3 eye = cam->transform()->position();
  const Vec3 aim = player->transform()->position() + Up();
  ASSERT_GT(glm::length(eye - aim), 4.0f) << "the camera stands back from the racer";
  FadeObstacle* between = Obstacle(glm::mix(aim, eye, 0.6f));
  FadeObstacle* aside = Obstacle(glm::mix(aim, eye, 0.6f) + Vec3(4, 0, 0));
  FadeObstacle* atRacer = Obstacle(aim + Vec3(0, 0, 0.3f));
  ASSERT_TRUE(between && aside && atRacer);
  std::vector<FadeObstacle*> fades;
  between->gameObject()->GetComponents<FadeObstacle>(fades);
  EXPECT_EQ(fades.size(), 1u) << "one per drawn part, however often applied";
  world->Frames(3);
  EXPECT_TRUE(Faded(between));
  EXPECT_TRUE(between->fadeMaterial.at(0)->transparent());
  EXPECT_LT(between->fadeMaterial[0]->color().w, 1.0f);
  EXPECT_FALSE(Faded(aside)) << "off the line of sight";
  EXPECT_FALSE(Faded(atRacer)) << "the trap the racer stands in keeps its look";
  EXPECT_FALSE(player->gameObject()->GetComponentInChildren<FadeProbe>() == nullptr);

  // No exit: it stays faded after the line has moved on, until the racer
  // reaches a checkpoint (or wins, or stands again after a revive).
  between->transform()->position(between->transform()->position() + Vec3(10, 0, 0));
  world->Frames(3);
  EXPECT_TRUE(Faded(between));
  player->DoNewReviveInfor();
  EXPECT_FALSE(Faded(between));
  EXPECT_EQ(between->mesh->materials(), between->startMaterial);
  EXPECT_TRUE(MapManger::Instance->fadeObstacles.empty());
}

TEST(HammerMarks, TheLiftingHammerMarksTheRoadEachTimeItComesDown) {
  TestWorld world;
  // Under the game's own collision matrix, which keeps Trap parts off the road.
  GameDefine::SetUpCollisionMatrix();
  content::RegisterCourseTemplates();
  GameObject* hammer = Instantiate(Templates::Find("TrapHammerLift"));
  ASSERT_TRUE(hammer);
  hammer->transform()->position(Vec3(0, 0, 10));
  GameObject* markTemplate = Templates::Find("HitMark");
  ASSERT_TRUE(markTemplate);
  // It stands on the road when placed, then lifts 0.5 s, hangs 1.2 s, comes
  // down in 0.35 s and rests 1.2 s: on the road at 0, 2.05 and 5.3 s.
  int before = 0, handedOut = 0;
  for (int i = 0; i < 6 * 60; ++i) {
    world.Frames(1);
    const int now = PoolManager::CountSpawned(markTemplate);
    handedOut += std::max(0, now - before);
    before = now;
  }
  EXPECT_EQ(handedOut, 3) << "one mark per strike, none while it hangs above";
  std::vector<SpriteRenderer*> marks = FindObjectsOfType<SpriteRenderer>();
  ASSERT_FALSE(marks.empty());
  EXPECT_NEAR(marks[0]->transform()->position().z, 10.0f, 1e-3f) << "under the hammer";
}
