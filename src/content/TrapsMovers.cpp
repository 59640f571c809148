// Trap templates driven by the tweened movers. Each root stands on the
// road's centre line at the point it guards (+z along the road, +y up); the
// dangerous parts carry Trap-layer triggers on kinematic bodies and leave
// the look-ahead box of a waiting racer (|x| < 2.5, 0 < y < 2) during an
// opening of at least 0.8 s per cycle, blocked at most about 1.8 s.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/Course.h"
#include "content/TemplateKit.h"
#include "content/Traps.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameDefine.h"
#include "obstacles/MoveFollowPoint.h"
#include "obstacles/MoveObject.h"
#include "obstacles/MovePath.h"
#include "obstacles/MoveShake.h"
#include "obstacles/MoveToPoint.h"
#include "obstacles/MoveToPoint2.h"
#include "obstacles/ScaleObject.h"
#include "obstacles/SnakeMove.h"
#include "world/LevelData.h"

using namespace engine;

namespace content {

namespace {

constexpr Vec4 kSteel{0.55f, 0.6f, 0.68f, 1.0f};
constexpr Vec4 kDarkSteel{0.25f, 0.27f, 0.32f, 1.0f};
constexpr Vec4 kBlade{0.82f, 0.85f, 0.9f, 1.0f};
constexpr Vec4 kHazardYellow{1.0f, 0.8f, 0.1f, 1.0f};
constexpr Vec4 kHazardBlack{0.12f, 0.12f, 0.14f, 1.0f};
constexpr Vec4 kWallRed{0.9f, 0.22f, 0.2f, 1.0f};
constexpr Vec4 kWallWhite{0.96f, 0.95f, 0.92f, 1.0f};
constexpr Vec4 kPillar{0.35f, 0.45f, 0.95f, 1.0f};
constexpr Vec4 kPillarTip{0.9f, 0.16f, 0.2f, 1.0f};
constexpr Vec4 kHammerRed{0.86f, 0.16f, 0.22f, 1.0f};
constexpr Vec4 kWood{0.55f, 0.38f, 0.22f, 1.0f};
constexpr Vec4 kSnakeGreen{0.25f, 0.72f, 0.3f, 1.0f};
constexpr Vec4 kSnakeBelly{0.95f, 0.85f, 0.25f, 1.0f};
constexpr Vec4 kEyeWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vec4 kTongue{0.9f, 0.1f, 0.25f, 1.0f};
constexpr Vec4 kRamp{0.95f, 0.55f, 0.15f, 1.0f};
constexpr Vec4 kHub{0.9f, 0.9f, 0.92f, 1.0f};
constexpr Vec4 kSpikeRed{0.62f, 0.06f, 0.1f, 1.0f};

/// A template root: no collider of its own, only its identity.
std::unique_ptr<GameObject> TrapRoot(const std::string& name) {
  auto root = GameObject::CreateDetached(name);
  root->AddComponent<TrapId>();
  return root;
}

/// A moving, dangerous part: a Trap-layer trigger on a kinematic body, so
/// that it meets racers and the road wherever the tweens carry it.
GameObject* DangerPart(GameObject* parent, const char* name, Vec3 localPos) {
  GameObject* g = GameObject::Create(name, parent);
  g->layer(int(LayerInGame::Trap));
  g->transform()->localPosition(localPos);
  g->AddComponentWith<Rigidbody>([](Rigidbody& b) { b.isKinematic(true); });
  return g;
}

void BoxTrigger(GameObject* g, Vec3 size, Vec3 center = Vec3(0.0f)) {
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(size);
  box->center(center);
}

void SphereTrigger(GameObject* g, float radius) {
  auto* s = g->AddComponent<SphereCollider>();
  s->isTrigger(true);
  s->radius(radius);
}

/// An empty object whose world position a mover reads as its goal.
GameObject* Marker(GameObject* parent, const char* name, Vec3 localPos) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform()->localPosition(localPos);
  return g;
}

GameObject* Turned(GameObject* g, Vec3 euler) {
  g->transform()->localEulerAngles(euler);
  return g;
}

// A slab that hangs high in a gantry and slams down on the road (MoveObject,
// straight down: a world-axis offset that holds however the trap is turned).
std::unique_ptr<GameObject> CrusherBlock() {
  auto root = TrapRoot("TrapCrusherBlock");
  auto steel = Mat(kSteel, "CrusherSteel");
  auto dark = Mat(kDarkSteel, "CrusherFrame");
  for (float side : {-1.0f, 1.0f}) {
    Visual(root.get(), "Post", MeshFactory::Box(Vec3(0.3f, 5.0f, 0.3f)), dark, Vec3(side * 2.75f, 2.5f, 0.0f));
    Visual(root.get(), "Foot", MeshFactory::Box(Vec3(0.7f, 0.2f, 0.9f)), dark, Vec3(side * 2.75f, 0.1f, 0.0f));
  }
  Visual(root.get(), "Beam", MeshFactory::Box(Vec3(5.9f, 0.35f, 0.45f)), dark, Vec3(0.0f, 5.1f, 0.0f));
  // Resting high: the slab's underside (spike tips) at 3.0 m.
  GameObject* slab = DangerPart(root.get(), "Slab", Vec3(0.0f, 3.85f, 0.0f));
  BoxTrigger(slab, Vec3(4.4f, 1.5f, 1.2f), Vec3(0.0f, -0.1f, 0.0f));
  Visual(slab, "Block", MeshFactory::RoundedBox(Vec3(4.4f, 0.8f, 1.2f), 0.1f), steel, Vec3(0.0f, 0.05f, 0.0f));
  Visual(slab, "Stripe", MeshFactory::Box(Vec3(4.42f, 0.18f, 1.22f)), HazardMat("CrusherStripe"),
         Vec3(0.0f, 0.2f, 0.0f));
  Visual(slab, "Chain", MeshFactory::Cylinder(0.08f, 3.0f, 6), dark, Vec3(0.0f, 1.9f, 0.0f));
  // Big dark-red teeth with their tips where the danger ends (0.85 m under
  // the slab's centre): they read against a pale road and a pale sky.
  auto spikeMat = Mat(kSpikeRed, "CrusherSpike");
  for (int i = 0; i < 7; ++i)
    for (float z : {-0.3f, 0.3f})
      Turned(
          Visual(slab, "Spike", MeshFactory::Cone(0.25f, 0.7f, 8), spikeMat, Vec3(-1.8f + 0.6f * float(i), -0.5f, z)),
          Vec3(180.0f, 0.0f, 0.0f));
  slab->AddComponentWith<MoveObject>([](MoveObject& m) {
    m.distanceMove = Vec3(0.0f, -2.9f, 0.0f);
    m.speed = 0.3f;       // the slam
    m.speedBack = 0.35f;  // the climb back
    m.timeDelay = 1.2f;   // on the road, and the opening up top
    m.ease = Ease::InQuad;
    m.isStart = true;
  });
  return root;
}

// Two striped walls that shoot out of both road edges, meet in the middle
// and slide back (MoveToPoint towards markers at the centre).
std::unique_ptr<GameObject> SlidingWalls() {
  auto root = TrapRoot("TrapSlidingWalls");
  auto red = Mat(kWallRed, "WallRed");
  auto white = Mat(kWallWhite, "WallWhite");
  auto rail = Mat(kHazardBlack, "WallRail");
  for (float z : {-0.45f, 0.45f})
    Visual(root.get(), "Rail", MeshFactory::Box(Vec3(9.6f, 0.06f, 0.1f)), rail, Vec3(0.0f, 0.03f, z));
  for (float side : {-1.0f, 1.0f}) {
    GameObject* wall = DangerPart(root.get(), side < 0 ? "WallLeft" : "WallRight", Vec3(side * 3.7f, 0.0f, 0.0f));
    BoxTrigger(wall, Vec3(2.2f, 1.8f, 0.7f), Vec3(0.0f, 0.9f, 0.0f));
    Visual(wall, "Panel", MeshFactory::RoundedBox(Vec3(2.2f, 1.8f, 0.7f), 0.12f), white, Vec3(0.0f, 0.9f, 0.0f));
    for (int i = 0; i < 3; ++i)
      Turned(Visual(wall, "Stripe", MeshFactory::Box(Vec3(0.3f, 1.75f, 0.74f)), red,
                    Vec3(-0.7f + 0.7f * float(i), 0.9f, 0.0f)),
             Vec3(0.0f, 0.0f, 35.0f));
    Visual(wall, "Bumper", MeshFactory::Cylinder(0.14f, 1.8f, 8), Mat(kHazardYellow, "WallBumper"),
           Vec3(-side * 1.1f, 0.9f, 0.0f));
    GameObject* goal = Marker(root.get(), side < 0 ? "MeetLeft" : "MeetRight", Vec3(side * 1.1f, 0.0f, 0.0f));
    wall->AddComponentWith<MoveToPoint>([&](MoveToPoint& m) {
      m.pointTarget = goal;
      // Slow enough coming in that a racer already between them when they
      // start gets out before they meet.
      m.speed = 0.5f;
      m.speedBack = 0.5f;
      m.timeDelay = 0.85f;
      m.isStart = true;
    });
  }
  return root;
}

// A row of spiked pillars that pops out of a hazard plate in the road and
// sinks back (MoveToPoint2: a quick rise, a slower sinking).
std::unique_ptr<GameObject> SinkingPillars() {
  auto root = TrapRoot("TrapSinkingPillars");
  // The pit's lid is striped: at rest, with the pillars sunk, it still warns.
  Visual(root.get(), "Plate", MeshFactory::Box(Vec3(4.2f, 0.04f, 1.3f)), HazardMat("PillarPlate"),
         Vec3(0.0f, 0.02f, 0.0f));
  for (float z : {-0.72f, 0.72f})
    Visual(root.get(), "Edge", MeshFactory::Box(Vec3(4.2f, 0.05f, 0.14f)), Mat(kHazardYellow, "PillarEdge"),
           Vec3(0.0f, 0.025f, z));
  // Sunk, the tips stay 0.15 m under the running surface.
  GameObject* row = DangerPart(root.get(), "Pillars", Vec3(0.0f, -2.15f, 0.0f));
  BoxTrigger(row, Vec3(4.0f, 2.0f, 1.0f), Vec3(0.0f, 1.0f, 0.0f));
  auto body = Mat(kPillar, "Pillar");
  auto tip = Mat(kPillarTip, "PillarTip");
  for (int i = 0; i < 4; ++i) {
    const float x = -1.5f + float(i);
    Visual(row, "Pillar", MeshFactory::Cylinder(0.42f, 1.6f, 12), body, Vec3(x, 0.8f, 0.0f));
    Visual(row, "Tip", MeshFactory::Cone(0.42f, 0.4f, 12), tip, Vec3(x, 1.8f, 0.0f));
  }
  GameObject* up = Marker(root.get(), "Raised", Vec3(0.0f, -0.4f, 0.0f));
  row->AddComponentWith<MoveToPoint2>([&](MoveToPoint2& m) {
    m.pointTarget = up;
    m.speed = 0.3f;
    m.ease = Ease::OutBack;
    m.timeDelayBack = 0.6f;
    m.speedBack = 0.6f;
    m.easeBack = Ease::InQuad;
    m.delayLoop = 1.2f;
    m.isStart = true;
  });
  return root;
}

// A hammer head on a piston rod in a gantry: it lifts clear, shudders at the
// top as a warning and slams down (MoveShake).
std::unique_ptr<GameObject> ShakeHammer() {
  auto root = TrapRoot("TrapShakeHammer");
  auto wood = Mat(kWood, "GantryWood");
  for (float side : {-1.0f, 1.0f})
    Visual(root.get(), "Post", MeshFactory::Box(Vec3(0.35f, 5.2f, 0.35f)), wood, Vec3(side * 2.7f, 2.6f, 0.0f));
  Visual(root.get(), "Beam", MeshFactory::Box(Vec3(5.8f, 0.4f, 0.5f)), wood, Vec3(0.0f, 5.0f, 0.0f));
  GameObject* hammer = DangerPart(root.get(), "Hammer", Vec3(0.0f, 0.55f, 0.0f));
  BoxTrigger(hammer, Vec3(3.9f, 1.1f, 1.1f));
  Visual(hammer, "Head", MeshFactory::RoundedBox(Vec3(3.8f, 1.0f, 1.0f), 0.2f), Mat(kHammerRed, "HammerHead"));
  for (float side : {-1.0f, 1.0f})
    Turned(Visual(hammer, "Face", MeshFactory::Cylinder(0.45f, 0.12f, 14), Mat(kHazardYellow, "HammerFace"),
                  Vec3(side * 1.92f, 0.0f, 0.0f)),
           Vec3(0.0f, 0.0f, 90.0f));
  Visual(hammer, "Rod", MeshFactory::Cylinder(0.14f, 4.2f, 8), Mat(kSteel, "HammerRod"), Vec3(0.0f, 2.6f, 0.0f));
  GameObject* top = Marker(root.get(), "Top", Vec3(0.0f, 3.45f, 0.0f));
  hammer->AddComponentWith<MoveShake>([&](MoveShake& m) {
    m.pointTarget = top;
    m.speed = 0.6f;
    m.timeShake = 0.5f;
    m.strengShake = Vec3(0.12f, 0.15f, 0.0f);
    m.timeDelayBack = 0.3f;
    m.speedBack = 0.22f;
    m.easeBack = Ease::InQuad;
    m.delayLoop = 0.6f;
    m.isStart = true;
  });
  return root;
}

// A snake coiled in a basket by the road: it rattles, strikes across the
// road and slithers back, at random moments (SnakeMove).
std::unique_ptr<GameObject> SnakeStrike() {
  auto root = TrapRoot("TrapSnakeStrike");
  Visual(root.get(), "Basket", MeshFactory::Torus(0.6f, 0.18f, 16, 8), Mat(kWood, "SnakeBasket"),
         Vec3(4.4f, 0.18f, 0.9f));
  GameObject* snake = DangerPart(root.get(), "Snake", Vec3(2.7f, 0.0f, 0.0f));
  BoxTrigger(snake, Vec3(2.5f, 0.9f, 0.9f), Vec3(1.05f, 0.45f, 0.0f));
  auto green = Mat(kSnakeGreen, "SnakeSkin");
  auto belly = Mat(kSnakeBelly, "SnakeSpots");
  for (int i = 0; i < 6; ++i) {
    const float r = 0.44f - 0.035f * float(i);
    const float wiggle = (i % 2 == 0 ? 0.12f : -0.12f) * float(i > 0);
    Visual(snake, "Body", MeshFactory::Sphere(r, 12, 8), i % 2 == 0 ? green : belly, Vec3(0.42f * float(i), r, wiggle));
  }
  auto white = Mat(kEyeWhite, "SnakeEye");
  auto black = Mat(kHazardBlack, "SnakePupil");
  for (float z : {-0.2f, 0.2f}) {
    Visual(snake, "Eye", MeshFactory::Sphere(0.12f, 8, 6), white, Vec3(-0.2f, 0.72f, z));
    Visual(snake, "Pupil", MeshFactory::Sphere(0.06f, 6, 4), black, Vec3(-0.3f, 0.74f, z));
  }
  Visual(snake, "Tongue", MeshFactory::Box(Vec3(0.4f, 0.03f, 0.08f)), Mat(kTongue, "SnakeTongue"),
         Vec3(-0.55f, 0.32f, 0.0f));
  // Struck, the body lies across every lane, from -1.2 to 1.3 m.
  GameObject* strike = Marker(root.get(), "Strike", Vec3(-1.0f, 0.0f, 0.0f));
  snake->AddComponentWith<SnakeMove>([&](SnakeMove& m) {
    m.pointTarget = strike;
    m.speed = 0.3f;
    m.timeDelayBack = 0.35f;
    m.speedBack = 0.7f;
    m.easeBack = Ease::InOutSine;
    m.timeShake = 0.5f;
    m.strengShake = Vec3(0.08f, 0.05f, 0.12f);
    m.isStart = true;
  });
  return root;
}

// A spring pusher: a striped bellows that shoots out of a housing at the
// road's edge, its padded plate sweeping the road, and folds back
// (ScaleObject stretching it along x about its pivot at the housing).
std::unique_ptr<GameObject> SpringPusher() {
  auto root = TrapRoot("TrapSpringPusher");
  // Striped like a warning sign, with a red lamp on top: dangerous at rest.
  Visual(root.get(), "Housing", MeshFactory::RoundedBox(Vec3(0.9f, 2.1f, 1.2f), 0.1f), HazardMat("PusherHousing"),
         Vec3(3.45f, 1.05f, 0.0f));
  Visual(root.get(), "Lamp", MeshFactory::Sphere(0.16f, 10, 6), Mat(kHammerRed, "PusherLamp"),
         Vec3(3.45f, 2.25f, 0.0f));
  // The pivot at the housing's face; the bellows hang from it towards -x,
  // one unit long at scale 1. Folded (x scale 0.35) its inner end is at
  // 2.65 m, off the lanes; stretched (5.2) it reaches 2.2 m past the centre.
  GameObject* ram = DangerPart(root.get(), "Pusher", Vec3(3.0f, 0.0f, 0.0f));
  ram->transform()->localScale(Vec3(0.35f, 1.0f, 1.0f));
  BoxTrigger(ram, Vec3(1.0f, 1.8f, 0.9f), Vec3(-0.5f, 0.95f, 0.0f));
  auto yellow = Mat(kHazardYellow, "PusherBellows");
  auto black = Mat(kHazardBlack, "PusherFold");
  for (int i = 0; i < 8; ++i)
    Visual(ram, "Fold", MeshFactory::Box(Vec3(0.1125f, i % 2 == 0 ? 1.5f : 1.3f, i % 2 == 0 ? 0.8f : 0.7f)),
           i % 2 == 0 ? yellow : black, Vec3(-0.05625f - 0.1125f * float(i), 0.95f, 0.0f));
  Visual(ram, "Plate", MeshFactory::RoundedBox(Vec3(0.1f, 1.8f, 0.9f), 0.04f), Mat(kWallRed, "PusherPlate"),
         Vec3(-0.95f, 0.95f, 0.0f));
  ram->AddComponentWith<ScaleObject>([](ScaleObject& m) {
    m.distanceScale = Vec3(4.85f, 0.0f, 0.0f);
    m.speed = 0.3f;
    m.speedBack = 0.5f;
    m.timeDelay = 0.8f;
    m.isStart = true;
  });
  return root;
}

// A ramp by the road that sends a wheel rolling down and across it into the
// water, a new colour every time (MovePath with material sets).
std::unique_ptr<GameObject> WheelRamp() {
  auto root = TrapRoot("TrapWheelRamp");
  Turned(Visual(root.get(), "Ramp", MeshFactory::Ramp(Vec3(1.8f, 2.0f, 2.4f)), Mat(kRamp, "WheelRamp"),
                Vec3(3.9f, 0.0f, 0.0f)),
         Vec3(0.0f, 90.0f, 0.0f));
  Visual(root.get(), "Platform", MeshFactory::Box(Vec3(1.0f, 0.3f, 1.8f)), Mat(kDarkSteel, "RampTop"),
         Vec3(4.6f, 1.85f, 0.0f));
  std::vector<Ref<GameObject>> path = {
      Marker(root.get(), "Top", Vec3(4.6f, 2.75f, 0.0f)),     Marker(root.get(), "Slope", Vec3(3.3f, 1.55f, 0.0f)),
      Marker(root.get(), "Edge", Vec3(1.6f, 0.75f, 0.0f)),    Marker(root.get(), "Across", Vec3(-2.4f, 0.75f, 0.0f)),
      Marker(root.get(), "Splash", Vec3(-4.8f, -0.6f, 0.0f)),
  };
  GameObject* wheel = DangerPart(root.get(), "Wheel", Vec3(4.6f, 2.75f, 0.0f));
  SphereTrigger(wheel, 0.75f);
  GameObject* tyre = Turned(Visual(wheel, "Tyre", MeshFactory::Torus(0.55f, 0.2f, 20, 8), Mat(kHazardBlack, "Tyre")),
                            Vec3(90.0f, 0.0f, 0.0f));
  Turned(Visual(wheel, "Hub", MeshFactory::Cylinder(0.4f, 0.3f, 12), Mat(kHub, "WheelHub")), Vec3(90.0f, 0.0f, 0.0f));
  wheel->AddComponentWith<MovePath>([&](MovePath& m) {
    m.points = path;
    m.timeMove = 1.8f;
    m.easeMove = Ease::InQuad;  // gathers speed down the ramp
    m.isStart = true;
    m.isRandomMaterial = true;
    m.mesh = tyre->GetComponent<MeshRenderer>();
    for (Vec4 c : {Vec4(0.12f, 0.12f, 0.14f, 1.0f), Vec4(0.9f, 0.2f, 0.2f, 1.0f), Vec4(0.2f, 0.45f, 0.95f, 1.0f),
                   Vec4(0.3f, 0.8f, 0.35f, 1.0f)})
      m.materials.push_back(MaterialInfor{{Mat(c, "Tyre")}});
  });
  return root;
}

// A spinning saw blade that patrols a rectangle cut into the road, crossing
// it on two lines 4 m apart and running back along the edges (MoveFollowPoint).
std::unique_ptr<GameObject> SawPatrol() {
  auto root = TrapRoot("TrapSawPatrol");
  constexpr float kX = 3.2f, kZ = 4.0f, kY = 0.55f;
  auto slot = Mat(kHazardBlack, "SawSlot");
  for (float z : {0.0f, kZ})
    Visual(root.get(), "Slot", MeshFactory::Box(Vec3(2.0f * kX, 0.03f, 0.14f)), slot, Vec3(0.0f, 0.015f, z));
  for (float x : {-kX, kX})
    Visual(root.get(), "Slot", MeshFactory::Box(Vec3(0.14f, 0.03f, kZ)), slot, Vec3(x, 0.015f, kZ * 0.5f));
  std::vector<Ref<GameObject>> corners = {
      Marker(root.get(), "NearLeft", Vec3(-kX, kY, 0.0f)),
      Marker(root.get(), "NearRight", Vec3(kX, kY, 0.0f)),
      Marker(root.get(), "FarRight", Vec3(kX, kY, kZ)),
      Marker(root.get(), "FarLeft", Vec3(-kX, kY, kZ)),
  };
  // Starts at the far left corner, so that its first leg runs along the edge.
  GameObject* saw = DangerPart(root.get(), "Saw", Vec3(-kX, kY, kZ));
  SphereTrigger(saw, 0.62f);
  auto blade = Mat(kBlade, "SawBlade");
  Turned(Visual(saw, "Disc", MeshFactory::Cylinder(0.5f, 0.06f, 20), blade), Vec3(90.0f, 0.0f, 0.0f));
  Turned(Visual(saw, "Hub", MeshFactory::Cylinder(0.14f, 0.12f, 10), Mat(kWallRed, "SawHub")), Vec3(90.0f, 0.0f, 0.0f));
  for (int i = 0; i < 10; ++i) {
    const float a = float(i) * 36.0f;
    const float r = 0.55f;
    Turned(Visual(saw, "Tooth", MeshFactory::Cone(0.07f, 0.16f, 4), blade,
                  Vec3(r * std::sin(a * kDeg2Rad), r * std::cos(a * kDeg2Rad), 0.0f)),
           Vec3(0.0f, 0.0f, -a));
  }
  saw->AddComponentWith<MoveFollowPoint>([&](MoveFollowPoint& m) {
    m.points = corners;
    m.speed = 0.25f;  // 4 m/s
  });
  return root;
}

}  // namespace

void RegisterMoverTraps() {
  AddTemplate("TrapCrusherBlock", CrusherBlock);
  AddTemplate("TrapSlidingWalls", SlidingWalls);
  AddTemplate("TrapSinkingPillars", SinkingPillars);
  AddTemplate("TrapShakeHammer", ShakeHammer);
  AddTemplate("TrapSnakeStrike", SnakeStrike);
  AddTemplate("TrapSpringPusher", SpringPusher);
  AddTemplate("TrapWheelRamp", WheelRamp);
  AddTemplate("TrapSawPatrol", SawPatrol);
}

}  // namespace content
