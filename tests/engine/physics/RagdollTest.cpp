// Ragdoll: built on the humanoid rig, kinematic while animated, falling and
// moving the bones when limp, and back to the rest pose.
#include "../render/AllocationCounter.h"
#include "PhysicsTestUtil.h"

#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Ragdoll.h"

using namespace engine;
using namespace physics_test;

namespace {

/// A racer-like tree: root / model / the eleven bones in rest pose.
struct Rig {
  GameObject* root = nullptr;
  // Sits between the root and the hips and carries the Ragdoll, so the racer can be moved by its
  // root.
  GameObject* model = nullptr;
  // Indexed by the Bone value; null until MakeRig fills it.
  std::array<GameObject*, kBoneCount> bones{};
};

// Builds the tree in one pass over kBones, so a parent must come before its children in that
// table; otherwise its slot would still be null here.
Rig MakeRig(const Vec3& at) {
  Rig r;
  r.root = GameObject::Create("racer");
  r.root->transform()->position(at);
  r.model = GameObject::Create("model", r.root);
  for (const BoneInfo& b : kBones) {
    // The hips start the chain and hang from the model, so their parent entry is not looked up.
    GameObject* parent = b.bone == Bone::Hips ? r.model : r.bones[size_t(b.parent)];
    GameObject* go = GameObject::Create(std::string(b.name), parent);
    // These offsets are the rest pose that later tests measure the bones against.
    go->transform()->localPosition(b.localOffset);
    r.bones[size_t(b.bone)] = go;
  }
  return r;
}

struct RagdollTest : ::testing::Test {
  TestWorld world;
  Rig rig;
  Ragdoll* ragdoll = nullptr;
  void SetUp() override {
    MakeBox("ground", Vec3(0, -0.5f, 0), Body::Static, false, 12, Vec3(40, 1, 40));
    rig = MakeRig(Vec3(0, 0, 0));
    ragdoll = rig.model->AddComponent<Ragdoll>();
    // A fatal failure in SetUp makes the test body be skipped, so the tests can rely on a built
    // ragdoll.
    ASSERT_TRUE(ragdoll->Build());
  }
  // Reads the transform, not the body, so comparing it with a body's position shows whether the
  // two agree.
  Vec3 BonePos(Bone b) const { return rig.bones[size_t(b)]->transform()->position(); }
};

}  // namespace

TEST_F(RagdollTest, BuildsElevenBodiesOutOfTheWorldWhileKinematic) {
  ASSERT_EQ(ragdoll->bodies().size(), size_t(kBoneCount));
  int hinges = 0, cones = 0;
  for (const BoneInfo& b : kBones) {
    Rigidbody* rb = ragdoll->body(b.bone);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->gameObject(), rig.bones[size_t(b.bone)]);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_NE(rb->gameObject()->GetComponent<Collider>(), nullptr);
    // The hips have no joint, being the start of the chain. That leaves ten joints for eleven
    // bones: 4 hinges and 6 cones.
    if (auto* j = rb->gameObject()->GetComponent<Joint>()) {
      EXPECT_EQ(j->connectedBody(), ragdoll->body(b.parent)) << b.name;
      hinges += dynamic_cast<HingeJoint*>(j) != nullptr;
      cones += dynamic_cast<CharacterJoint*>(j) != nullptr;
    }
  }
  EXPECT_EQ(hinges, 4);
  EXPECT_EQ(cones, 6);
  Steps(world, 2);
  // Kinematic limbs are kept out of the physics world altogether, so they cost nothing there and
  // the ray below finds no spine.
  EXPECT_EQ(PhysicsWorld::Get().stats().objectsInWorld, 1) << "only the ground takes part";
  EXPECT_FALSE(Physics::Raycast(BonePos(Bone::Spine) + Vec3(0, 0.2f, -5), Vec3(0, 0, 1), 10.0f));
  EXPECT_TRUE(ragdoll->Build()) << "a second build changes nothing";
  std::vector<Collider*> hipsColliders;
  rig.bones[0]->GetComponents<Collider>(hipsColliders);
  // The second Build must not add another set of colliders.
  EXPECT_EQ(hipsColliders.size(), 1u);
}

