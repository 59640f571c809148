// The road pieces: every template of the catalogue's "roads" list, the start
// platform and the finish. A piece runs along +z of its object from its
// origin (its entry); the next piece of a chain starts at its exit, which is
// the end of its spline path unless the piece holds a child named "Exit"
// (the climbing wall, whose racers leave the path and come back higher up).
// A piece that changes how racers move carries its own state triggers as
// children, so a level only lays the piece and the junction trigger after it.
#include <cmath>

#include "content/Course.h"
#include "content/Palette.h"
#include "content/TemplateKit.h"
#include "engine/audio/AudioSurface.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplinePath.h"
#include "game/GameDefine.h"
#include "obstacles/MoveObject.h"
#include "racers/CharacterController.h"
#include "world/CameraInfo.h"
#include "world/ChangerThemeRoad.h"
#include "world/LevelData.h"

using namespace engine;

namespace content {

namespace {

constexpr Vec4 kRoadTop{0.93f, 0.93f, 0.96f, 1.0f};
constexpr Vec4 kRoadSide{0.98f, 0.45f, 0.35f, 1.0f};
constexpr Vec4 kSlideTop{0.45f, 0.75f, 0.98f, 1.0f};
constexpr Vec4 kWall{0.62f, 0.58f, 0.72f, 1.0f};
constexpr Vec4 kGrip{0.95f, 0.78f, 0.25f, 1.0f};
constexpr Vec4 kBar{0.35f, 0.35f, 0.4f, 1.0f};
constexpr Vec4 kWood{0.55f, 0.38f, 0.22f, 1.0f};

struct RoadLook {
  Vec4 top = kRoadTop;
  /// Along the path (0..1): no surface here, racers need something else to stand on.
  float gapFrom = 2.0f, gapTo = 2.0f;
};

std::unique_ptr<GameObject> RoadPiece(const std::string& name, int id, std::vector<Vec3> points,
                                      const RoadLook& look = {}) {
  auto root = GameObject::CreateDetached(name);
  root->layer(int(LayerInGame::Road));
  auto* path = root->AddComponent<SplinePath>();
  path->points(std::move(points));
  root->AddComponentWith<Road>([&](Road& r) {
    r.id = id;
    r.splinePath = path;
  });
  // Sample the path about every metre for the look and the surface; a gap
  // splits both into two runs.
  const int n = std::max(2, int(std::ceil(path->Length())) + 1);
  std::vector<std::vector<RoadSample>> runs(1);
  std::vector<Vec3> verts;
  std::vector<int> idx;
  int runStart = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / double(n - 1);
    if (t > look.gapFrom && t < look.gapTo) {
      if (!runs.back().empty()) runs.emplace_back();
      runStart = int(verts.size());
      continue;
    }
    const SplineSample s = path->EvaluateLocal(t);
    runs.back().push_back({s.position, s.right, s.up});
    verts.push_back(s.position - s.right * (kRoadWidth * 0.5f));
    verts.push_back(s.position + s.right * (kRoadWidth * 0.5f));
    if (int(verts.size()) - runStart >= 4) {
      const int a = int(verts.size()) - 4, b = a + 1, c = a + 2, d = a + 3;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  }
  RoadRibbonSettings settings;
  settings.width = kRoadWidth;
  for (size_t r = 0; r < runs.size(); ++r) {
    if (runs[r].size() < 2) continue;
    GameObject* holder = r == 0 ? root.get() : GameObject::Create("Surface" + std::to_string(r), root.get());
    auto* renderer = holder->AddComponent<MeshRenderer>();
    renderer->mesh(MeshFactory::RoadRibbon(runs[r], settings));
    renderer->materials({Mat(look.top, "RoadTop"), Mat(kRoadSide, "RoadSide")});
  }
  root->AddComponent<MeshCollider>()->SetMesh(std::move(verts), std::move(idx));
  return root;
}

std::vector<Vec3> Straight(float length) { return {{0, 0, 0}, {0, 0, length * 0.5f}, {0, 0, length}}; }

// A circular arc of `degrees` to the `side` (-1 left, +1 right), sampled every 15 degrees.
std::vector<Vec3> Arc(float side, float radius, float degrees) {
  std::vector<Vec3> p;
  const int steps = std::max(2, int(std::ceil(degrees / 15.0f)));
  for (int i = 0; i <= steps; ++i) {
    const float a = float(i) / float(steps) * glm::radians(degrees);
    p.emplace_back(side * (radius - radius * std::cos(a)), 0.0f, radius * std::sin(a));
  }
  return p;
}

// A straight run of `length` that drops (or climbs) `rise` between `flat` at either end.
std::vector<Vec3> Slope(float length, float rise, float flat) {
  return {{0, 0, 0}, {0, 0, flat}, {0, rise, length - flat}, {0, rise, length}};
}

// A trigger box child of `piece` standing on `pos` (`size` is the full box).
GameObject* TriggerChild(GameObject* piece, const std::string& name, LayerInGame layer, const std::string& tag,
                         Vec3 pos, Vec3 size = Vec3(kRoadWidth + 1.0f, 3.0f, 0.6f)) {
  GameObject* g = GameObject::Create(name, piece);
  g->layer(int(layer));
  g->tag(tag);
  g->transform()->localPosition(pos);
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(size);
  box->center(Vec3(0.0f, size.y * 0.5f, 0.0f));
  return g;
}

// A state trigger child across the road at `z` (standing on height `y`).
GameObject* StateTrigger(GameObject* piece, StateAnim state, float z, float y = 0.0f,
                         Vec3 size = Vec3(kRoadWidth + 1.0f, 3.0f, 0.6f)) {
  return TriggerChild(piece, std::string("State") + StateAnimName(state), LayerInGame::ChangeState,
                      StateAnimName(state), Vec3(0.0f, y, z), size);
}

// Where a state trigger moves racers off their lane (`y` up, or `x` aside), or back to it.
void ShiftLane(GameObject* trigger, std::optional<Vec2> to) {
  trigger->AddComponentWith<ChangeOffset>([&](ChangeOffset& o) {
    if (!to) {
      o.isSetRootPosition = true;
      return;
    }
    o.isChangePosition = true;
    o.isPosX = to->x != 0.0f;
    o.isPosY = to->y != 0.0f;
    o.offsetPositon = *to;
  });
}

GameObject* ChildTrigger(GameObject* piece, const char* name, LayerInGame layer, TagInGame tag, Vec3 pos,
                         Vec3 size = Vec3(kRoadWidth + 1.0f, 3.0f, 0.6f)) {
  return TriggerChild(piece, name, layer, TagName(tag), pos, size);
}

// Where the next piece starts and which way it heads (degrees about +y).
void Exit(GameObject* piece, Vec3 pos, float turn = 0.0f) {
  GameObject* g = GameObject::Create("Exit", piece);
  g->transform()->localPosition(pos);
  g->transform()->localRotation(Euler(Vec3(0.0f, turn, 0.0f)));
}

// A curve ends exactly on its arc's end, turned by exactly its angle.
std::unique_ptr<GameObject> Curve(const std::string& name, int id, float side, float radius, float degrees) {
  auto g = RoadPiece(name, id, Arc(side, radius, degrees));
  const float a = glm::radians(degrees);
  Exit(g.get(), Vec3(side * (radius - radius * std::cos(a)), 0.0f, radius * std::sin(a)), side * degrees);
  return g;
}

// Stairs up: the racers keep their speed, in the stair pose.
std::unique_ptr<GameObject> Stairs(int id) {
  constexpr float kRise = 3.0f, kLength = 18.0f, kFlat = 3.0f;
  auto g = RoadPiece("RoadStairs", id, Slope(kLength, kRise, kFlat));
  // The steps are road the racers see underfoot: they take the theme's road look.
  Visual(g.get(), "Steps", MeshFactory::Stairs(Vec3(kRoadWidth - 0.2f, kRise, kLength - 2.0f * kFlat), 10),
         Mat(kWall, "Steps"), Vec3(0.0f, -0.05f, kLength * 0.5f))
      ->AddComponent<ChangerThemeRoad>();
  StateTrigger(g.get(), StateAnim::StairAll, kFlat - 0.8f);
  StateTrigger(g.get(), StateAnim::Normal, kLength - kFlat + 0.8f, kRise);
  return g;
}

// A slide down: once on it racers cannot stop until its end.
std::unique_ptr<GameObject> Slide(int id) {
  constexpr float kDrop = -4.0f, kLength = 26.0f, kFlat = 3.0f;
  RoadLook look;
  look.top = kSlideTop;
  auto g = RoadPiece("RoadSlide", id, Slope(kLength, kDrop, kFlat), look);
  StateTrigger(g.get(), StateAnim::SlideAll, kFlat - 1.0f);
  StateTrigger(g.get(), StateAnim::Normal, kLength - 1.5f, kDrop);
  return g;
}

// A wall across the road: racers leave the path at its foot, climb straight
// up (world +z and up: the piece must lie along +z), and join the next road
// on top, which starts at the Exit.
std::unique_ptr<GameObject> ClimbWall(int id) {
  constexpr float kGround = 10.0f, kHeight = 4.0f, kFace = 9.4f, kTop = 2.0f;
  auto g = RoadPiece("RoadClimbWall", id, Straight(kGround));
  Visual(g.get(), "Wall", MeshFactory::Box(Vec3(kRoadWidth + 0.6f, kHeight, kTop)), Mat(kWall, "Wall"),
         Vec3(0.0f, kHeight * 0.5f, kFace + kTop * 0.5f));
  for (int i = 0; i < 4; ++i)
    for (float x : {-1.2f, 0.0f, 1.2f})
      Visual(g.get(), "Grip", MeshFactory::Box(Vec3(0.3f, 0.15f, 0.15f)), Mat(kGrip, "Grip"),
             Vec3(x + (i % 2 ? 0.3f : -0.3f), 0.7f + float(i) * 0.9f, kFace - 0.05f));
  ChildTrigger(g.get(), "LeaveRoad", LayerInGame::ChangeRoadFollow, TagInGame::UnfollowRoad, Vec3(0, 0, kFace - 2.0f));
  // Lower than the wall: a racer that has left it at the top, moving on, must not touch it again.
  StateTrigger(g.get(), StateAnim::ClimbAll, kFace - 0.3f, 0.0f, Vec3(kRoadWidth + 1.0f, kHeight - 1.0f, 0.6f));
  // High enough that a racer takes it only once its feet are about level with the top.
  StateTrigger(g.get(), StateAnim::Normal, kFace - 0.3f, kHeight + 1.6f, Vec3(kRoadWidth + 1.0f, 1.0f, 3.0f));
  Exit(g.get(), Vec3(0.0f, kHeight, kFace + kTop - 0.4f));
  return g;
}

std::unique_ptr<GameObject> CrawlTunnel(int id) {
  constexpr float kLength = 20.0f;
  auto g = RoadPiece("RoadCrawlTunnel", id, Straight(kLength));
  const auto wall = Mat(kWall, "Tunnel");
  Visual(g.get(), "Roof", MeshFactory::Box(Vec3(kRoadWidth + 0.6f, 0.3f, kLength - 4.0f)), wall,
         Vec3(0.0f, 1.35f, kLength * 0.5f));
  for (float x : {-1.0f, 1.0f})
    Visual(g.get(), "Side", MeshFactory::Box(Vec3(0.3f, 1.2f, kLength - 4.0f)), wall,
           Vec3(x * (kRoadWidth * 0.5f + 0.15f), 0.6f, kLength * 0.5f));
  StateTrigger(g.get(), StateAnim::CrawlAll, 1.0f);
  StateTrigger(g.get(), StateAnim::Normal, kLength - 1.0f);
  return g;
}

// Bars overhead: racers hang from them (a metre up) and swing along.
std::unique_ptr<GameObject> SwingBars(int id) {
  constexpr float kLength = 24.0f;
  auto g = RoadPiece("RoadSwingBars", id, Straight(kLength));
  const auto bar = Mat(kBar, "Bar");
  for (float z = 3.0f; z < kLength - 2.0f; z += 2.0f) {
    GameObject* v =
        Visual(g.get(), "Bar", MeshFactory::Cylinder(0.07f, kRoadWidth + 0.4f, 6), bar, Vec3(0.0f, 3.9f, z));
    v->transform()->localRotation(Euler(Vec3(0.0f, 0.0f, 90.0f)));
  }
  for (float x : {-1.0f, 1.0f})
    Visual(g.get(), "Post", MeshFactory::Box(Vec3(0.2f, 4.0f, kLength - 4.0f)), bar,
           Vec3(x * (kRoadWidth * 0.5f + 0.3f), 2.0f, kLength * 0.5f));
  ShiftLane(StateTrigger(g.get(), StateAnim::SwingAll, 2.0f), Vec2(0.0f, 1.0f));
  ShiftLane(StateTrigger(g.get(), StateAnim::Normal, kLength - 1.5f), std::nullopt);
  return g;
}

// A ledge along a wall on the right: racers step against the wall and cling on.
std::unique_ptr<GameObject> Cling(int id) {
  constexpr float kLength = 24.0f;
  auto g = RoadPiece("RoadCling", id, Straight(kLength));
  Visual(g.get(), "Wall", MeshFactory::Box(Vec3(0.5f, 4.0f, kLength - 4.0f)), Mat(kWall, "Wall"),
         Vec3(kRoadWidth * 0.5f + 0.25f, 2.0f, kLength * 0.5f));
  ShiftLane(StateTrigger(g.get(), StateAnim::ClingAll, 2.0f), Vec2(1.5f, 0.0f));
  ShiftLane(StateTrigger(g.get(), StateAnim::Normal, kLength - 1.5f), std::nullopt);
  return g;
}

// Low beams: racers stopping under them crouch.
std::unique_ptr<GameObject> Crouch(int id) {
  constexpr float kLength = 20.0f;
  auto g = RoadPiece("RoadCrouch", id, Straight(kLength));
  const auto wood = Mat(kWood, "Beam");
  for (float z = 4.0f; z < kLength - 3.0f; z += 3.0f)
    Visual(g.get(), "Beam", MeshFactory::Box(Vec3(kRoadWidth + 0.6f, 0.3f, 0.4f)), wood, Vec3(0.0f, 1.9f, z));
  StateTrigger(g.get(), StateAnim::CrouchStop, 2.0f);
  StateTrigger(g.get(), StateAnim::Normal, kLength - 1.5f);
  return g;
}

// A seated ride down a chute at 14 units a second; no stopping on it.
std::unique_ptr<GameObject> SitRide(int id) {
  constexpr float kLength = 40.0f, kDrop = -2.0f;
  RoadLook look;
  look.top = kSlideTop;
  auto g = RoadPiece("RoadSitRide", id, Slope(kLength, kDrop, 3.0f), look);
  const auto rail = Mat(kBar, "Rail");
  for (float x : {-1.0f, 1.0f}) {
    GameObject* v = Visual(g.get(), "Rail", MeshFactory::Cylinder(0.08f, kLength - 6.0f, 6), rail,
                           Vec3(x * 1.6f, 0.6f + kDrop * 0.5f, kLength * 0.5f));
    v->transform()->localRotation(Euler(Vec3(90.0f - glm::degrees(std::atan2(-kDrop, kLength - 6.0f)), 0.0f, 0.0f)));
  }
  StateTrigger(g.get(), StateAnim::SitAll, 2.0f);
  StateTrigger(g.get(), StateAnim::Normal, kLength - 1.5f, kDrop);
  return g;
}

// A gap in the road that a raft swinging from side to side carries racers
// across: they ride it (parented) from its front edge to the far side.
std::unique_ptr<GameObject> MovingPlatform(int id) {
  constexpr float kLength = 30.0f, kFrom = 8.0f, kTo = 22.0f;
  RoadLook look;
  look.gapFrom = kFrom / kLength;
  look.gapTo = kTo / kLength;
  auto g = RoadPiece("RoadMovingPlatform", id, Straight(kLength), look);
  GameObject* raft = GameObject::Create("Raft", g.get());
  raft->transform()->localPosition(Vec3(-0.4f, 0.0f, (kFrom + kTo) * 0.5f));
  raft->AddComponentWith<MoveObject>([](MoveObject& m) {
    m.distanceMove = Vec3(0.8f, 0.0f, 0.0f);
    m.speed = 1.6f;
    m.speedBack = 1.6f;
    m.timeDelay = 0.2f;
    m.ease = Ease::InOutSine;
    m.isStart = true;
  });
  // The deck reaches onto the road at both ends, so an AI racer's look for
  // ground just ahead always finds the deck until it has stepped off.
  const float raftLength = kTo - kFrom + 3.0f;
  raft->transform()->localPosition(Vec3(-0.4f, 0.0f, (kFrom + kTo) * 0.5f + 1.0f));
  GameObject* deck = Visual(raft, "Deck", MeshFactory::Box(Vec3(kRoadWidth + 0.4f, 0.4f, raftLength)),
                            Mat(kWood, "Raft"), Vec3(0.0f, -0.18f, 0.0f));
  deck->layer(int(LayerInGame::Road));
  auto* solid = deck->AddComponent<BoxCollider>();
  solid->size(Vec3(kRoadWidth + 0.4f, 0.4f, raftLength));
  // Racers ride as children of the boarding trigger: room for all three.
  ChildTrigger(raft, "Board", LayerInGame::ChangceParent, TagInGame::SetParent,
               Vec3(0.0f, 0.0f, -raftLength * 0.5f + 1.0f), Vec3(kRoadWidth + 0.4f, 3.0f, 0.6f))
      ->ReserveChildren(3);
  ChildTrigger(g.get(), "Leave", LayerInGame::ChangceParent, TagInGame::ResetParent, Vec3(0.0f, 0.0f, kTo + 1.0f));
  return g;
}

// A narrow bridge: every racer is brought to the middle, then back to its lane.
std::unique_ptr<GameObject> NarrowBridge(int id) {
  constexpr float kLength = 24.0f;
  auto g = RoadPiece("RoadNarrowBridge", id, Straight(kLength));
  const auto rope = Mat(kWood, "Rope");
  for (float x : {-1.0f, 1.0f})
    Visual(g.get(), "Rope", MeshFactory::Box(Vec3(0.12f, 0.12f, kLength - 4.0f)), rope,
           Vec3(x * 0.9f, 1.0f, kLength * 0.5f));
  auto narrow = [&](float z, std::optional<Vec2> to) {
    GameObject* t = TriggerChild(g.get(), "Lane", LayerInGame::ChangceStateOffset, "", Vec3(0, 0, z));
    t->AddComponentWith<ChangeOffset>([&](ChangeOffset& o) {
      if (to) {
        o.isChangePosition = true;
        o.isPosY = false;
        o.offsetPositon = *to;
      } else {
        o.isSetRootPosition = true;
      }
    });
  };
  narrow(1.5f, Vec2(0.0f));
  narrow(kLength - 1.5f, std::nullopt);
  return g;
}

}  // namespace

void RegisterRoadPieces() {
  // Indices follow the catalogue's "roads" list (levels refer to them by index).
  AddTemplate("RoadStraight", [] { return RoadPiece("RoadStraight", 0, Straight(kStraightLength)); });
  AddTemplate("RoadCurveLeft", [] { return Curve("RoadCurveLeft", 1, -1.0f, kCurveRadius, 90.0f); });
  AddTemplate("RoadCurveRight", [] { return Curve("RoadCurveRight", 2, 1.0f, kCurveRadius, 90.0f); });
  AddTemplate("RoadRamp", [] { return RoadPiece("RoadRamp", 3, Slope(20.0f, 3.0f, 4.0f)); });
  AddTemplate("RoadStraightShort", [] { return RoadPiece("RoadStraightShort", 4, Straight(15.0f)); });
  AddTemplate("RoadStraightLong", [] { return RoadPiece("RoadStraightLong", 5, Straight(45.0f)); });
  AddTemplate("RoadCurveGentleLeft", [] { return Curve("RoadCurveGentleLeft", 6, -1.0f, 40.0f, 45.0f); });
  AddTemplate("RoadCurveGentleRight", [] { return Curve("RoadCurveGentleRight", 7, 1.0f, 40.0f, 45.0f); });
  AddTemplate("RoadRampDown", [] { return RoadPiece("RoadRampDown", 8, Slope(20.0f, -3.0f, 4.0f)); });
  AddTemplate("RoadStairs", [] { return Stairs(9); });
  AddTemplate("RoadSlide", [] { return Slide(10); });
  AddTemplate("RoadClimbWall", [] { return ClimbWall(11); });
  AddTemplate("RoadCrawlTunnel", [] { return CrawlTunnel(12); });
  AddTemplate("RoadSwingBars", [] { return SwingBars(13); });
  AddTemplate("RoadCling", [] { return Cling(14); });
  AddTemplate("RoadCrouch", [] { return Crouch(15); });
  AddTemplate("RoadSitRide", [] { return SitRide(16); });
  AddTemplate("RoadMovingPlatform", [] { return MovingPlatform(17); });
  AddTemplate("RoadNarrowBridge", [] { return NarrowBridge(18); });
}

GameObject* CreateTarget(GameObject* parent) {
  GameObject* g = GameObject::Create("Target", parent);
  g->layer(int(LayerInGame::Target));
  GameObject* effect = GameObject::Create("WinEffect", g);
  Visual(effect, "Confetti", MeshFactory::Torus(1.2f, 0.15f), Mat(palette::kAccent, "Confetti"), Vec3(0, 3.5f, 0));
  effect->SetActive(false);
  Visual(g, "Arch", MeshFactory::Box(Vec3(kRoadWidth + 1.0f, 0.4f, 0.4f)), Mat(palette::kBanner, "Arch"),
         Vec3(0, 3.2f, 0));
  for (float x : {-1.0f, 1.0f})
    Visual(g, "Pillar", MeshFactory::Box(Vec3(0.3f, 3.2f, 0.3f)), Mat(palette::kBanner, "Arch"),
           Vec3(x * (kRoadWidth * 0.5f + 0.35f), 1.6f, 0));
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(Vec3(kRoadWidth + 1.0f, 3.0f, 1.0f));
  box->center(Vec3(0, 1.5f, 0));
  g->AddComponentWith<CameraInfo>([](CameraInfo& c) { c.stateCamera = StateCamera::Win; });
  return g;
}

GameObject* CreateStartPlatform(GameObject* parent) {
  GameObject* g = GameObject::Create("StartRoad", parent);
  g->layer(int(LayerInGame::Road));
  // A wooden deck: the first steps of every race knock on planks.
  g->AddComponentWith<AudioSurface>([](AudioSurface& s) { s.surface = "wood"; });
  Visual(g, "Platform", MeshFactory::Box(Vec3(kRoadWidth + 2.0f, 0.4f, 6.0f)), Mat(palette::kMuted, "Platform"),
         Vec3(0, -0.2f, -2.0f))
      ->AddComponent<ChangerThemeRoad>();
  // Solid, so a look down from a racer on the deck finds it.
  auto* deck = g->AddComponent<BoxCollider>();
  deck->size(Vec3(kRoadWidth + 2.0f, 0.4f, 6.0f));
  deck->center(Vec3(0, -0.2f, -2.0f));
  return g;
}

}  // namespace content
