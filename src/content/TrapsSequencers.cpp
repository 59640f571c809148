// Trap templates driven by the obstacle sequencers. Each root stands on the
// road's centre line, +z along the road; the dangerous parts carry Trap-layer
// triggers on kinematic bodies (they move every frame) and leave the racer's
// path, high, low or to the side, for about a second of every cycle.
#include <string>

#include "content/Palette.h"
#include "content/TemplateKit.h"
#include "content/Traps.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFactory.h"
#include "game/GameDefine.h"
#include "obstacles/MoveObject.h"
#include "obstacles/MovePath.h"
#include "obstacles/MoveToPoint.h"
#include "obstacles/Obstacle12.h"
#include "obstacles/Obstacle16.h"
#include "obstacles/Obstacle4.h"
#include "obstacles/Obstacle7.h"
#include "obstacles/ObstacleMoveChild.h"
#include "obstacles/ObstacleMoveChild2.h"
#include "obstacles/RoationOnject.h"
#include "obstacles/RotationChild.h"
#include "obstacles/RotationToAngle.h"
#include "obstacles/ScaleObject2.h"
#include "obstacles/ShakeRotate.h"
#include "world/LevelData.h"

using namespace engine;

namespace content {

namespace {

constexpr Vec4 kSandstone{0.86f, 0.68f, 0.42f, 1.0f};
constexpr Vec4 kSandDark{0.62f, 0.44f, 0.26f, 1.0f};
constexpr Vec4 kIron{0.36f, 0.38f, 0.44f, 1.0f};
constexpr Vec4 kIronDark{0.2f, 0.21f, 0.26f, 1.0f};
constexpr Vec4 kWarnYellow{0.98f, 0.82f, 0.12f, 1.0f};
constexpr Vec4 kPurple{0.55f, 0.3f, 0.78f, 1.0f};
constexpr Vec4 kMint{0.3f, 0.85f, 0.7f, 1.0f};
constexpr Vec4 kSteel{0.78f, 0.8f, 0.86f, 1.0f};
constexpr Vec4 kStripeRed{0.92f, 0.16f, 0.2f, 1.0f};
constexpr Vec4 kTeal{0.1f, 0.55f, 0.62f, 1.0f};
constexpr Vec4 kCannon{0.24f, 0.28f, 0.5f, 1.0f};
constexpr Vec4 kBall{0.98f, 0.36f, 0.12f, 1.0f};
// Spikes are dark red: they stand out on a pale road and against the sky.
constexpr Vec4 kSpike{0.62f, 0.06f, 0.1f, 1.0f};

/// A root with no collider of its own: only its moving parts are dangerous.
std::unique_ptr<GameObject> TrapRoot(const std::string& name) {
  auto root = GameObject::CreateDetached(name);
  root->AddComponentWith<TrapId>([](TrapId& t) { t.id = 0; });
  return root;
}

/// A moving part that knocks racers down: a Trap-layer box trigger on a
/// kinematic body, so the trigger pair forms against the racers while the
/// part is tweened every frame. `size` is the box, `center` its local centre.
GameObject* Danger(GameObject* parent, const char* name, Vec3 localPos, Vec3 size, Vec3 center) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform()->localPosition(localPos);
  g->layer(int(LayerInGame::Trap));
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(size);
  box->center(center);
  auto* body = g->AddComponent<Rigidbody>();
  body->isKinematic(true);
  body->useGravity(false);
  return g;
}

GameObject* Marker(GameObject* parent, const char* name, Vec3 localPos, Vec3 localEuler = Vec3(0.0f)) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform()->localPosition(localPos);
  g->transform()->localEulerAngles(localEuler);
  return g;
}

const float kAcross[3] = {-1.35f, 0.0f, 1.35f};