TEST_F(RagdollTest, StartsFromTheAnimatedPoseWhenItGoesLimp) {
  Steps(world, 2);
  // The racer ran on and the animation bent an arm.
  rig.root->transform()->position(Vec3(5, 0, 3));
  rig.root->transform()->rotation(Euler(0, 90, 0));
  rig.bones[size_t(Bone::UpperArmL)]->transform()->localRotation(Euler(0, 0, -60));
  Steps(world, 2);
  // Going limp has to take over the bones' present pose. The checks below run before any step, so
  // they see that handover and not the simulation.
  ragdoll->SetKinematic(false);
  for (const BoneInfo& b : kBones) {
    Rigidbody* rb = ragdoll->body(b.bone);
    EXPECT_NEAR(glm::length(rb->position() - BonePos(b.bone)), 0.0f, 1e-4f) << b.name;
    // The jump from the origin to (5, 0, 3) must not turn into a throwing speed.
    EXPECT_EQ(rb->velocity(), Vec3(0.0f));
  }
  Steps(world, 1);
  const Vec3 hand = BonePos(Bone::LowerArmL);
  // A loose bound: the arm hangs off to a side and has begun to fall, but it must be near the
  // racer's new place and not near x = 0.
  EXPECT_NEAR(hand.x, 5.0f + 0.0f, 0.6f);
  EXPECT_NEAR(BonePos(Bone::Hips).z, 3.0f, 0.05f) << "no snap back to where the rig was built";
  // Eleven limbs and the ground make twelve objects.
  EXPECT_GT(PhysicsWorld::Get().stats().objectsInWorld, kBoneCount);
}

TEST_F(RagdollTest, FallsLimpMovesTheBonesAndKeepsTheJoints) {
  // Lifts the hips from 0.95 to 1.95 above the ground so there is room to fall.
  rig.root->transform()->position(Vec3(0, 1.0f, 0));
  Steps(world, 1);
  const float hipsStart = BonePos(Bone::Hips).y;
  ragdoll->SetKinematic(false);
  // Just two bodies are pushed; the joints have to carry the rest along. The blast sits 1 behind
  // the hips, so the throw goes towards +z.
  for (Rigidbody* rb : {ragdoll->body(Bone::Spine), ragdoll->body(Bone::Head)})
    rb->AddExplosionForce(200.0f, BonePos(Bone::Hips) + Vec3(0, 0, -1), 100.0f);
  world.Seconds(3.0);
  EXPECT_LT(BonePos(Bone::Hips).y, hipsStart - 0.5f) << "the body fell";
  EXPECT_GT(BonePos(Bone::Hips).z, 0.2f) << "thrown away from the trap behind it";
  for (const BoneInfo& b : kBones) {
    const Vec3 p = BonePos(b.bone);
    EXPECT_GT(p.y, -0.05f) << b.name << " went through the ground";
    EXPECT_NEAR(glm::length(ragdoll->body(b.bone)->position() - p), 0.0f, 1e-3f) << b.name;
    // The hips have no parent bone to be held to.
    if (b.bone == Bone::Hips) continue;
    // Each bone stays where its joint holds it on the parent bone.
    const Vec3 expected = rig.bones[size_t(b.parent)]->transform()->TransformPoint(b.localOffset);
    // The solver lets joints give a little, so 5 cm of drift is allowed.
    EXPECT_NEAR(glm::length(p - expected), 0.0f, 0.05f) << b.name;
  }
  EXPECT_EQ(rig.root->transform()->position(), Vec3(0, 1.0f, 0)) << "the bodies move the bones, not the root";
}

