// Checkpoints, camera triggers, traps and trigger pieces; the road pieces,
// the start platform and the finish are in RoadPieces.cpp.
#include <cmath>

#include "content/Course.h"
#include "content/Palette.h"
#include "content/TemplateKit.h"
#include "content/Traps.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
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

// Registers, under fixed names, the builders that make checkpoints, hammers and trigger pieces.
// Each builder returns a new root that the caller owns. Apart from the lifting hammer, the pieces
// made here start as a TriggerPiece, whose layer and tag tell them apart, and get a component when
// they carry data. RegisterCourseTemplates is the single way in, and it also runs the registration
// of the road pieces and four further trap groups.
constexpr Vec4 kHammer{0.85f, 0.2f, 0.25f, 1.0f};
constexpr Vec4 kWood{0.55f, 0.38f, 0.22f, 1.0f};

// The hammer's head and handle on `g`, which carries the Trap trigger.
void HammerLook(GameObject* g) {
  // The 2.6 long handle is centred at 2.3, so it runs from 1.0 to 3.6 and starts in the middle of
  // the head, which covers 0.5 to 1.5.
  Visual(g, "Handle", MeshFactory::Cylinder(0.12f, 2.6f, 8), Mat(kWood, "Wood"), Vec3(0, 2.3f, 0));
  Visual(g, "Head", MeshFactory::RoundedBox(Vec3(1.4f, 1.0f, 1.0f), 0.12f), Mat(kHammer, "Hammer"), Vec3(0, 1.0f, 0));
  MakeFadeable(g);
}

// Here the trigger, the TrapId and the visible parts share one root. The two templates built from
// it differ only in name and tag.
std::unique_ptr<GameObject> Hammer(const std::string& name, const std::string& tag) {
  auto root = TriggerPiece(name, LayerInGame::Trap, tag, Vec3(1.4f, 2.0f, 1.4f));
  root->AddComponentWith<TrapId>([](TrapId& t) { t.id = 0; });
  HammerLook(root.get());
  return root;
}

// `root` picks one of two exclusive modes: true sets isSetRootPosition, false sets
// isChangePosition. For example, TriggerOffsetLeft passes false with (-1.5, 0), so it gets
// isChangePosition and that target.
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

void RegisterCourseTemplates() {
  RegisterRoadPieces();

  AddTemplate("Checkpoint", [] {
    auto g = TriggerPiece("Checkpoint", LayerInGame::ReviveInfor, "");
    g->AddComponent<RevivePosition>();
    // Stands 0.3 outside the road's edge; the centre height of 1.2 is half the pole's 2.4, which
    // puts its foot at height 0.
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
    // Layer, trigger box and MoveObject all go on the child, so the part that hits travels with
    // the part that is seen while the root keeps still.
    hammer->layer(int(LayerInGame::Trap));
    auto* box = hammer->AddComponent<BoxCollider>();
    box->isTrigger(true);
    box->size(Vec3(1.4f, 2.0f, 1.4f));
    // With a height of 2.0, a centre at 1.0 makes the box reach from the child's origin up to 2.0.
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

  AddTemplate("TriggerNextRoad", [] {
    return TriggerPiece("TriggerNextRoad", LayerInGame::ChangeRoadFollow, TagName(TagInGame::FollowNewRoad));
  });
  AddTemplate("TriggerUnfollowRoad", [] {
    return TriggerPiece("TriggerUnfollowRoad", LayerInGame::ChangeRoadFollow, TagName(TagInGame::UnfollowRoad));
  });
  AddTemplate("TriggerIncrease", [] {
    return TriggerPiece("TriggerIncrease", LayerInGame::ChangeRoadFollow, TagName(TagInGame::Increase));
  });
  struct StatePiece {
    const char* name;
    StateAnim state;
  };
  for (StatePiece p : {StatePiece{"TriggerSlide", StateAnim::SlideAll}, StatePiece{"TriggerNormal", StateAnim::Normal},
                       StatePiece{"TriggerClimb", StateAnim::ClimbAll}, StatePiece{"TriggerStair", StateAnim::StairAll},
                       StatePiece{"TriggerCrawl", StateAnim::CrawlAll}, StatePiece{"TriggerSit", StateAnim::SitAll}}) {
    // Name and tag are copied into strings that the builder captures by value, because `p` is gone
    // once the loop moves on and the builder can be called much later.
    const std::string name = p.name;
    const std::string tag = StateAnimName(p.state);
    AddTemplate(name, [name, tag] { return TriggerPiece(name, LayerInGame::ChangeState, tag); });
  }
  AddTemplate("TriggerOffsetLeft", [] { return OffsetPiece("TriggerOffsetLeft", false, Vec2(-1.5f, 0.0f)); });
  AddTemplate("TriggerOffsetRoot", [] { return OffsetPiece("TriggerOffsetRoot", true, Vec2(0.0f)); });
  RegisterMoverTraps();
  RegisterRotatorTraps();
  RegisterSequencerTraps();
  RegisterPlayTraps();
}

}  // namespace content