// Three sandstone blocks across the road sink into it one after another and
// jump back up together. They sink deeper than they are tall, so a sunk
// block is well under the road.
std::unique_ptr<GameObject> SinkingBlocks() {
  auto root = TrapRoot("TrapSinkingBlocks");
  auto stone = Mat(kSandstone, "Sandstone");
  auto band = Mat(kSandDark, "SandBand");
  std::vector<Ref<GameObject>> blocks;
  for (int i = 0; i < 3; ++i) {
    GameObject* b = Danger(root.get(), "Block", Vec3(kAcross[i], 0, 0), Vec3(1.3f, 1.6f, 1.0f), Vec3(0, 0.8f, 0));
    Visual(b, "Stone", MeshFactory::RoundedBox(Vec3(1.28f, 1.6f, 1.0f), 0.14f), stone, Vec3(0, 0.8f, 0));
    Visual(b, "Band", MeshFactory::Box(Vec3(1.32f, 0.18f, 1.04f)), band, Vec3(0, 1.2f, 0));
    blocks.emplace_back(b);
  }
  // Kerb stones that stay put mark the place on the road.
  for (float x : {-2.4f, 2.4f})
    Visual(root.get(), "Kerb", MeshFactory::RoundedBox(Vec3(0.5f, 0.4f, 1.4f), 0.1f), band, Vec3(x, 0.2f, 0));
  root->AddComponentWith<Obstacle4>([&](Obstacle4& o) {
    o.movesOb = blocks;
    o.yDistance = -2.5f;
    o.timeMove = 0.25f;
  });
  return root;
}

// Iron crushers hang above the road on a gantry and slam down in turn.
std::unique_ptr<GameObject> CrusherRow() {
  auto root = TrapRoot("TrapCrusherRow");
  auto iron = Mat(kIron, "CrusherIron");
  auto dark = Mat(kIronDark, "CrusherDark");
  auto warn = Mat(kWarnYellow, "CrusherWarn");
  std::vector<Ref<GameObject>> crushers;
  for (int i = 0; i < 3; ++i) {
    GameObject* c = Danger(root.get(), "Crusher", Vec3(kAcross[i], 2.6f, 0), Vec3(1.3f, 1.2f, 1.2f), Vec3(0, 0.6f, 0));
    Visual(c, "Block", MeshFactory::RoundedBox(Vec3(1.28f, 1.1f, 1.2f), 0.08f), iron, Vec3(0, 0.65f, 0));
    Visual(c, "Stripe", MeshFactory::Box(Vec3(1.3f, 0.14f, 1.22f)), warn, Vec3(0, 0.12f, 0));
    Visual(c, "Rod", MeshFactory::Cylinder(0.12f, 2.0f, 8), dark, Vec3(0, 2.1f, 0));
    crushers.emplace_back(c);
  }
  Visual(root.get(), "Gantry", MeshFactory::Box(Vec3(5.6f, 0.35f, 0.5f)), dark, Vec3(0, 5.2f, 0));
  for (float x : {-2.7f, 2.7f})
    Visual(root.get(), "Post", MeshFactory::Box(Vec3(0.35f, 5.2f, 0.35f)), dark, Vec3(x, 2.6f, 0));
  root->AddComponentWith<ObstacleMoveChild>([&](ObstacleMoveChild& o) {
    o.movesOb = crushers;
    o.vtDistacne = Vec3(0, -2.6f, 0);
    o.timeMove = 0.35f;
    o.timeMoveBack = 0.3f;
  });
  return root;
}

// Stamp hammers across the road, started a tenth of a second apart, slam the
// road and lift again.
std::unique_ptr<GameObject> StampHammers() {
  auto root = TrapRoot("TrapStampHammers");
  auto head = Mat(kPurple, "StampHead");
  auto face = Mat(kWarnYellow, "StampFace");
  auto shaft = Mat(kSteel, "StampShaft");
  std::vector<Ref<MoveObject>> movers;
  for (int i = 0; i < 3; ++i) {
    GameObject* h = Danger(root.get(), "Stamp", Vec3(kAcross[i], 2.5f, 0), Vec3(1.2f, 1.0f, 1.0f), Vec3(0, 0.5f, 0));
    Visual(h, "Head", MeshFactory::Cylinder(0.6f, 0.9f, 16), head, Vec3(0, 0.55f, 0));
    Visual(h, "Face", MeshFactory::Cylinder(0.62f, 0.12f, 16), face, Vec3(0, 0.06f, 0));
    Visual(h, "Shaft", MeshFactory::Cylinder(0.14f, 2.6f, 8), shaft, Vec3(0, 2.3f, 0));
    movers.emplace_back(h->AddComponentWith<MoveObject>([](MoveObject& m) {
      m.distanceMove = Vec3(0, -2.5f, 0);
      m.speed = 0.2f;
      m.speedBack = 0.3f;
      m.timeDelay = 0.9f;
      m.ease = Ease::Linear;
      m.isStart = false;  // the row starts them
    }));
  }
  Visual(root.get(), "Beam", MeshFactory::RoundedBox(Vec3(5.4f, 0.4f, 0.6f), 0.1f), Mat(kIronDark, "StampBeam"),
         Vec3(0, 5.3f, 0));
  root->AddComponentWith<Obstacle12>([&](Obstacle12& o) { o.moveObjs = movers; });
  return root;
}