TEST_F(RagdollTest, RestPoseComesBackAndTheLimbsLeaveTheWorld) {
  ragdoll->SetKinematic(false);
  world.Seconds(1.0);
  // The head rests at 0.95 + 0.1 + 0.55 = 1.6. It must have left that place first, or the restore
  // would prove nothing.
  ASSERT_GT(glm::length(BonePos(Bone::Head) - (Vec3(0, 0.95f + 0.1f + 0.55f, 0))), 0.2f);
  // Kinematic first, so the bodies have stopped driving the bones when the rest pose is written.
  ragdoll->SetKinematic(true);
  ragdoll->RestoreRestPose();
  for (const BoneInfo& b : kBones) {
    Transform* t = rig.bones[size_t(b.bone)]->transform();
    EXPECT_NEAR(glm::length(t->localPosition() - b.localOffset), 0.0f, 1e-6f) << b.name;
    // The dot may be 1 or -1 for the same rotation, hence fabs.
    EXPECT_NEAR(std::fabs(glm::dot(t->localRotation(), Identity())), 1.0f, 1e-6f) << b.name;
  }
  Steps(world, 3);
  EXPECT_EQ(PhysicsWorld::Get().stats().objectsInWorld, 1);
  EXPECT_NEAR(BonePos(Bone::Head).y, 1.6f, 1e-5f) << "kinematic again: the bones stay put";
}

TEST_F(RagdollTest, AHiddenRacerComesBackAsNewAndItsRevivesAllocateNothing) {
  // What a revive does: the knocked-down racer is hidden, its ragdoll goes
  // kinematic at the rest pose, and the racer shows again. Its bodies,
  // colliders and joints leave the world and rejoin it each time.
  auto knockDownAndRevive = [&] {
    rig.root->transform()->position(Vec3(0, 1.0f, 0));
    Steps(world, 1);
    ragdoll->SetKinematic(false);
    ragdoll->body(Bone::Spine)->AddExplosionForce(200.0f, BonePos(Bone::Hips) + Vec3(0, 0, -1), 100.0f);
    Steps(world, 30);
    // Hidden while still limp, so the bodies leave the world through deactivation before they are
    // switched to kinematic.
    rig.root->SetActive(false);
    ragdoll->SetKinematic(true);
    ragdoll->RestoreRestPose();
    Steps(world, 2);
    rig.root->SetActive(true);
    Steps(world, 2);
  };
  // A first round lets storage grow to the size it needs; the counted round further down may then
  // allocate nothing.
  knockDownAndRevive();
  // A collider made while the limbs are out of the world starts clean, far
  // from where any limb stood.
  rig.root->SetActive(false);
  GameObject* post = MakeBox("post", Vec3(10, 0.5f, 0), Body::Static, false, 12);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(10, 5, 0), Vec3(0, -1, 0), hit, 10.0f, 1 << 12));
  EXPECT_EQ(hit.collider->gameObject(), post);
  // The ground shares layer 12, so the height tells them apart: 1 for the post's top, 0 for the
  // ground.
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  rig.root->SetActive(true);
  Steps(world, 2);
  EXPECT_EQ(PhysicsWorld::Get().stats().objectsInWorld, 2) << "the ground and the post: the limbs came back kinematic";

  // Counting depends on the build; where it is unavailable this check is skipped and the rest
  // still runs.
  if (engine::testing::AllocationCountingAvailable()) {
    engine::testing::CountAllocations(true);
    knockDownAndRevive();
    engine::testing::CountAllocations(false);
    EXPECT_EQ(engine::testing::AllocationCount(), 0) << "the second fall and revive reuse the first one's slots";
  }
  // And the revived ragdoll falls as a new one would, held by its joints.
  ragdoll->SetKinematic(false);
  world.Seconds(2.0);
  // The root is still lifted by 1, so the hips start at 1.95 and have to drop more than a metre.
  EXPECT_LT(BonePos(Bone::Hips).y, 0.9f) << "the body fell";
  for (const BoneInfo& b : kBones) {
    const Vec3 p = BonePos(b.bone);
    EXPECT_GT(p.y, -0.05f) << b.name << " went through the ground";
    if (b.bone == Bone::Hips) continue;
    const Vec3 expected = rig.bones[size_t(b.parent)]->transform()->TransformPoint(b.localOffset);
    EXPECT_NEAR(glm::length(p - expected), 0.0f, 0.05f) << b.name;
  }
}

