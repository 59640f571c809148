/*
 * Dresses a humanoid rig in simple meshes, one fixed table driving the whole build. Materials and
 * meshes are made first, then the table pairs bones with parts, and the last loop looks up each
 * bone by name and hangs its parts there. Meshes and materials are shared between parts, while
 * each part gets its own object and renderer. A bone that isn't found is counted and skipped, so a
 * partial rig still gets a partial figure.
 */
#include "content/HumanoidLook.h"

#include <string>

#include "engine/anim/HumanoidBones.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace content {

namespace {

// Depth-first search that tests `g` itself before its children, so the first match wins if names
// repeat. `g` must not be null; the result is null when nothing matches.
GameObject* FindBone(GameObject* g, std::string_view name) {
  if (g->name() == name) return g;
  for (auto& c : g->children())
    if (GameObject* f = FindBone(c.get(), name)) return f;
  return nullptr;
}

struct Part {
  const char* name;
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  Vec3 position;
  Vec3 euler{0.0f};
};

}  // namespace

HumanoidLook BuildHumanoidLook(GameObject* rigRoot, const Vec4& bodyColor, const HumanoidLookOptions& o) {
  HumanoidLook look;
  // With no root the three materials stay null and `parts` stays empty, so check before
  // recolouring.
  if (!rigRoot) {
    look.missingBones = kBoneCount;
    return look;
  }
  look.body = Material::Create(ShaderKind::Lit, bodyColor, "Body");
  // A supplied material wins and `skinColor` is then ignored; recolouring it shows on everything
  // else that shares it.
  look.skin = o.skinMaterial ? o.skinMaterial : Material::Create(ShaderKind::Lit, o.skinColor, "Skin");
  look.dark = o.darkMaterial ? o.darkMaterial : Material::Create(ShaderKind::Lit, o.darkColor, "Dark");

  const float hr = o.headRadius;
  // The radius also feeds the length, so an `extraRadius` of 0.02 makes a limb 0.02 longer as well
  // as thicker.
  auto limb = [](Bone b, float extraRadius = 0.0f) {
    const BoneInfo& i = InfoOf(b);
    const float r = i.radius + extraRadius;
    return MeshFactory::Capsule(r, i.length + r, 10, 3);
  };
  const BoneInfo& hips = InfoOf(Bone::Hips);
  const BoneInfo& spine = InfoOf(Bone::Spine);
  auto eye = MeshFactory::Sphere(0.045f, 8, 6);
  auto hand = MeshFactory::Sphere(0.075f, 8, 6);
  auto shoe = MeshFactory::RoundedBox(Vec3(0.15f, 0.1f, 0.26f), 0.04f, 1);
  // A little chubbier than the rig's collision sizes: friendlier, and joints overlap.
  auto upperArm = limb(Bone::UpperArmL, 0.02f), lowerArm = limb(Bone::LowerArmL, 0.02f);
  auto upperLeg = limb(Bone::UpperLegL, 0.025f), lowerLeg = limb(Bone::LowerLegL, 0.025f);

  struct BoneParts {
    Bone bone;
    std::vector<Part> parts;
  };
  // Offsets are in bone space, with limbs running down -Y from the joint. With `headRadius` 0.27
  // the head's centre is at y 0.2295 and the eyes at y 0.2565, z 0.2376; their x of 0.095 doesn't
  // scale.
  const std::vector<BoneParts> plan = {
      {Bone::Hips,
       {{"Hips",
         MeshFactory::Capsule(hips.radius, 2.0f * hips.radius + 0.14f, 10, 3),
         look.body,
         {0, 0.02f, 0},
         {0, 0, 90}}}},
      {Bone::Spine,
       {{"Torso",
         MeshFactory::Capsule(spine.radius + 0.04f, spine.length + 0.14f, 12, 3),
         look.body,
         {0, spine.length * 0.5f + 0.02f, 0}}}},
      {Bone::Head,
       {{"Head", MeshFactory::Sphere(hr, 14, 10), look.skin, {0, hr * 0.85f, 0}},
        {"Eye.L", eye, look.dark, {-0.095f, hr * 0.95f, hr * 0.88f}},
        {"Eye.R", eye, look.dark, {0.095f, hr * 0.95f, hr * 0.88f}}}},
      {Bone::UpperArmL, {{"UpperArm.L", upperArm, look.body, {0, -InfoOf(Bone::UpperArmL).length * 0.5f, 0}}}},
      {Bone::UpperArmR, {{"UpperArm.R", upperArm, look.body, {0, -InfoOf(Bone::UpperArmR).length * 0.5f, 0}}}},
      {Bone::LowerArmL,
       {{"LowerArm.L", lowerArm, look.body, {0, -InfoOf(Bone::LowerArmL).length * 0.5f, 0}},
        {"Hand.L", hand, look.skin, {0, -InfoOf(Bone::LowerArmL).length - 0.02f, 0}}}},
      {Bone::LowerArmR,
       {{"LowerArm.R", lowerArm, look.body, {0, -InfoOf(Bone::LowerArmR).length * 0.5f, 0}},
        {"Hand.R", hand, look.skin, {0, -InfoOf(Bone::LowerArmR).length - 0.02f, 0}}}},
      {Bone::UpperLegL, {{"UpperLeg.L", upperLeg, look.body, {0, -InfoOf(Bone::UpperLegL).length * 0.5f, 0}}}},
      {Bone::UpperLegR, {{"UpperLeg.R", upperLeg, look.body, {0, -InfoOf(Bone::UpperLegR).length * 0.5f, 0}}}},
      {Bone::LowerLegL,
       {{"LowerLeg.L", lowerLeg, look.body, {0, -InfoOf(Bone::LowerLegL).length * 0.5f, 0}},
        {"Shoe.L", shoe, look.dark, {0, -InfoOf(Bone::LowerLegL).length + 0.02f, 0.04f}}}},
      {Bone::LowerLegR,
       {{"LowerLeg.R", lowerLeg, look.body, {0, -InfoOf(Bone::LowerLegR).length * 0.5f, 0}},
        {"Shoe.R", shoe, look.dark, {0, -InfoOf(Bone::LowerLegR).length + 0.02f, 0.04f}}}},
  };

  for (const BoneParts& bp : plan) {
    GameObject* bone = FindBone(rigRoot, InfoOf(bp.bone).name);
    if (!bone) {
      // Counts bones, not parts: a lost lower arm adds one but costs both arm and hand.
      look.missingBones++;
      continue;
    }
    for (const Part& p : bp.parts) {
      // Later searches also walk parts already attached, so the prefix keeps a part from passing
      // for a bone.
      GameObject* go = GameObject::Create(std::string("Look.") + p.name, bone);
      go->layer(bone->layer());
      go->transform()->localPosition(p.position);
      go->transform()->localRotation(Euler(p.euler));
      auto* mr = go->AddComponent<MeshRenderer>();
      mr->mesh(p.mesh);
      mr->material(p.material);
      look.parts.push_back(mr);
    }
  }
  return look;
}

}  // namespace content