// Spiked pendulums hang from a high beam along the road and swing across
// it, each a little behind the one before.
std::unique_ptr<GameObject> PendulumRow() {
  auto root = TrapRoot("TrapPendulumRow");
  auto rope = Mat(kIronDark, "PendulumRope");
  auto ball = Mat(kStripeRed, "PendulumBall");
  auto spike = Mat(kSpike, "PendulumSpike");
  std::vector<Ref<RoationOnject>> swingers;
  for (float z : {-2.0f, 0.0f, 2.0f}) {
    GameObject* pivot = Marker(root.get(), "Pivot", Vec3(0, 5.5f, z), Vec3(0, 0, 65));
    Visual(pivot, "Arm", MeshFactory::Cylinder(0.08f, 4.3f, 6), rope, Vec3(0, -2.15f, 0));
    GameObject* head = Danger(pivot, "Mace", Vec3(0, -4.3f, 0), Vec3(1.1f, 1.1f, 1.1f), Vec3(0.0f));
    Visual(head, "Ball", MeshFactory::Sphere(0.55f, 14, 10), ball);
    // Cones point up: turn one out along each side of the ball.
    struct Out {
      Vec3 at, euler;
    };
    for (Out o : {Out{Vec3(0.6f, 0, 0), Vec3(0, 0, -90)}, Out{Vec3(-0.6f, 0, 0), Vec3(0, 0, 90)},
                  Out{Vec3(0, 0, 0.6f), Vec3(90, 0, 0)}, Out{Vec3(0, 0, -0.6f), Vec3(-90, 0, 0)},
                  Out{Vec3(0, -0.6f, 0), Vec3(180, 0, 0)}}) {
      GameObject* s = Visual(head, "Spike", MeshFactory::Cone(0.16f, 0.4f, 8), spike, o.at);
      s->transform()->localEulerAngles(o.euler);
    }
    swingers.emplace_back(pivot->AddComponentWith<RoationOnject>([](RoationOnject& r) {
      r.anglesRotation = Vec3(0, 0, -130);
      r.speed = 1.1f;
      r.timeDelay = 0.9f;
      r.eas = Ease::InOutSine;
      r.isPlayStart = false;  // the row starts them
    }));
  }
  Visual(root.get(), "Beam", MeshFactory::Box(Vec3(0.4f, 0.4f, 5.6f)), rope, Vec3(0, 5.7f, 0));
  root->AddComponentWith<Obstacle7>([&](Obstacle7& o) {
    o.rotations = swingers;
    o.timeDelay = 0.3f;
  });
  return root;
}

// Barrier arms across the road lift one after another, timed so that a
// racer who runs at the first opening meets the next ones open too.
std::unique_ptr<GameObject> BarrierGates() {
  auto root = TrapRoot("TrapBarrierGates");
  auto red = Mat(kStripeRed, "BarrierRed");
  auto white = Mat(palette::kWhite, "BarrierWhite");
  auto post = Mat(kIronDark, "BarrierPost");
  std::vector<Ref<RotationToAngle>> arms;
  for (float z : {-2.5f, 0.0f, 2.5f}) {
    Visual(root.get(), "Post", MeshFactory::Box(Vec3(0.5f, 1.9f, 0.5f)), post, Vec3(-3.2f, 0.95f, z));
    GameObject* pivot = Marker(root.get(), "Hinge", Vec3(-3.2f, 1.6f, z));
    GameObject* up = Marker(root.get(), "Up", Vec3(-3.2f, 1.6f, z), Vec3(0, 0, 85));
    GameObject* bar = Danger(pivot, "Bar", Vec3(0.0f), Vec3(6.4f, 0.4f, 0.4f), Vec3(3.2f, 0, 0));
    for (int k = 0; k < 8; ++k)
      Visual(bar, "Stripe", MeshFactory::Box(Vec3(0.8f, 0.3f, 0.3f)), (k % 2) ? white : red,
             Vec3(0.4f + 0.8f * k, 0, 0));
    arms.emplace_back(pivot->AddComponentWith<RotationToAngle>([&](RotationToAngle& r) {
      r.targetRotation = up->transform();
      r.speed = 0.5f;
      // Up (and down) a little longer than the run from the first arm to the
      // last takes, also in the lane near the hinges, where an arm is low longest.
      r.timeDelay = 1.2f;
      r.isPlayStart = false;  // the gates start them
    }));
  }
  root->AddComponentWith<RotationChild>([&](RotationChild& o) {
    o.objRotate = arms;
    o.timeDelay = 0.35f;
  });
  return root;
}

