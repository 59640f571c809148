// Traps that show the trigger props at work: the road mark a striking
// hammer leaves, and a ferry that carries racers over a strip of water.
#include <algorithm>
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
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameDefine.h"
#include "obstacles/MoveObject.h"
#include "world/LevelData.h"
#include "world/TriggerProps.h"

using namespace engine;

namespace content {

namespace {

constexpr Vec4 kRaft{0.66f, 0.46f, 0.26f, 1.0f};
constexpr Vec4 kRaftEdge{0.95f, 0.78f, 0.2f, 1.0f};
constexpr Vec4 kFloat{0.95f, 0.3f, 0.25f, 1.0f};
constexpr Vec4 kWater{0.2f, 0.55f, 0.9f, 1.0f};
constexpr Vec4 kWaterDeep{0.05f, 0.2f, 0.45f, 1.0f};
constexpr Vec4 kBank{0.5f, 0.46f, 0.42f, 1.0f};

// The ferry: water from the root to kFerryGap ahead, a raft kRaftLength long
// that waits at the near bank, crosses, waits at the far bank and returns.
constexpr float kFerryGap = 8.0f;
constexpr float kRaftLength = 3.5f;
constexpr float kWaterLevel = -0.6f;

GameObject* BoxTrigger(GameObject* parent, const char* name, LayerInGame layer, const std::string& tag, Vec3 size,
                       Vec3 center) {
  GameObject* g = GameObject::Create(name, parent);
  g->layer(int(layer));
  g->tag(tag);
  auto* box = g->AddComponent<BoxCollider>();
  box->isTrigger(true);
  box->size(size);
  box->center(center);
  return g;
}

/// The dent a strike leaves: a dark round blot with cracks running out of
/// it, white (the sprite's colour tints it) with the shape in alpha.
std::shared_ptr<Texture> DentTexture() {
  constexpr int kSize = 64;
  return Texture::Deferred(kSize, kSize, [](std::vector<uint8_t>& px) {
    px.assign(size_t(kSize) * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float dx = (float(x) + 0.5f) / kSize * 2.0f - 1.0f, dy = (float(y) + 0.5f) / kSize * 2.0f - 1.0f;
        const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
        // Seven cracks of uneven length around a blot of radius 0.45.
        const float crack = std::pow(std::abs(std::cos(a * 3.5f + 0.6f)), 40.0f) * (0.5f + 0.2f * std::sin(a * 5.0f));
        const float edge = 0.45f + crack;
        float alpha = std::clamp((edge - r) / 0.06f, 0.0f, 1.0f);
        if (r < 0.45f) alpha *= 0.75f + 0.25f * (r / 0.45f);  // the middle a little lighter, pressed in
        px[(size_t(y) * kSize + size_t(x)) * 4 + 3] = uint8_t(alpha * 255.0f);
      }
  });
}

std::unique_ptr<GameObject> Ferry() {
  auto root = GameObject::CreateDetached("TrapFerry");
  root->AddComponentWith<CourseGap>([](CourseGap& g) { g.length = kFerryGap; });
  root->AddComponentWith<TrapId>([](TrapId& t) { t.id = 0; });
  const float wide = kRoadWidth + 6.0f;

  // Off the road's rails just before the water, back on the next road just past it.
  BoxTrigger(root.get(), "LeaveRoad", LayerInGame::ChangeRoadFollow, TagName(TagInGame::UnfollowRoad),
             Vec3(kRoadWidth + 1.0f, 3.0f, 0.4f), Vec3(0, 1.5f, -1.2f));
  BoxTrigger(root.get(), "JoinRoad", LayerInGame::ChangeRoadFollow, TagName(TagInGame::FollowNewRoad),
             Vec3(kRoadWidth + 1.0f, 3.0f, 0.4f), Vec3(0, 1.5f, kFerryGap + 0.4f));

  GameObject* water = Visual(root.get(), "Water", MeshFactory::Plane(Vec2(wide, kFerryGap)), nullptr,
                             Vec3(0, kWaterLevel, kFerryGap * 0.5f));
  auto waterMat = Material::Create(ShaderKind::Water, kWater, "Water");
  waterMat->SetColor("_DeepColor", kWaterDeep);
  water->GetComponent<MeshRenderer>()->material(waterMat);
  for (float side : {-1.0f, 1.0f})
    Visual(root.get(), "Bank", MeshFactory::Box(Vec3(0.6f, 1.2f, kFerryGap)), Mat(kBank, "Bank"),
           Vec3(side * (wide * 0.5f + 0.3f), -0.5f, kFerryGap * 0.5f));
  // Whoever falls in is out of the race until the checkpoint; no push, the water just takes them.
  BoxTrigger(root.get(), "Drown", LayerInGame::Trap, TagName(TagInGame::TrapNotAddForce), Vec3(wide, 2.0f, kFerryGap),
             Vec3(0, kWaterLevel - 1.1f, kFerryGap * 0.5f));

  // The raft: a solid deck on Road (the AI's ground rays find it) and the
  // carry trigger above it. No body of its own: a kinematic deck would drag
  // the racers by friction on top of carrying them as their parent, so they
  // would run ahead of the raft and off it; a moved static collider is where
  // the raft is and pushes nobody. The racers' bodies make the pairs.
  GameObject* raft = GameObject::Create("Raft", root.get());
  raft->layer(int(LayerInGame::Road));
  auto* deck = raft->AddComponent<BoxCollider>();
  deck->size(Vec3(kRoadWidth, 0.4f, kRaftLength));
  deck->center(Vec3(0, -0.2f, kRaftLength * 0.5f));
  raft->AddComponentWith<MoveObject>([](MoveObject& m) {
    m.distanceMove = Vec3(0.0f, 0.0f, kFerryGap - kRaftLength);
    m.speed = 2.5f;
    m.speedBack = 2.5f;
    m.timeDelay = 2.0f;
    m.ease = Ease::InOutSine;
    m.isStart = true;
  });
  GameObject* carry = BoxTrigger(raft, "Carry", LayerInGame::ChangceParent, "",
                                 Vec3(kRoadWidth + 0.4f, 1.0f, kRaftLength), Vec3(0, 0.4f, kRaftLength * 0.5f));
  carry->AddComponentWith<TrapChangeParent>([raft](TrapChangeParent& t) { t.parentSet = raft->transform(); });
  Visual(raft, "Deck", MeshFactory::RoundedBox(Vec3(kRoadWidth, 0.35f, kRaftLength), 0.08f), Mat(kRaft, "Raft"),
         Vec3(0, -0.18f, kRaftLength * 0.5f));
  for (float z : {0.12f, kRaftLength - 0.12f})
    Visual(raft, "Edge", MeshFactory::Box(Vec3(kRoadWidth, 0.06f, 0.2f)), Mat(kRaftEdge, "RaftEdge"),
           Vec3(0, 0.02f, z));
  for (float x : {-1.0f, 1.0f})
    for (float z : {0.6f, kRaftLength - 0.6f})
      Visual(raft, "Float", MeshFactory::Sphere(0.35f, 10, 6), Mat(kFloat, "Float"),
             Vec3(x * (kRoadWidth * 0.5f - 0.3f), -0.45f, z));
  MakeFadeable(raft);
  return root;
}

}  // namespace

void RegisterPlayTraps() {
  // The dark mark a hammer leaves on the road (spawned by HitRoad, never placed by a level).
  AddTemplate("HitMark", [] {
    auto g = GameObject::CreateDetached("HitMark");
    static const std::shared_ptr<Texture> dent = DentTexture();
    g->AddComponentWith<SpriteRenderer>([](SpriteRenderer& s) {
      s.texture(dent);
      s.billboard(false);
      s.size(Vec2(1.6f, 1.6f));
      s.color(Vec4(0, 0, 0, 1));
    });
    return g;
  });
  AddTemplate("TrapFerry", Ferry);
}

}  // namespace content
