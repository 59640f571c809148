// Road pieces, checkpoints, camera triggers, traps and trigger pieces.
// Roads run along +z of their object from its origin; a piece's end is
// where the next one of the chain starts (straight: 30 ahead; curves: a
// quarter circle of radius 15 ending 15 to the side; ramp: 20 ahead, 3 up).
#include <cmath>

#include "content/Course.h"
#include "content/Palette.h"
#include "content/TemplateKit.h"
#include "content/Traps.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplinePath.h"
#include "game/GameDefine.h"
#include "obstacles/MoveObject.h"
#include "racers/CharacterController.h"
#include "world/CameraInfo.h"
#include "world/LevelData.h"

using namespace engine;

namespace content {

namespace {

constexpr Vec4 kRoadTop{0.93f, 0.93f, 0.96f, 1.0f};
constexpr Vec4 kRoadSide{0.98f, 0.45f, 0.35f, 1.0f};
constexpr Vec4 kHammer{0.85f, 0.2f, 0.25f, 1.0f};
constexpr Vec4 kWood{0.55f, 0.38f, 0.22f, 1.0f};

std::unique_ptr<GameObject> RoadPiece(const std::string& name, int id, std::vector<Vec3> points) {
  auto root = GameObject::CreateDetached(name);
  root->layer(int(LayerInGame::Road));
  auto* path = root->AddComponent<SplinePath>();
  path->points(std::move(points));
  auto* road = root->AddComponentWith<Road>([&](Road& r) {
    r.id = id;
    r.splinePath = path;
  });
  (void)road;
  // Sample the path about every metre for the look and the surface.
  const int n = std::max(2, int(std::ceil(path->Length())) + 1);
  std::vector<RoadSample> samples;
  std::vector<Vec3> verts;
  std::vector<int> idx;
  for (int i = 0; i < n; ++i) {
    const SplineSample s = path->EvaluateLocal(double(i) / double(n - 1));
    samples.push_back({s.position, s.right, s.up});
    verts.push_back(s.position - s.right * (kRoadWidth * 0.5f));
    verts.push_back(s.position + s.right * (kRoadWidth * 0.5f));
    if (i > 0) {
      const int a = 2 * (i - 1), b = a + 1, c = a + 2, d = a + 3;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  }
  auto* renderer = root->AddComponent<MeshRenderer>();
  RoadRibbonSettings settings;
  settings.width = kRoadWidth;
  renderer->mesh(MeshFactory::RoadRibbon(samples, settings));
  renderer->materials({Mat(kRoadTop, "RoadTop"), Mat(kRoadSide, "RoadSide")});
  root->AddComponent<MeshCollider>()->SetMesh(std::move(verts), std::move(idx));
  return root;
}

std::vector<Vec3> Arc(float side) {
  std::vector<Vec3> p;
  for (int i = 0; i <= 6; ++i) {
    const float a = float(i) / 6.0f * 1.5707964f;
    p.emplace_back(side * (kCurveRadius - kCurveRadius * std::cos(a)), 0.0f, kCurveRadius * std::sin(a));
  }
  return p;
}

// The hammer's head and handle on `g`, which carries the Trap trigger.
void HammerLook(GameObject* g) {
  Visual(g, "Handle", MeshFactory::Cylinder(0.12f, 2.6f, 8), Mat(kWood, "Wood"), Vec3(0, 2.3f, 0));
  Visual(g, "Head", MeshFactory::RoundedBox(Vec3(1.4f, 1.0f, 1.0f), 0.12f), Mat(kHammer, "Hammer"), Vec3(0, 1.0f, 0));
  MakeFadeable(g);
}

std::unique_ptr<GameObject> Hammer(const std::string& name, const std::string& tag) {
  auto root = TriggerPiece(name, LayerInGame::Trap, tag, Vec3(1.4f, 2.0f, 1.4f));
  root->AddComponentWith<TrapId>([](TrapId& t) { t.id = 0; });
  HammerLook(root.get());
  return root;
}

std::unique_ptr<GameObject> OffsetPiece(const std::string& name, bool root, Vec2 target) {
  auto g = TriggerPiece(name, LayerInGame::ChangceStateOffset, "");
  g->AddComponentWith<ChangeOffset>([&](ChangeOffset& o) {
    o.isSetRootPosition = root;
    o.isChangePosition = !root;
    o.isPosY = false;
    o.offsetPositon = target;
  });
  return g;
}

}  // namespace

void SetUpCollisionMatrix() {
  GameDefine::RegisterLayers();
  const int ground = int(LayerInGame::PlayerOnGround);
  for (LayerInGame l : {LayerInGame::Player, LayerInGame::Enemy, LayerInGame::PlayerOnGround})
    Physics::IgnoreLayerCollision(ground, int(l));
  // The player's fade probe looks for obstacles only: the roads' triangle
  // meshes and the course's own trigger pieces would cost a pair each step.
  const int fade = int(LayerInGame::PlayerCheckFade);
  for (LayerInGame l : {LayerInGame::Player, LayerInGame::Enemy, LayerInGame::Road, LayerInGame::PlayerOnGround,
                        LayerInGame::ChangeState, LayerInGame::ChangceStateOffset, LayerInGame::ChangeRoadFollow,
                        LayerInGame::ReviveInfor, LayerInGame::CameraState, LayerInGame::Target, LayerInGame::Coins,
                        LayerInGame::PlayerCheckFade})
    Physics::IgnoreLayerCollision(fade, int(l));
}

void RegisterCourseTemplates() {
  AddTemplate("RoadStraight", [] { return RoadPiece("RoadStraight", 0, {{0, 0, 0}, {0, 0, kStraightLength * 0.5f}, {0, 0, kStraightLength}}); });
  AddTemplate("RoadCurveLeft", [] { return RoadPiece("RoadCurveLeft", 1, Arc(-1.0f)); });
  AddTemplate("RoadCurveRight", [] { return RoadPiece("RoadCurveRight", 2, Arc(1.0f)); });
  AddTemplate("RoadRamp", [] { return RoadPiece("RoadRamp", 3, {{0, 0, 0}, {0, 0, 4}, {0, 3, 16}, {0, 3, 20}}); });

  AddTemplate("Checkpoint", [] {
    auto g = TriggerPiece("Checkpoint", LayerInGame::ReviveInfor, "");
    g->AddComponent<RevivePosition>();
    Visual(g.get(), "Flag", MeshFactory::Cylinder(0.08f, 2.4f, 6), Mat(palette::kGo, "Flag"),
           Vec3(kRoadWidth * 0.5f + 0.3f, 1.2f, 0));
    return g;
  });
  AddTemplate("CameraTrigger", [] {
    auto g = TriggerPiece("CameraTrigger", LayerInGame::CameraState, "");
    g->AddComponent<CameraInfo>();
    return g;
  });

  AddTemplate("TrapHammer", [] { return Hammer("TrapHammer", ""); });
  AddTemplate("TrapHammerNoForce", [] { return Hammer("TrapHammerNoForce", TagName(TagInGame::TrapNotAddForce)); });
  // A hammer that lifts clear of the road and slams down again, on a loop.
  // The root stays where the level puts it (the mark trigger on the road
  // with it); the hammer itself moves.
  AddTemplate("TrapHammerLift", [] {
    auto root = GameObject::CreateDetached("TrapHammerLift");
    root->AddComponentWith<TrapId>([](TrapId& t) { t.id = 0; });
    GameObject* hammer = GameObject::Create("Hammer", root.get());
    hammer->layer(int(LayerInGame::Trap));
    auto* box = hammer->AddComponent<BoxCollider>();
    box->isTrigger(true);
    box->size(Vec3(1.4f, 2.0f, 1.4f));
    box->center(Vec3(0.0f, 1.0f, 0.0f));
    HammerLook(hammer);
    hammer->AddComponentWith<MoveObject>([](MoveObject& m) {
      m.distanceMove = Vec3(0.0f, 3.2f, 0.0f);
      m.speed = 0.5f;
      m.speedBack = 0.35f;
      m.timeDelay = 1.2f;
      m.isStart = true;
    });
    // Just above the road, so the mark lies on it rather than in it.
    AddRoadStrike(root.get(), Vec3(0.0f, 0.02f, 0.0f), Vec3(1.2f, 0.3f, 1.2f));
    return root;
  });

  AddTemplate("TriggerNextRoad", [] { return TriggerPiece("TriggerNextRoad", LayerInGame::ChangeRoadFollow, TagName(TagInGame::FollowNewRoad)); });
  AddTemplate("TriggerUnfollowRoad", [] { return TriggerPiece("TriggerUnfollowRoad", LayerInGame::ChangeRoadFollow, TagName(TagInGame::UnfollowRoad)); });
  AddTemplate("TriggerIncrease", [] { return TriggerPiece("TriggerIncrease", LayerInGame::ChangeRoadFollow, TagName(TagInGame::Increase)); });
  struct StatePiece {
    const char* name;
    StateAnim state;
  };
  for (StatePiece p : {StatePiece{"TriggerSlide", StateAnim::SlideAll}, StatePiece{"TriggerNormal", StateAnim::Normal},
                       StatePiece{"TriggerClimb", StateAnim::ClimbAll}, StatePiece{"TriggerStair", StateAnim::StairAll},
                       StatePiece{"TriggerCrawl", StateAnim::CrawlAll}, StatePiece{"TriggerSit", StateAnim::SitAll}}) {
    const std::string name = p.name;
    const std::string tag = StateAnimName(p.state);
    AddTemplate(name, [name, tag] { return TriggerPiece(name, LayerInGame::ChangeState, tag); });
  }
  AddTemplate("TriggerOffsetLeft", [] { return OffsetPiece("TriggerOffsetLeft", false, Vec2(-1.5f, 0.0f)); });
  AddTemplate("TriggerOffsetRoot", [] { return OffsetPiece("TriggerOffsetRoot", true, Vec2(0.0f)); });

  RegisterPlayTraps();
}

GameObject* CreateTarget(GameObject* parent) {
  GameObject* g = GameObject::Create("Target", parent);
  g->layer(int(LayerInGame::Target));
  GameObject* effect = GameObject::Create("WinEffect", g);
  Visual(effect, "Confetti", MeshFactory::Torus(1.2f, 0.15f), Mat(palette::kAccent, "Confetti"), Vec3(0, 3.5f, 0));
  effect->SetActive(false);
  Visual(g, "Arch", MeshFactory::Box(Vec3(kRoadWidth + 1.0f, 0.4f, 0.4f)), Mat(palette::kBanner, "Arch"),
         Vec3(0, 3.2f, 0));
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
  Visual(g, "Platform", MeshFactory::Box(Vec3(kRoadWidth + 2.0f, 0.4f, 6.0f)), Mat(palette::kMuted, "Platform"),
         Vec3(0, -0.2f, -2.0f));
  return g;
}

}  // namespace content