// Two heavy doors slide in from the sides and meet in the middle, the right
// one a moment after the left.
std::unique_ptr<GameObject> ClosingDoors() {
  auto root = TrapRoot("TrapClosingDoors");
  auto door = Mat(kTeal, "DoorPanel");
  auto edge = Mat(kWarnYellow, "DoorEdge");
  auto frame = Mat(kIronDark, "DoorFrame");
  std::vector<Ref<MoveToPoint>> doors;
  for (float side : {-1.0f, 1.0f}) {
    GameObject* d = Danger(root.get(), "Door", Vec3(side * 3.2f, 0, 0), Vec3(2.2f, 2.4f, 0.5f), Vec3(0, 1.2f, 0));
    Visual(d, "Panel", MeshFactory::RoundedBox(Vec3(2.2f, 2.4f, 0.45f), 0.08f), door, Vec3(0, 1.2f, 0));
    Visual(d, "Edge", MeshFactory::Box(Vec3(0.16f, 2.42f, 0.5f)), edge, Vec3(-side * 1.08f, 1.2f, 0));
    GameObject* shut = Marker(root.get(), "Shut", Vec3(side * 1.1f, 0, 0));
    doors.emplace_back(d->AddComponentWith<MoveToPoint>([&](MoveToPoint& m) {
      m.pointTarget = shut;
      m.speed = 0.3f;
      m.speedBack = 0.35f;
      m.timeDelay = 0.85f;
      m.isStart = false;  // the frame starts them
    }));
  }
  Visual(root.get(), "Lintel", MeshFactory::Box(Vec3(9.0f, 0.4f, 0.7f)), frame, Vec3(0, 2.8f, 0));
  root->AddComponentWith<ObstacleMoveChild2>([&](ObstacleMoveChild2& o) {
    o.objMove = doors;
    o.timeDelay = 0.3f;
  });
  return root;
}

// Spike strips pop out of the road and sink back; now and then a few of the
// spike clusters rattle, picked at random, each only once.
std::unique_ptr<GameObject> RattleSpikes() {
  auto root = TrapRoot("TrapRattleSpikes");
  auto plate = Mat(kIronDark, "SpikePlate");
  auto spike = Mat(kSpike, "Spike");
  auto slot = Mat(kWarnYellow, "SpikeSlot");
  std::vector<Ref<ShakeRotate>> clusters;
  for (float z : {-0.5f, 0.5f}) {
    Visual(root.get(), "Slot", MeshFactory::Box(Vec3(4.3f, 0.04f, 0.9f)), slot, Vec3(0, 0.02f, z));
    GameObject* strip = Danger(root.get(), "Strip", Vec3(0, -1.0f, z), Vec3(4.2f, 0.8f, 0.8f), Vec3(0, 0.4f, 0));
    Visual(strip, "Plate", MeshFactory::Box(Vec3(4.2f, 0.15f, 0.8f)), plate, Vec3(0, 0.075f, 0));
    for (float x : kAcross) {
      GameObject* c = Marker(strip, "Cluster", Vec3(x, 0.15f, 0));
      for (float dx : {-0.4f, 0.0f, 0.4f})
        Visual(c, "Spike", MeshFactory::Cone(0.16f, 0.65f, 8), spike, Vec3(dx, 0.325f, 0));
      clusters.emplace_back(c->AddComponentWith<ShakeRotate>([](ShakeRotate& s) {
        s.isPlayStart = false;  // the field picks them
        s.strengtShake = Vec3(0, 40, 0);
      }));
    }
    strip->AddComponentWith<MoveObject>([](MoveObject& m) {
      m.distanceMove = Vec3(0, 1.0f, 0);
      m.speed = 0.12f;
      m.speedBack = 0.4f;
      m.timeDelay = 0.9f;
      m.isStart = true;
    });
  }
  root->AddComponentWith<Obstacle16>([&](Obstacle16& o) { o.shakerotations = clusters; });
  return root;
}

