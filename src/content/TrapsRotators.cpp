// Trap templates driven by the rotators. Each root stands on the road's
// centre line at the point it guards (+z along the road, +y up). The
// dangerous parts carry Trap-layer triggers on kinematic bodies; every cycle
// they leave the look-ahead box of a waiting racer (|x| < 2.5, 0 < y < 2)
// for at least 0.8 s and block it for well under 1.8 s at a stretch.
//
// Rotations are world Euler angles with Z applied first, so a z angle turns
// a part about the road's direction (across the road) and an x angle about
// the road's width (along it), however the level turns the trap.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/Course.h"
#include "content/TemplateKit.h"
#include "content/Traps.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFactory.h"
#include "game/GameDefine.h"
#include "obstacles/MovePath.h"
#include "obstacles/Obstacle33.h"
#include "obstacles/Obstacle5.h"
#include "obstacles/RoationOnject.h"
#include "obstacles/RotateCircleY.h"
#include "obstacles/RotateObject.h"
#include "obstacles/RotationMultiAngle.h"
#include "obstacles/RotationToAngle.h"
#include "obstacles/ShakeRotate.h"
#include "world/LevelData.h"

using namespace engine;

namespace content {

namespace {

constexpr Vec4 kIron{0.3f, 0.32f, 0.38f, 1.0f};
constexpr Vec4 kSteel{0.7f, 0.74f, 0.8f, 1.0f};
constexpr Vec4 kGold{0.98f, 0.76f, 0.2f, 1.0f};
constexpr Vec4 kRed{0.88f, 0.18f, 0.2f, 1.0f};
constexpr Vec4 kPurple{0.55f, 0.3f, 0.85f, 1.0f};
constexpr Vec4 kTeal{0.15f, 0.7f, 0.72f, 1.0f};
constexpr Vec4 kOrange{1.0f, 0.55f, 0.12f, 1.0f};
constexpr Vec4 kWhite{0.97f, 0.97f, 0.95f, 1.0f};
constexpr Vec4 kLime{0.55f, 0.85f, 0.2f, 1.0f};
constexpr Vec4 kWood{0.6f, 0.4f, 0.22f, 1.0f};
constexpr Vec4 kPink{0.98f, 0.45f, 0.65f, 1.0f};
constexpr Vec4 kNavy{0.15f, 0.2f, 0.45f, 1.0f};
// Spikes are dark red: they stand out on a pale road and against the sky.
constexpr Vec4 kSpike{0.62f, 0.06f, 0.1f, 1.0f};

std::unique_ptr<GameObject> TrapRoot(const std::string& name) {
  auto root = GameObject::CreateDetached(name);
  root->AddComponent<TrapId>();
  return root;
}

GameObject* Node(GameObject* parent, const char* name, Vec3 localPos, Vec3 localEuler = Vec3(0.0f)) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform()->localPosition(localPos);
  g->transform()->localEulerAngles(localEuler);
  return g;
}

void Kinematic(GameObject* g) {
  g->AddComponentWith<Rigidbody>([](Rigidbody& b) { b.isKinematic(true); });
}

/// A part the rotators turn (visuals and danger triggers hang under it).
GameObject* Moving(GameObject* parent, const char* name, Vec3 localPos, Vec3 localEuler = Vec3(0.0f)) {
  return Node(parent, name, localPos, localEuler);
}

/// A Trap-layer trigger box under a moving part, on a kinematic body of its
/// own: the body makes the moving trigger meet racers and the road, and on
/// its own object the trigger keeps the Trap layer the racers test.
GameObject* Danger(GameObject* part, const char* name, Vec3 size, Vec3 localPos) {
  GameObject* g = Node(part, name, localPos);
  g->layer(int(LayerInGame::Trap));
  Kinematic(g);
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(size);
  return g;
}

GameObject* Turned(GameObject* g, Vec3 euler) {
  g->transform()->localEulerAngles(euler);
  return g;
}

/// Two posts beside the road and a beam over it, the frame of a hanging swing.
void Gantry(GameObject* root, float height, const std::shared_ptr<Material>& mat) {
  for (float side : {-1.0f, 1.0f}) {
    Visual(root, "Post", MeshFactory::Box(Vec3(0.35f, height, 0.35f)), mat, Vec3(side * 3.3f, height * 0.5f, 0.0f));
    Visual(root, "Foot", MeshFactory::Box(Vec3(0.8f, 0.2f, 1.0f)), mat, Vec3(side * 3.3f, 0.1f, 0.0f));
  }
  Visual(root, "Beam", MeshFactory::Box(Vec3(7.0f, 0.4f, 0.5f)), mat, Vec3(0.0f, height + 0.2f, 0.0f));
}

constexpr float kPivotY = 5.6f;
constexpr float kArm = 4.5f;
constexpr float kSideAngle = 75.0f;  // raised far enough that the head clears 2 m

/// A hammer hanging from `pivot`: a shaft and a head across its swing.
GameObject* HangingHammer(GameObject* pivot, Vec4 headColour, const char* matName) {
  Visual(pivot, "Shaft", MeshFactory::Cylinder(0.12f, kArm, 8), Mat(kWood, "HammerShaft"), Vec3(0, -kArm * 0.5f, 0));
  GameObject* head = Visual(pivot, "Head", MeshFactory::RoundedBox(Vec3(1.3f, 1.0f, 1.1f), 0.15f),
                            Mat(headColour, matName), Vec3(0, -kArm, 0));
  Visual(head, "BandL", MeshFactory::Box(Vec3(0.14f, 1.04f, 1.14f)), Mat(kSteel, "HammerBand"), Vec3(-0.45f, 0, 0));
  Visual(head, "BandR", MeshFactory::Box(Vec3(0.14f, 1.04f, 1.14f)), Mat(kSteel, "HammerBand"), Vec3(0.45f, 0, 0));
  Danger(pivot, "HeadHit", Vec3(1.3f, 1.0f, 1.1f), Vec3(0, -kArm, 0));
  return head;
}

// A hammer that swings across the road from one raised side to the other,
// resting up at each side (RotationToAngle, goal given by a marker).
std::unique_ptr<GameObject> SwingHammer() {
  auto root = TrapRoot("TrapSwingHammer");
  Gantry(root.get(), kPivotY, Mat(kNavy, "SwingGantry"));
  GameObject* pivot = Moving(root.get(), "Pivot", Vec3(0, kPivotY, 0), Vec3(0, 0, -kSideAngle));
  Turned(Visual(pivot, "Axle", MeshFactory::Cylinder(0.25f, 0.7f, 12), Mat(kSteel, "Axle")), Vec3(90, 0, 0));
  Visual(pivot, "Hub", MeshFactory::Sphere(0.3f), Mat(kGold, "Hub"));
  HangingHammer(pivot, kRed, "SwingHead");
  GameObject* goal = Node(root.get(), "SwingGoal", Vec3(0, kPivotY, 0), Vec3(0, 0, kSideAngle));
  pivot->AddComponentWith<RotationToAngle>([&](RotationToAngle& r) {
    r.targetRotation = goal->transform();
    r.eas = Ease::InOutSine;
    r.speed = 1.2f;
    // Long enough up at a side for a racer that starts as the head leaves
    // its line to be past before it comes down on the other lane.
    r.timeDelay = 1.3f;
  });
  return root;
}

// A pendulum resting raised at the left; its frame shivers as a warning,
// then the hammer swings through to the right and back (ShakeRotate).
std::unique_ptr<GameObject> PendulumShake() {
  auto root = TrapRoot("TrapPendulumShake");
  Gantry(root.get(), kPivotY, Mat(kPurple, "PendulumGantry"));
  GameObject* frame = Node(root.get(), "Shaker", Vec3(0, kPivotY, 0));
  Visual(frame, "Bell", MeshFactory::Cone(0.45f, 0.6f, 12), Mat(kGold, "PendulumBell"), Vec3(0, 0.05f, 0));
  GameObject* arm = Moving(frame, "Arm", Vec3(0.0f), Vec3(0, 0, -kSideAngle));
  GameObject* head = HangingHammer(arm, kOrange, "PendulumHead");
  Visual(head, "Spike", MeshFactory::Cone(0.25f, 0.6f, 8), Mat(kSpike, "PendulumSpike"), Vec3(0, -0.75f, 0))
      ->transform()
      ->localEulerAngles(Vec3(180, 0, 0));
  frame->AddComponentWith<ShakeRotate>([&](ShakeRotate& s) {
    s.objectRotation = arm->transform();
    s.anglesRotation = Vec3(0, 0, 2.0f * kSideAngle);
    s.eas = Ease::InOutSine;
    s.timeRote = 1.0f;
    s.timeRoteBack = 1.0f;
    s.timeShake = 0.6f;
    s.timeDelayRoteBack = 1.3f;         // up at the right: the opening of the lanes on that side
    s.strengtShake = Vec3(0, 0, 6.0f);  // a shiver of the raised hammer, not a swing
    s.timeDelayStart = 1.0f;
  });
  return root;
}

// A windmill of two arms turning over the road about its direction: an arm
// sweeps the road, then both stand high and leave a gap (RotateObject).
std::unique_ptr<GameObject> SpinBar() {
  auto root = TrapRoot("TrapSpinBar");
  auto mast = Mat(kIron, "SpinMast");
  Visual(root.get(), "Mast", MeshFactory::Box(Vec3(0.4f, 3.2f, 0.4f)), mast, Vec3(3.4f, 1.6f, 0.6f));
  Visual(root.get(), "Boom", MeshFactory::Box(Vec3(3.6f, 0.3f, 0.3f)), mast, Vec3(1.6f, 3.0f, 0.6f));
  GameObject* rotor = Moving(root.get(), "Rotor", Vec3(0, 3.0f, 0));
  Turned(Visual(rotor, "Hub", MeshFactory::Cylinder(0.4f, 0.5f, 14), Mat(kGold, "SpinHub")), Vec3(90, 0, 0));
  auto bar = Mat(kLime, "SpinBar");
  auto tip = Mat(kRed, "SpinTip");
  for (float side : {-1.0f, 1.0f}) {
    Visual(rotor, "Arm", MeshFactory::RoundedBox(Vec3(0.35f, 2.6f, 0.35f), 0.1f), bar, Vec3(0, side * 1.5f, 0));
    Visual(rotor, "Tip", MeshFactory::Sphere(0.3f), tip, Vec3(0, side * 2.65f, 0));
    Danger(rotor, "ArmHit", Vec3(0.5f, 2.8f, 0.5f), Vec3(0, side * 1.55f, 0));
  }
  rotor->AddComponentWith<RotateObject>([](RotateObject& r) { r.speed = 2.0f; });
  return root;
}

// A turntable set into the road: its top carries racers (a Road surface
// with a carrier child), and two rim walls turn in quarter steps between
// the road's sides (open) and across it (closed) (RotateCircleY).
std::unique_ptr<GameObject> Turntable() {
  auto root = TrapRoot("TrapTurntable");
  constexpr float kRadius = 2.7f;
  Visual(root.get(), "Pit", MeshFactory::Cylinder(kRadius + 0.2f, 0.3f, 32), Mat(kIron, "TurntablePit"),
         Vec3(0, -0.17f, 0));
  GameObject* table = Moving(root.get(), "Table", Vec3(0.0f));
  table->layer(int(LayerInGame::Road));
  Kinematic(table);
  Visual(table, "Top", MeshFactory::Cylinder(kRadius, 0.3f, 32), Mat(kTeal, "TurntableTop"), Vec3(0, -0.13f, 0));
  Visual(table, "Stripe", MeshFactory::Box(Vec3(2.0f * kRadius - 0.4f, 0.02f, 0.3f)), Mat(kWhite, "TurntableStripe"),
         Vec3(0, 0.03f, 0));
  auto* top = table->AddComponent<BoxCollider>();
  top->size(Vec3(3.8f, 0.3f, 3.8f));
  top->center(Vec3(0, -0.13f, 0));
  Node(table, "Carrier", Vec3(0, 0.02f, 0));
  auto wall = Mat(kPink, "TurntableWall");
  for (float side : {-1.0f, 1.0f}) {
    // Resting beside the road: the walls stand at x = +-kRadius.
    GameObject* w = Node(table, "Wall", Vec3(side * (kRadius - 0.2f), 0.0f, 0.0f));
    Visual(w, "Panel", MeshFactory::RoundedBox(Vec3(0.35f, 1.6f, 3.6f), 0.12f), wall, Vec3(0, 0.8f, 0));
    Visual(w, "Cap", MeshFactory::Box(Vec3(0.45f, 0.15f, 3.7f)), Mat(kGold, "TurntableCap"), Vec3(0, 1.65f, 0));
    Danger(w, "WallHit", Vec3(0.4f, 1.7f, 3.6f), Vec3(0, 0.85f, 0));
  }
  table->AddComponentWith<RotateCircleY>([](RotateCircleY& c) {
    c.angleY = {0.0f, 90.0f};
    c.timeRotates = {0.0f, 0.5f};
    c.timeDelays = {0.0f, 0.0f};
    c.eases = {Ease::Unset, Ease::InOutQuad};
    c.delayLoop = 0.9f;
    c.isStart = true;
  });
  return root;
}

// A boom barrier at the roadside that drops across the road, lifts, dips
// halfway as a feint and drops again (RotationMultiAngle through three
// rest angles given by markers).
std::unique_ptr<GameObject> BoomGate() {
  auto root = TrapRoot("TrapBoomGate");
  constexpr float kPivotX = -2.9f, kHeight = 1.0f, kLength = 5.4f;
  Visual(root.get(), "Box", MeshFactory::RoundedBox(Vec3(0.8f, 1.3f, 0.8f), 0.1f), Mat(kNavy, "GateBox"),
         Vec3(kPivotX - 0.2f, 0.65f, 0.0f));
  Visual(root.get(), "Rest", MeshFactory::Box(Vec3(0.2f, 1.0f, 0.2f)), Mat(kIron, "GateRest"),
         Vec3(kPivotX + kLength - 0.2f, 0.5f, 0.0f));
  // Starts at the feint's angle, so that the first drop is like every later one.
  GameObject* boom = Moving(root.get(), "Boom", Vec3(kPivotX, kHeight, 0.0f), Vec3(0, 0, 60.0f));
  auto red = Mat(kRed, "BoomRed"), white = Mat(kWhite, "BoomWhite");
  for (int i = 0; i < 6; ++i)
    Visual(boom, "Stripe", MeshFactory::Box(Vec3(kLength / 6.0f, 0.22f, 0.22f)), i % 2 ? white : red,
           Vec3((float(i) + 0.5f) * kLength / 6.0f, 0, 0));
  Danger(boom, "BoomHit", Vec3(kLength, 0.5f, 0.5f), Vec3(kLength * 0.5f, 0, 0));
  std::vector<Ref<Transform>> rests;
  for (float a : {0.0f, 80.0f, 60.0f})
    rests.push_back(Node(root.get(), "BoomRest", Vec3(kPivotX, kHeight, 0.0f), Vec3(0, 0, a))->transform());
  boom->AddComponentWith<RotationMultiAngle>([&](RotationMultiAngle& m) {
    m.angles = rests;
    m.eases = {Ease::OutBounce, Ease::InOutSine, Ease::OutQuad};
    m.durations = {0.4f, 0.5f, 0.3f};
    m.timeDelay = {0.5f, 1.2f, 0.3f};
    m.delayLoop = 0.2f;
  });
  return root;
}

// A spiked drum on a tall arm, lying along the road, that rolls across it
// from one raised side to the other and back, resting up at each side
// (RoationOnject: a fixed turn from where it stands, and back).
std::unique_ptr<GameObject> RollerSwing() {
  auto root = TrapRoot("TrapRollerSwing");
  Gantry(root.get(), kPivotY, Mat(kWood, "RollerGantry"));
  GameObject* arm = Moving(root.get(), "Arm", Vec3(0, kPivotY, 0), Vec3(0, 0, -kSideAngle));
  Visual(arm, "Rod", MeshFactory::Cylinder(0.1f, kArm, 8), Mat(kIron, "RollerRod"), Vec3(0, -kArm * 0.5f, 0));
  Turned(Visual(arm, "Axle", MeshFactory::Cylinder(0.12f, 2.2f, 8), Mat(kIron, "RollerAxle"), Vec3(0, -kArm, 0)),
         Vec3(90, 0, 0));
  Turned(Visual(arm, "Drum", MeshFactory::Cylinder(0.55f, 1.8f, 16), Mat(kOrange, "RollerDrum"), Vec3(0, -kArm, 0)),
         Vec3(90, 0, 0));
  auto spike = Mat(kSpike, "RollerSpike");
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 6; ++k) {
      const float a = float(k) * 60.0f + float(i) * 30.0f;
      const float r = 0.68f;
      Turned(Visual(arm, "Spike", MeshFactory::Cone(0.14f, 0.36f, 6), spike,
                    Vec3(r * std::cos(a * kDeg2Rad), -kArm + r * std::sin(a * kDeg2Rad), -0.6f + 0.6f * float(i))),
             Vec3(0, 0, a - 90.0f));
    }
  Danger(arm, "DrumHit", Vec3(1.6f, 1.6f, 2.0f), Vec3(0, -kArm, 0));
  arm->AddComponentWith<RoationOnject>([](RoationOnject& r) {
    r.anglesRotation = Vec3(0, 0, 2.0f * kSideAngle);
    r.eas = Ease::InOutSine;
    r.speed = 1.1f;
    r.timeDelay = 0.9f;  // the rest up at either side
  });
  return root;
}

