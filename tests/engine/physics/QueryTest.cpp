// Ray casts, box casts and overlaps: masks, triggers, freshness, shapes.
#include "PhysicsTestUtil.h"

#include "engine/core/Log.h"

using namespace engine;
using namespace physics_test;

namespace {

// Layers are indices, while queries take bit masks, so a layer is passed as 1 << kTrap.
constexpr int kTrap = 9;
constexpr int kRoad = 12;

struct QueryTest : ::testing::Test {
  TestWorld world;
};

}  // namespace

TEST_F(QueryTest, RaycastRespectsTheMaskAndHitsTriggersUnlessTold) {
  // Unit boxes at z 3 and 6 put their near faces at 2.5 and 5.5, which are the distances expected
  // below.
  GameObject* trigger = MakeBox("trigger", Vec3(0, 0, 3), Body::Static, true, kTrap);
  GameObject* wall = MakeBox("wall", Vec3(0, 0, 6), Body::Static, false, kRoad);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.0f));
  EXPECT_EQ(hit.transform(), trigger->transform());
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

  // The trigger is nearer but its layer is not in the mask, so the ray goes through it to the
  // wall.
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.0f, 1 << kRoad));
  EXPECT_EQ(hit.transform(), wall->transform());
  ASSERT_TRUE(
      Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.0f, Physics::kAllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.transform(), wall->transform());
  // This switch is global and applies to casts that pass no trigger option. It is turned back on
  // because the RaycastAll below expects to find the trigger.
  Physics::queriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.0f));
  EXPECT_EQ(hit.transform(), wall->transform());
  Physics::queriesHitTriggers(true);

  // The trigger's face is at 2.5, so a reach of 2.4 ends just before it.
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 2.4f)) << "short of the trigger";
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, -1), 100.0f)) << "behind the origin";
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 100.0f, 1 << 3)) << "empty layer";
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 3), Vec3(0, 0, 1), hit, 100.0f));
  EXPECT_EQ(hit.transform(), wall->transform()) << "a ray starting inside a collider passes out of it";

  // Results are expected nearest first, one for each collider along the ray.
  auto all = Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100.0f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].transform(), trigger->transform());
  EXPECT_EQ(all[1].transform(), wall->transform());
  EXPECT_NEAR(all[1].distance, 5.5f, 1e-3f);
}

TEST_F(QueryTest, CastsSeeObjectsMovedByCodeSinceTheLastStep) {
  GameObject* box = MakeBox("box", Vec3(0, 0, 5), Body::Kinematic, true, kTrap);
  GameObject* still = MakeBox("still", Vec3(10, 0, 5), Body::Static, false);
  Steps(world, 1);
  // No step runs after these moves. A cast working from the last step's poses would still find the
  // box at z 5 and nothing behind the origin.
  box->transform()->position(Vec3(0, 0, -5));
  still->transform()->position(Vec3(0, 0, 8));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.transform(), still->transform());
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, -1), hit));
  EXPECT_EQ(hit.transform(), box->transform());
  // A collider added this frame is there for a cast at once.
  GameObject* fresh = MakeBox("fresh", Vec3(0, 5, 0), Body::Static, false);
  // No step has run since this collider was created, so the cast itself has to bring it into the
  // world.
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 1, 0), hit));
  EXPECT_EQ(hit.transform(), fresh->transform());
}