TEST(RagdollBuild, MissingBoneIsReported) {
  TestWorld world;
  GameObject* root = GameObject::Create("rig");
  // With the hips present and nothing else, the search gets past the first bone and fails at the
  // spine, which the message must name.
  GameObject::Create("Hips", root);
  auto* r = root->AddComponent<Ragdoll>();
  LogCapture logs;
  EXPECT_FALSE(r->Build());
  EXPECT_FALSE(r->built());
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_NE(logs.lines()[0].text.find("Spine"), std::string::npos);
  // A failed build leaves no bodies behind, not even one for the bone it did find.
  EXPECT_TRUE(r->bodies().empty());
}

TEST(RagdollBuild, TemplateCopiesKeepTheirOwnBodies) {
  TestWorld world;
  GameObject* holder = GameObject::Create("holder");
  Rig rig = MakeRig(Vec3(0));
  auto* rd = rig.model->AddComponent<Ragdoll>();
  ASSERT_TRUE(rd->Build());
  // The rig is copied after Build, so the copy's references to bodies and joints have to point
  // into the copy and not back at the original.
  GameObject* copy = Instantiate(rig.root, holder, Vec3(10, 0, 0), Identity());
  Ragdoll* rc = copy->transform()->Find("model")->gameObject()->GetComponent<Ragdoll>();
  ASSERT_NE(rc, nullptr);
  ASSERT_EQ(rc->bodies().size(), size_t(kBoneCount));
  for (int i = 0; i < kBoneCount; ++i) {
    EXPECT_NE(rc->bodies()[size_t(i)].get(), rd->bodies()[size_t(i)].get());
    EXPECT_TRUE(rc->bodies()[size_t(i)]->transform()->IsChildOf(copy->transform()));
  }
  auto* joint = rc->body(Bone::Head)->gameObject()->GetComponent<Joint>();
  // A joint still tied to the original's spine would pull the two ragdolls together.
  EXPECT_EQ(joint->connectedBody(), rc->body(Bone::Spine));
  rc->SetKinematic(false);
  world.Seconds(0.5);
  // This world has no ground, so in half a second the copy falls about 1.2, far more than the 0.1
  // asked for.
  EXPECT_LT(rc->bone(Bone::Hips)->position().y, 0.95f - 0.1f);
  EXPECT_NEAR(rd->bone(Bone::Hips)->position().y, 0.95f, 1e-5f) << "the original stays animated";
}

namespace {

/// A limb hanging from a fixed kinematic anchor at (0, 2, 0), pushed at its
/// tip (a push like a trap's, a few metres per second at the tip); records
/// the bend about +x (degrees), the swing away from straight down and how far
/// the pivot drifts.
struct LimbSwing {
  // The bends start at opposite extremes so the first sample replaces both. Swing and stretch
  // cannot be negative, so they start at 0.
  float maxBendX = -1e9f, minBendX = 1e9f, maxSwing = 0.0f, maxStretch = 0.0f;
};

// Hangs a limb from a fixed anchor by a joint of type J, strikes its tip once and follows it for
// 60 steps, 1.2 s, keeping the largest values seen. Each call has its own world. The joint is
// connected before init runs, so init just sets axes and limits.
template <class J, class Init>
LimbSwing SwingLimb(const Vec3& push, Init init) {
  TestWorld world;
  GameObject* top = GameObject::Create("top");
  top->transform()->position(Vec3(0, 2, 0));
  top->AddComponentWith<Rigidbody>([](Rigidbody& r) { r.isKinematic(true); });
  top->AddComponentWith<SphereCollider>([](SphereCollider& c) { c.radius(0.1f); });
  GameObject* limb = GameObject::Create("limb");
  limb->transform()->position(Vec3(0, 2, 0));
  // No gravity, so nothing pulls the limb back down and the swing comes from the push and the
  // joint alone.
  auto* rb = limb->AddComponentWith<Rigidbody>([](Rigidbody& r) { r.useGravity(false); });
  limb->AddComponentWith<CapsuleCollider>([](CapsuleCollider& c) {
    // A capsule of height 1 centred at -0.5 reaches from the pivot at 0 down to -1, the tip that
    // is pushed and measured.
    c.center(Vec3(0, -0.5f, 0));
    c.radius(0.1f);
    c.height(1.0f);
  });
  limb->AddComponentWith<J>([&](J& j) {
    j.connectedBody(top->GetComponent<Rigidbody>());
    init(j);
  });
  Steps(world, 1);
  rb->AddForceAtPosition(push, limb->transform()->TransformPoint(Vec3(0, -1, 0)), ForceMode::Impulse);
  LimbSwing out;
  for (int i = 0; i < 60; ++i) {
    Steps(world, 1);
    const Vec3 tip = limb->transform()->TransformPoint(Vec3(0, -1, 0)) - Vec3(0, 2, 0);
    // Hanging straight down, the tip is (0, -1, 0) and the bend is 0. At (0, 0, -1) it is 90, so a
    // push towards -z counts as a positive bend.
    const float bend = std::atan2(-tip.z, -tip.y) * kRad2Deg;
    out.maxBendX = std::max(out.maxBendX, bend);
    out.minBendX = std::min(out.minBendX, bend);
    // The angle from straight down in whatever direction. The clamp keeps rounding from handing
    // acos a value beyond 1.
    out.maxSwing = std::max(out.maxSwing, std::acos(std::clamp(-tip.y / glm::length(tip), -1.0f, 1.0f)) * kRad2Deg);
    // The limb's origin is its pivot, so any distance from the anchor is the joint giving way.
    out.maxStretch = std::max(out.maxStretch, glm::length(limb->transform()->position() - Vec3(0, 2, 0)));
  }
  return out;
}

}  // namespace