/// The wheel the bat sends across the road: the root is placed at the
/// bat's foot; its first child rolls through the markers beside it.
std::unique_ptr<GameObject> BatWheel() {
  auto root = GameObject::CreateDetached("BatWheel");
  GameObject* wheel = Moving(root.get(), "Wheel", Vec3(0.0f));
  Turned(Visual(wheel, "Tyre", MeshFactory::Torus(0.5f, 0.22f, 20, 8), Mat(kIron, "BatTyre")), Vec3(0, 0, 90));
  Turned(Visual(wheel, "Rim", MeshFactory::Cylinder(0.42f, 0.3f, 14), Mat(kGold, "BatRim")), Vec3(0, 0, 90));
  Danger(wheel, "WheelHit", Vec3(0.6f, 1.4f, 1.4f), Vec3(0.0f));
  std::vector<Ref<GameObject>> path;
  for (Vec3 p : {Vec3(0.0f), Vec3(-2.5f, 0.0f, 0.0f), Vec3(-6.5f, 0.0f, 0.0f), Vec3(-8.0f, -1.5f, 0.0f)})
    path.push_back(Node(root.get(), "Roll", p));
  wheel->AddComponentWith<MovePath>([&](MovePath& m) {
    m.points = path;
    m.timeMove = 1.3f;
    m.easeMove = Ease::Linear;
  });
  return root;
}