TEST_F(QueryTest, BoxCastFindsATrapAheadOnlyOnItsLayer) {
  // The AI's look-ahead: a unit box from 1 above the racer along its forward.
  GameObject* ahead = MakeBox("ahead", Vec3(0, 1, 2.8f), Body::Kinematic, true, kTrap);
  MakeBox("behind", Vec3(0, 1, -2.8f), Body::Kinematic, true, kTrap);
  MakeBox("other layer", Vec3(0, 1, 2.2f), Body::Static, false, kRoad);
  const int trapMask = 1 << kTrap;
  RaycastHit hit;
  // The size argument is half extents, so the box spans 2 and its front starts at z 1. The trap's
  // face is at 2.3, leaving 1.3 to travel: a reach of 1.5 finds it and 1.2 does not.
  ASSERT_TRUE(Physics::BoxCast(Vec3(0, 1, 0), Vec3(1), Vec3(0, 0, 1), hit, Identity(), 1.5f, trapMask));
  EXPECT_EQ(hit.transform(), ahead->transform());
  EXPECT_NEAR(hit.distance, 1.3f, 0.02f) << "front face 2.3 minus the box's half depth 1";
  EXPECT_NEAR(hit.point.z, 2.3f, 0.02f);
  EXPECT_FALSE(Physics::BoxCast(Vec3(0, 1, 0), Vec3(1), Vec3(0, 0, 1), Identity(), 1.2f, trapMask)) << "just short";
  // Without the mask the road box wins: its face is at 1.7, only 0.7 away.
  ASSERT_TRUE(Physics::BoxCast(Vec3(0, 1, 0), Vec3(1), Vec3(0, 0, 1), hit, Identity(), 1.5f));
  EXPECT_EQ(hit.transform()->gameObject()->name(), "other layer") << "nearest on any layer";
  // The trap behind also needs 1.3 of travel, so 0.5 falls short. The turned cast below reaches it
  // with 1.5.
  EXPECT_FALSE(Physics::BoxCast(Vec3(0, 1, 0), Vec3(1), Vec3(0, 0, -1), Identity(), 0.5f, trapMask));

  // Turned to face -z, the racer's forward points at the one behind.
  const Quat back = Euler(0, 180, 0);
  ASSERT_TRUE(Physics::BoxCast(Vec3(0, 1, 0), Vec3(1), back * Vec3(0, 0, 1), hit, back, 1.5f, trapMask));
  EXPECT_EQ(hit.transform()->gameObject()->name(), "behind");

  // A trap already overlapping the start of the sweep is not reported.
  ahead->transform()->position(Vec3(0, 1, 0.5f));
  EXPECT_FALSE(Physics::BoxCast(Vec3(0, 1, 0), Vec3(1), Vec3(0, 0, 1), Identity(), 1.5f, trapMask));
  // The overlap query covers what the sweep leaves out. With the same box and mask it finds the
  // trap at the start, while the one behind, from z -3.3 to -2.3, stays outside.
  auto inside = Physics::OverlapBox(Vec3(0, 1, 0), Vec3(1), Identity(), trapMask);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0]->gameObject(), ahead);
}

TEST_F(QueryTest, GroundProbeMaskUsesRoadAndParentLayers) {
  MakeBox("road", Vec3(0, -0.5f, 0), Body::Static, false, kRoad, Vec3(4, 1, 4));
  MakeBox("platform", Vec3(0, -0.5f, 6), Body::Kinematic, false, 15, Vec3(4, 1, 4));
  MakeBox("coin", Vec3(0, -0.5f, 12), Body::Static, true, 21, Vec3(4, 1, 4));
  // 0x9000 is bit 12 plus bit 15 (0x1000 + 0x8000), the layers of the road and the platform. The
  // coin's layer 21 is not in it, so the slab at z 12 is missed although the ray points at it.
  const int mask = 0x9000;
  for (float z : {0.0f, 6.0f}) EXPECT_TRUE(Physics::Raycast(Vec3(0, 0.2f, z), Vec3(0, -1, 0), 1.0f, mask)) << z;
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 0.2f, 12), Vec3(0, -1, 0), 1.0f, mask));
  // Slabs are 4 deep, so the road ends at z 2 and the platform begins at 4.
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 0.2f, 3.0f), Vec3(0, -1, 0), 1.0f, mask)) << "the gap";
}

