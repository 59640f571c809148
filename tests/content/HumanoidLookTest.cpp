/*
 * Builds bare bone rigs and checks the figure that BuildHumanoidLook puts on them. One test
 * carries a single look through several stages: parts on the bones, proportions, recolouring, then
 * sharing its materials with a second racer. The later stages reuse the first look, so their order
 * matters. A rig cut down to three bones comes last and shows that missing bones are counted while
 * the rest is still dressed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/HumanoidLook.h"
#include "engine/anim/HumanoidBones.h"
#include "engine/core/TestWorld.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;
using namespace content;

namespace {
/// A rig built the way the animator expects it: bones by name and rest offsets.
GameObject* MakeRig(const char* name, int boneCount = kBoneCount) {
  GameObject* root = GameObject::Create(name);
  GameObject* bones[kBoneCount] = {};
  // A parent is looked up among the bones made so far, by its Bone value, so kBones has to list
  // parents before children and in the order of that enum. The hips hang from the root. A smaller
  // boneCount keeps just the first entries.
  for (int i = 0; i < boneCount; ++i) {
    const BoneInfo& info = kBones[size_t(i)];
    GameObject* parent = info.bone == Bone::Hips ? root : bones[int(info.parent)];
    bones[i] = GameObject::Create(std::string(info.name), parent);
    bones[i]->transform()->localPosition(info.localOffset);
  }
  return root;
}
}  // namespace

TEST(HumanoidLook, DressesEveryBoneWithOneMaterialPerColour) {
  TestWorld world;
  GameObject* rig = MakeRig("Racer");
  const Vec4 pink(1.0f, 0.3f, 0.8f, 1.0f);
  HumanoidLook look = BuildHumanoidLook(rig, pink);
  EXPECT_EQ(look.missingBones, 0);
  ASSERT_FALSE(look.parts.empty());

  for (const BoneInfo& info : kBones) {
    Transform* bone = nullptr;
    std::vector<Transform*> all;
    rig->GetComponentsInChildren<Transform>(all);
    for (Transform* t : all)
      if (t->gameObject()->name() == info.name) bone = t;
    ASSERT_NE(bone, nullptr);
    bool dressed = false;
    // Looks at direct children alone, so a part hanging from a bone further down does not count
    // for this one.
    for (int i = 0; i < bone->childCount(); ++i)
      dressed = dressed || bone->GetChild(i)->gameObject()->GetComponent<MeshRenderer>() != nullptr;
    EXPECT_TRUE(dressed) << info.name << " has no part";
  }

  Bounds figure;
  float headRadius = 0.0f, torsoRadius = 0.0f;
  for (MeshRenderer* part : look.parts) {
    const Material* m = part->material().get();
    EXPECT_TRUE(m == look.body.get() || m == look.skin.get() || m == look.dark.get()) << part->gameObject()->name();
    figure.Encapsulate(part->bounds());
    if (part->gameObject()->name() == "Look.Head") headRadius = part->mesh()->bounds().extents().x;
    if (part->gameObject()->name() == "Look.Torso") torsoRadius = part->mesh()->bounds().extents().x;
  }
  EXPECT_GT(headRadius, torsoRadius) << "a big round head";
  EXPECT_NEAR(figure.min.y, 0.0f, 0.08f) << "stands on the rig's ground";
  EXPECT_GT(figure.max.y, 1.6f);
  EXPECT_LT(figure.max.y, 2.1f);

  // Recolouring the skin is one call and reaches every body part.
  look.body->color({0, 1, 0, 1});
  int recoloured = 0;
  for (MeshRenderer* part : look.parts) {
    // Compares the material object, not its colour, so the parts counted are those that share the
    // body material changed above.
    if (part->material() != look.body) continue;
    EXPECT_EQ(part->material()->color(), Vec4(0, 1, 0, 1));
    recoloured++;
  }
  EXPECT_GE(recoloured, 8) << "torso, hips, arms and legs";

  // Two racers can share skin and dark materials but keep their own body.
  HumanoidLookOptions shared;
  shared.skinMaterial = look.skin;
  shared.darkMaterial = look.dark;
  HumanoidLook other = BuildHumanoidLook(MakeRig("Other"), {0, 0, 1, 1}, shared);
  EXPECT_EQ(other.skin, look.skin);
  EXPECT_NE(other.body, look.body);

  HumanoidLook partial = BuildHumanoidLook(MakeRig("Legless", 3), pink);
  EXPECT_EQ(partial.missingBones, kBoneCount - 3);
  EXPECT_FALSE(partial.parts.empty());
}
