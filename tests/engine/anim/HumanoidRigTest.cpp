// The humanoid rig: bone tree, lookup by name, copies.
#include <gtest/gtest.h>

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {

// Drives the two ways a model gets its rig: building the bone tree from the kBones table, and
// binding bones that are already there by name. The built tree is checked against the table bone
// by bone, the bound one against objects the test placed itself, so rest positions come from the
// table in one case and from the model in the other. A model that already has its rig gets the
// same one back. Missing bones give null and one error line, and a copied model must end up with a
// rig that refers to the copy's bones.
struct HumanoidRigTest : ::testing::Test {
  TestWorld world;
};

// Compares by the length of the difference, so the 1e-5 tolerance covers the three axes together.
// The text is needed just for the duration of the call, which lets callers pass c_str() of a
// temporary string.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-5f) << what;
}

}  // namespace

TEST_F(HumanoidRigTest, BuildMakesEveryBoneWithItsNameParentAndOffset) {
  GameObject* model = GameObject::Create("Model");
  model->layer(7);
  HumanoidRig* rig = BuildHumanoidRig(model);
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(model->GetComponent<HumanoidRig>(), rig);
  EXPECT_TRUE(rig->complete());
  ASSERT_EQ(model->transform()->childCount(), 1) << "only the hips hang from the model root";

  for (const BoneInfo& info : kBones) {
    Transform* t = rig->bone(info.bone);
    ASSERT_NE(t, nullptr) << info.name;
    EXPECT_EQ(t->gameObject()->name(), info.name);
    // Hips has no parent bone to look up, so its expected parent is the model root itself.
    Transform* wantParent = info.bone == Bone::Hips ? model->transform() : rig->bone(info.parent);
    EXPECT_EQ(t->parent(), wantParent) << info.name;
    ExpectNear(t->localPosition(), info.localOffset, std::string(info.name).c_str());
    ExpectNear(rig->restPosition(info.bone), info.localOffset, std::string(info.name).c_str());
    EXPECT_EQ(t->gameObject()->layer(), 7) << info.name;
  }
  // The chain adds up: the head sits at hips + spine + head offsets.
  ExpectNear(rig->bone(Bone::Head)->position(), Vec3(0.0f, 1.60f, 0.0f), "head height");
  ExpectNear(rig->bone(Bone::LowerLegR)->position(), Vec3(0.11f, 0.48f, 0.0f), "right knee");

  EXPECT_EQ(BuildHumanoidRig(model), rig) << "a second build reuses the rig";
  EXPECT_EQ(model->transform()->childCount(), 1);
}

TEST_F(HumanoidRigTest, FindBindsBonesByNameAndKeepsTheirPlacementAsRest) {
  // A model built by other code: an extra level between root and hips, and
  // its own proportions.
  GameObject* model = GameObject::Create("Model");
  GameObject* armature = GameObject::Create("Armature", model);
  std::array<GameObject*, kBoneCount> made{};
  for (const BoneInfo& info : kBones) {
    // Works because kBones lists a parent ahead of its children; in another order this slot would
    // still be null when the child is created.
    GameObject* parent = info.bone == Bone::Hips ? armature : made[size_t(info.parent)];
    made[size_t(info.bone)] = GameObject::Create(std::string(info.name), parent);
    // The factor 1.5 keeps these offsets apart from the table's, so a rest pose copied from kBones
    // would fail below.
    made[size_t(info.bone)]->transform()->localPosition(info.localOffset * 1.5f);
  }
  made[size_t(Bone::Head)]->transform()->localEulerAngles({10.0f, 0.0f, 0.0f});

  HumanoidRig* rig = FindHumanoidRig(model);
  ASSERT_NE(rig, nullptr);
  for (const BoneInfo& info : kBones)
    EXPECT_EQ(rig->bone(info.bone), made[size_t(info.bone)]->transform()) << info.name;
  ExpectNear(rig->restPosition(Bone::Spine), InfoOf(Bone::Spine).localOffset * 1.5f, "spine rest");
  EXPECT_LT(AngleBetween(rig->restRotation(Bone::Head), Euler(10.0f, 0.0f, 0.0f)), 0.01f);
  EXPECT_EQ(FindHumanoidRig(model), rig);

  // Posing is relative to that rest: the rest pose gives back the placement.
  rig->bone(Bone::Head)->localRotation(Identity());
  // The head was just turned to identity, so the 10 degrees can come back only from the rest
  // rotation taken when the rig was bound.
  rig->ResetToRest();
  EXPECT_LT(AngleBetween(rig->bone(Bone::Head)->localRotation(), Euler(10.0f, 0.0f, 0.0f)), 0.01f);
}

TEST_F(HumanoidRigTest, FindWithMissingBonesLogsThemAndGivesNone) {
  GameObject* model = GameObject::Create("Broken");
  GameObject* hips = GameObject::Create("Hips", model);
  GameObject::Create("Spine", hips);
  LogCapture log;
  EXPECT_EQ(FindHumanoidRig(model), nullptr);
  // Eight bones are missing, yet they share one line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text,
            "FindHumanoidRig: Broken has no bone named Head, UpperArm.L, LowerArm.L, UpperArm.R, LowerArm.R, "
            "UpperLeg.L, LowerLeg.L, UpperLeg.R, LowerLeg.R");
  EXPECT_EQ(model->GetComponent<HumanoidRig>(), nullptr);
}

TEST_F(HumanoidRigTest, CopiesPointAtTheirOwnBones) {
  auto tmpl = GameObject::CreateDetached("RacerModel");
  BuildHumanoidRig(tmpl.get());
  GameObject* copy = Instantiate(tmpl.get());
  auto* rig = copy->GetComponent<HumanoidRig>();
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(rig->complete());
  for (const BoneInfo& info : kBones) {
    // A pointer still aimed at the template's bones would lead to the template's root here, though
    // the name check below would pass.
    EXPECT_EQ(rig->bone(info.bone)->root(), copy->transform()) << info.name;
    EXPECT_EQ(rig->bone(info.bone)->gameObject()->name(), info.name);
  }
}