TEST_F(QueryTest, ShapesFollowCentreAndLossyScale) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->localScale(Vec3(2, 1, 1));
  GameObject* go = GameObject::Create("child", parent);
  go->transform()->localPosition(Vec3(0, 0, 5));
  auto* box = go->AddComponentWith<BoxCollider>([](BoxCollider& c) { c.center(Vec3(1, 0, 0)); });
  RaycastHit hit;
  // Centre x 1 scaled by 2 puts the box at x 1..3 (its size 1 scaled to 2).
  ASSERT_TRUE(Physics::Raycast(Vec3(-5, 0, 5), Vec3(1, 0, 0), hit));
  EXPECT_NEAR(hit.point.x, 1.0f, 1e-3f);
  // Two downward rays bracket the left face at x 1: 2.9 is inside the scaled box and 0.9 is just
  // outside.
  EXPECT_TRUE(Physics::Raycast(Vec3(2.9f, 5, 5), Vec3(0, -1, 0)));
  EXPECT_FALSE(Physics::Raycast(Vec3(0.9f, 5, 5), Vec3(0, -1, 0)));
  const Aabb b = box->bounds();
  EXPECT_NEAR(b.min.x, 1.0f, 1e-3f);
  EXPECT_NEAR(b.max.x, 3.0f, 1e-3f);
  // The parent's scale of 2 applies to x alone, so the height stays 1.
  EXPECT_NEAR(b.size().y, 1.0f, 1e-3f);

  // A scale tween on the parent rebuilds the shape.
  parent->transform()->localScale(Vec3(1, 1, 1));
  ASSERT_TRUE(Physics::Raycast(Vec3(-5, 0, 5), Vec3(1, 0, 0), hit));
  // At scale 1 the centre is at x 1 with half width 0.5, which brings the near face to 0.5.
  EXPECT_NEAR(hit.point.x, 0.5f, 1e-3f);

  auto* sphere = go->AddComponentWith<SphereCollider>([](SphereCollider& c) {
    c.center(Vec3(0, 3, 0));
    c.radius(0.5f);
  });
  go->transform()->localScale(Vec3(1, 3, 1));
  // The box on the same object now spans x 0.5 to 1.5, so a ray at x 0 passes it and can only meet
  // the sphere. Its top is 9 + 0.5 * 3 = 10.5.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 20, 5), Vec3(0, -1, 0), hit));
  // Two colliders share this object, so the transform could not tell them apart and the collider
  // itself is compared.
  EXPECT_EQ(hit.collider.get(), sphere);
  EXPECT_NEAR(hit.point.y, 9.0f + 1.5f, 1e-3f) << "centre 3 scaled to 9, radius by the largest axis";
}

TEST_F(QueryTest, CapsuleDirectionAndMeshColliders) {
  GameObject* g = GameObject::Create("capsule");
  auto* cap = g->AddComponentWith<CapsuleCollider>([](CapsuleCollider& c) {
    c.radius(0.5f);
    c.height(4.0f);
    c.direction(2);
  });
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, -10), Vec3(0, 0, 1), hit));
  // The height of 4 includes the round ends: the tip is at 2 from the centre, not at 2.5.
  EXPECT_NEAR(hit.point.z, -2.0f, 1e-3f);
  // Direction 2 lies along z and 0 along x. Changing it on a live collider must reshape it before
  // the next cast.
  cap->direction(0);
  ASSERT_TRUE(Physics::Raycast(Vec3(-10, 0, 0), Vec3(1, 0, 0), hit));
  EXPECT_NEAR(hit.point.x, -2.0f, 1e-3f);

  // A ramp mesh: one triangle rising towards +z.
  GameObject* ramp = GameObject::Create("ramp");
  ramp->layer(kRoad);
  ramp->transform()->position(Vec3(20, 0, 0));
  ramp->AddComponentWith<MeshCollider>([](MeshCollider& m) {
    m.SetMesh({Vec3(-5, 0, 0), Vec3(5, 0, 0), Vec3(0, 5, 10)}, {0, 2, 1});
  });
  ASSERT_TRUE(Physics::Raycast(Vec3(20, 10, 5), Vec3(0, -1, 0), hit, 20.0f, 1 << kRoad));
  EXPECT_EQ(hit.transform(), ramp->transform());
  // The surface rises 5 over 10 units of z, so at z 5 it is 2.5 high.
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  // The index order 0, 2, 1 makes the face point up. Its normal is (0, 2, -1) scaled to unit
  // length, so y is about 0.894.
  EXPECT_GT(hit.normal.y, 0.8f);

  LogCapture logs;
  // Indices 1 and 2 have no vertex behind them. The call is expected to log one line and leave the
  // collider empty, without keeping the earlier ramp, so the ray that hit before now misses.
  ramp->GetComponent<MeshCollider>()->SetMesh({Vec3(0)}, {0, 1, 2});
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_FALSE(Physics::Raycast(Vec3(20, 10, 5), Vec3(0, -1, 0), 20.0f, 1 << kRoad)) << "bad mesh has no triangles";
}