TEST(Joints, HingeBendsOneWayWithinItsLimits) {
  // Free from 0 to 90 degrees about x, like a knee. The checks allow 10 degrees of overshoot past
  // a limit.
  auto knee = [](HingeJoint& j) {
    j.axis(Vec3(1, 0, 0));
    j.useLimits(true);
    j.limits(0.0f, 90.0f);
  };
  const LimbSwing back = SwingLimb<HingeJoint>(Vec3(0, 0, -1.5f), knee);
  EXPECT_GT(back.maxBendX, 60.0f) << "bends freely backwards";
  EXPECT_LT(back.maxBendX, 100.0f) << "up to its limit";
  const LimbSwing forward = SwingLimb<HingeJoint>(Vec3(0, 0, 1.5f), knee);
  // A push towards +z bends negative, against the lower limit of 0, so minBendX is the value to
  // watch.
  EXPECT_GT(forward.minBendX, -10.0f) << "never forwards";
  const LimbSwing sideways = SwingLimb<HingeJoint>(Vec3(1.5f, 0, 0), knee);
  EXPECT_LT(sideways.maxSwing, 10.0f) << "nor sideways";
  for (const LimbSwing& s : {back, forward, sideways}) EXPECT_LT(s.maxStretch, 0.05f) << "the pivot holds";
}

TEST(Joints, ConeTwistLimitsTheSwing) {
  auto shoulder = [](CharacterJoint& j) {
    // The twist axis runs down along the limb, so the twist limits hold its spin and the two swing
    // limits hold how far it leaves straight down.
    j.axis(Vec3(0, -1, 0));
    j.swingAxis(Vec3(1, 0, 0));
    j.swing1Limit(30.0f);
    j.swing2Limit(30.0f);
    j.lowTwistLimit(-10.0f);
    j.highTwistLimit(10.0f);
  };
  // The third push is diagonal, so both swing limits act together.
  for (const Vec3& push : {Vec3(0, 0, 1.5f), Vec3(1.5f, 0, 0), Vec3(-1, 0, -1)}) {
    const LimbSwing s = SwingLimb<CharacterJoint>(push, shoulder);
    // The limb must really swing, above 15, yet be stopped near its 30 degree cone, below 40.
    EXPECT_GT(s.maxSwing, 15.0f) << push.x << "," << push.z;
    EXPECT_LT(s.maxSwing, 40.0f) << push.x << "," << push.z;
    EXPECT_LT(s.maxStretch, 0.05f);
  }
}