// A giant bat at the roadside that swings down and sends a wheel rolling
// across the road halfway through its swing, then lifts again (Obstacle33).
std::unique_ptr<GameObject> WheelBat() {
  auto root = TrapRoot("TrapWheelBat");
  constexpr float kSide = 3.9f;
  Visual(root.get(), "Stand", MeshFactory::Box(Vec3(0.6f, 3.4f, 0.6f)), Mat(kIron, "BatStand"),
         Vec3(kSide + 0.6f, 1.7f, 0.0f));
  // Raised outwards at rest; its swing ends just short of the road.
  GameObject* pivot = Moving(root.get(), "Bat", Vec3(kSide, 3.2f, 0.0f), Vec3(0, 0, 60.0f));
  Visual(pivot, "Handle", MeshFactory::Cylinder(0.14f, 1.8f, 8), Mat(kWood, "BatHandle"), Vec3(0, -0.9f, 0));
  Visual(pivot, "Barrel", MeshFactory::Capsule(0.42f, 1.6f, 12, 4), Mat(kLime, "BatBarrel"), Vec3(0, -2.3f, 0));
  GameObject* launch = Node(root.get(), "Launch", Vec3(kSide - 0.6f, 0.72f, 0.0f));
  GameObject* goal = Node(root.get(), "BatGoal", Vec3(kSide, 3.2f, 0.0f), Vec3(0, 0, -8.0f));
  GameObject* wheel = Templates::Find("BatWheel");
  pivot->AddComponentWith<Obstacle33>([&](Obstacle33& o) {
    o.targetRotation = goal->transform();
    o.eas = Ease::InOutSine;
    o.speed = 1.0f;
    o.timeDelay = 0.3f;
    o.wheel = wheel;
    o.parentWheel = launch;
    o.isLoop = true;
    o.delayLoop = 1.2f;
  });
  return root;
}