// The ball a launcher fires: the rolling body first (its MovePath carries
// it across the road), then the path's markers, relative to the muzzle.
std::unique_ptr<GameObject> LauncherBall() {
  auto root = GameObject::CreateDetached("LauncherBall");
  GameObject* ball = Danger(root.get(), "Ball", Vec3(0, 0.6f, 0), Vec3(1.1f), Vec3(0.0f));
  Visual(ball, "Shell", MeshFactory::Sphere(0.6f, 16, 12), Mat(kBall, "BallShell"));
  Visual(ball, "Ring", MeshFactory::Torus(0.56f, 0.08f, 18, 6), Mat(palette::kWhite, "BallRing"));
  std::vector<Ref<GameObject>> points;
  for (float x : {0.0f, 3.8f, 7.8f}) points.emplace_back(Marker(root.get(), "PathPoint", Vec3(x, 0.6f, 0)));
  ball->AddComponentWith<MovePath>([&](MovePath& m) {
    m.points = points;
    m.timeMove = 1.1f;
    m.easeMove = Ease::Linear;
  });
  return root;
}

// A squat cannon beside the road pumps up and fires a ball across it once
// per pump.
std::unique_ptr<GameObject> BallLauncher() {
  auto root = TrapRoot("TrapBallLauncher");
  GameObject* base = Marker(root.get(), "Launcher", Vec3(-3.6f, 0, 0));
  Visual(base, "Foot", MeshFactory::Cylinder(0.9f, 0.3f, 16), Mat(kIronDark, "LauncherFoot"), Vec3(0, 0.15f, 0));
  GameObject* body = Marker(base, "Body", Vec3(0, 0.3f, 0));
  Visual(body, "Barrel", MeshFactory::Cylinder(0.7f, 1.2f, 16), Mat(kCannon, "LauncherBarrel"), Vec3(0, 0.6f, 0));
  Visual(body, "Rim", MeshFactory::Torus(0.7f, 0.12f, 18, 6), Mat(kMint, "LauncherRim"), Vec3(0, 1.2f, 0));
  GameObject* muzzle = Marker(root.get(), "Muzzle", Vec3(-3.6f, 0, 0));
  body->AddComponentWith<ScaleObject2>([&](ScaleObject2& s) {
    s.listScale = {Vec3(1.25f, 0.75f, 1.25f), Vec3(0.85f, 1.35f, 0.85f), Vec3(1.0f)};
    s.listTimeScale = {0.35f, 0.15f, 0.3f};
    s.listTimeDelay = {0.1f, 0.2f};
    s.easeScale = {Ease::OutQuad, Ease::OutBack, Ease::InOutSine};
    s.isLoop = true;
    s.timeDelayLoop = 1.0f;
    s.isStart = true;
    s.ballParent = muzzle;
    s.objMove = Templates::Find("LauncherBall");
  });
  return root;
}

}  // namespace

void RegisterSequencerTraps() {
  AddTemplate("TrapSinkingBlocks", SinkingBlocks);
  AddTemplate("TrapCrusherRow", CrusherRow);
  AddTemplate("TrapStampHammers", StampHammers);
  AddTemplate("TrapPendulumRow", PendulumRow);
  AddTemplate("TrapBarrierGates", BarrierGates);
  AddTemplate("TrapClosingDoors", ClosingDoors);
  AddTemplate("TrapRattleSpikes", RattleSpikes);
  AddTemplate("LauncherBall", LauncherBall);
  AddTemplate("TrapBallLauncher", BallLauncher);
}

}  // namespace content