TEST_F(QueryTest, HitsOnACompoundNameTheChildCollider) {
  GameObject* root = GameObject::Create("body");
  root->AddComponentWith<Rigidbody>([](Rigidbody& rb) { rb.isKinematic(true); });
  GameObject* left = GameObject::Create("left", root);
  left->transform()->localPosition(Vec3(-2, 0, 0));
  left->AddComponent<BoxCollider>();
  GameObject* right = GameObject::Create("right", root);
  right->transform()->localPosition(Vec3(2, 0, 0));
  // Only this child changes layer, so the masks below can tell the two parts of one body apart.
  right->layer(kRoad);
  right->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(2, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.transform(), right->transform());
  // The hit names the child's transform, while rigidbody() leads to the body on the root that owns
  // the compound.
  EXPECT_EQ(hit.rigidbody(), root->GetComponent<Rigidbody>());
  ASSERT_TRUE(Physics::Raycast(Vec3(-2, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.transform(), left->transform());
  // Layers are filtered by child collider, not by body: the same mask misses here and hits the
  // sphere below.
  EXPECT_FALSE(Physics::Raycast(Vec3(-2, 5, 0), Vec3(0, -1, 0), 10.0f, 1 << kRoad)) << "left child is on Default";
  EXPECT_TRUE(Physics::Raycast(Vec3(2, 5, 0), Vec3(0, -1, 0), 10.0f, 1 << kRoad));
}

TEST(LayerNames, BuiltInNamesLookupsAndMasks) {
  TestWorld world;
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::NameToLayer("Trap"), -1);
  EXPECT_EQ(LayerMask::LayerToName(4), "Water");
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  // Valid layers run from 0 to 31, so 32 gives an empty name like an unnamed slot.
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  LayerMask::SetLayerName(12, "Road");
  LayerMask::SetLayerName(15, "ChangceParent");
  EXPECT_EQ(LayerMask::NameToLayer("Road"), 12);
  // A name with no layer adds no bit, so the result is just bits 12 and 15.
  EXPECT_EQ(LayerMask::GetMask({"Road", "ChangceParent", "Nothing"}), 0x9000);
  EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{"Default", "Water"}), 0x11);
  LayerMask::SetLayerName(31, "Top");
  // Layer 31 is the sign bit, so the mask is a negative int. Code that handles masks must not
  // treat a negative value as an error.
  EXPECT_EQ(LayerMask::GetMask({"Top"}), int(0x80000000u));
  {
    LogCapture logs;
    // Both calls pass a layer out of range, and each is expected to log one line.
    LayerMask::SetLayerName(40, "x");
    Physics::IgnoreLayerCollision(-1, 3);
    EXPECT_EQ(logs.lines().size(), 2u);
  }
  // Layer names outlive the call that sets them, so a reset has to drop them or they would leak
  // into the next run.
  Runtime::Reset();
  EXPECT_EQ(LayerMask::NameToLayer("Road"), -1) << "a fresh engine starts from the built-in names";
}