// A big wheel turning over the road about its direction, carrying two
// gondolas that hang upright as they sweep down across the road (Obstacle5).
std::unique_ptr<GameObject> Carousel() {
  auto root = TrapRoot("TrapCarousel");
  constexpr float kHub = 3.7f, kRadius = 2.7f;
  auto frame = Mat(kIron, "CarouselFrame");
  // Posts beside the road and an axle beam overhead, behind the wheel.
  for (float side : {-1.0f, 1.0f})
    Visual(root.get(), "Post", MeshFactory::Box(Vec3(0.35f, kHub + 0.3f, 0.35f)), frame,
           Vec3(side * 3.4f, (kHub + 0.3f) * 0.5f, -0.7f));
  Visual(root.get(), "Beam", MeshFactory::Box(Vec3(7.1f, 0.35f, 0.35f)), frame, Vec3(0, kHub, -0.7f));
  Turned(Visual(root.get(), "Axle", MeshFactory::Cylinder(0.15f, 0.7f, 10), Mat(kSteel, "CarouselAxle")),
         Vec3(90, 0, 0))
      ->transform()
      ->localPosition(Vec3(0, kHub, -0.35f));
  GameObject* wheel = Moving(root.get(), "Wheel", Vec3(0, kHub, 0));
  Turned(Visual(wheel, "Hub", MeshFactory::Cylinder(0.35f, 0.6f, 12), Mat(kWhite, "CarouselHub")), Vec3(90, 0, 0));
  std::vector<Ref<Transform>> seats;
  const Vec4 colours[2] = {kRed, kTeal};
  for (int i = 0; i < 2; ++i) {
    const float s = i == 0 ? 1.0f : -1.0f;
    Visual(wheel, "Spoke", MeshFactory::Box(Vec3(0.15f, kRadius, 0.15f)), frame, Vec3(0, s * kRadius * 0.5f, 0));
    GameObject* seat = Moving(wheel, "Gondola", Vec3(0, s * kRadius, 0));
    Visual(seat, "Cabin", MeshFactory::RoundedBox(Vec3(1.1f, 0.9f, 1.0f), 0.2f), Mat(colours[i], "Gondola"),
           Vec3(0, -0.5f, 0));
    Visual(seat, "Roof", MeshFactory::Cone(0.7f, 0.4f, 10), Mat(kWhite, "GondolaRoof"), Vec3(0, 0.15f, 0));
    Danger(seat, "GondolaHit", Vec3(1.1f, 1.3f, 1.0f), Vec3(0, -0.35f, 0));
    seats.push_back(seat->transform());
  }
  wheel->AddComponentWith<Obstacle5>([&](Obstacle5& o) {
    o.speed = 1.6f;
    o.chilsRotate = seats;
  });
  return root;
}

}  // namespace

void RegisterRotatorTraps() {
  AddTemplate("TrapSwingHammer", SwingHammer);
  AddTemplate("TrapPendulumShake", PendulumShake);
  AddTemplate("TrapSpinBar", SpinBar);
  AddTemplate("TrapTurntable", Turntable);
  AddTemplate("TrapBoomGate", BoomGate);
  AddTemplate("TrapRollerSwing", RollerSwing);
  AddTemplate("BatWheel", BatWheel);
  AddTemplate("TrapWheelBat", WheelBat);
  AddTemplate("TrapCarousel", Carousel);
}

}  // namespace content
