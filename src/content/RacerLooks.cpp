// Model structure (what the racers rely on): the root "Model" carries the
// SkinModel, the trigger capsule and its relay; its first child "Rig" holds
// the humanoid rig, the animator and the ragdoll, with the look's parts on
// the bones; the hat mount sits on the head bone.
#include "content/RacerLooks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "content/HumanoidLook.h"
#include "content/RacerAnimations.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidBones.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "racers/CharacterCollider.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"

using namespace engine;

namespace content {

namespace {

// Depth first, with the object itself tested before its children. The first match wins and null
// means no match. The look parts carry a "Look." prefix, so a search for a bone can't stop at a
// part named after it.
GameObject* FindNamed(GameObject* g, std::string_view name) {
  if (g->name() == name) return g;
  for (auto& c : g->children())
    if (GameObject* f = FindNamed(c.get(), name)) return f;
  return nullptr;
}

std::shared_ptr<Material> Lit(const Vec4& c, const char* name) { return Material::Create(ShaderKind::Lit, c, name); }

Vec4 Rgb(float r, float g, float b) { return Vec4(r, g, b, 1.0f); }

/// One mesh part under `parent`.
MeshRenderer* Part(GameObject* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                   std::shared_ptr<Material> mat, Vec3 position, Vec3 euler = Vec3(0.0f), Vec3 scale = Vec3(1.0f)) {
  // Position, turn in degrees and scale are relative to the bone, so the part follows the pose.
  // Meshes and materials are shared pointers, and callers pass one mesh to several parts. The new
  // object belongs to `parent`; the returned renderer is only a view of it.
  GameObject* g = GameObject::Create(name, parent);
  g->transform()->localPosition(position);
  g->transform()->localRotation(Euler(euler));
  g->transform()->localScale(scale);
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh(std::move(mesh));
  r->material(std::move(mat));
  return r;
}

// ---- Skin materials ------------------------------------------------------------

constexpr Vec4 kPlain[] = {
    {0.20f, 0.55f, 1.00f, 1.0f}, {1.00f, 0.55f, 0.15f, 1.0f}, {0.70f, 0.35f, 0.92f, 1.0f}, {0.25f, 0.80f, 0.40f, 1.0f},
    {0.95f, 0.28f, 0.33f, 1.0f}, {1.00f, 0.85f, 0.20f, 1.0f}, {0.15f, 0.78f, 0.78f, 1.0f}, {0.96f, 0.45f, 0.75f, 1.0f},
};

using Painter = std::function<bool(int x, int y)>;

/// A small repeating two-colour pattern drawn on first use (never headless).
std::shared_ptr<Material> Pattern(const char* name, Vec4 base, Vec4 ink, const Painter& ink_at) {
  constexpr int kSize = 32;
  // The painter and both colours are captured by value, because the pixels are filled in after
  // Pattern has returned.
  auto tex = Texture::Deferred(kSize, kSize, [base, ink, ink_at](std::vector<uint8_t>& px) {
    px.resize(size_t(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const Vec4 c = ink_at(x, y) ? ink : base;
        uint8_t* p = &px[size_t((y * kSize + x) * 4)];
        // Adding 0.5 rounds to the nearest byte: 0.45 gives 114.75, then 115.25, stored as 115.
        // The clamp comes first, since a value outside 0 to 1 would not fit the byte.
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
  });
  // The tile repeats over the mesh, so a pattern whose period divides 32 joins up without a
  // visible edge. The stripes repeat every 8 texels, the dots, checks and zigzag every 16.
  tex->repeat(true);
  // A white base colour leaves the painted colours as they are.
  auto m = Lit(Vec4(1.0f), name);
  m->mainTexture(tex);
  return m;
}

// Registers makers rather than finished materials: each lambda creates its material when it is
// called. Whatever a lambda needs from this function has to be captured by value, as the locals
// are gone by then.
void RegisterSkinMaterials() {
  // Gives "Skin0" to "Skin7", one for each row of kPlain. Adding a row adds a skin, and reordering
  // the rows changes what the existing names look like.
  for (int i = 0; i < int(std::size(kPlain)); ++i) {
    const std::string name = "Skin" + std::to_string(i);
    RacerLook::RegisterSkinMaterial(name, [i, name] { return Lit(kPlain[i], "Body"); });
  }
  const Vec4 white = Rgb(0.97f, 0.97f, 0.97f);
  RacerLook::RegisterSkinMaterial("SkinStripes", [=] {
    // Bands of four rows: y 0 to 3 are white, 4 to 7 red, and so on.
    return Pattern("Body", Rgb(0.95f, 0.28f, 0.33f), white, [](int, int y) { return (y / 4) % 2 == 0; });
  });
  RacerLook::RegisterSkinMaterial("SkinDots", [=] {
    return Pattern("Body", Rgb(0.20f, 0.45f, 0.95f), white, [](int x, int y) {
      // Offsets from the middle of a 16 by 16 cell, which gives four dots per tile. Three texels
      // from the centre 9 < 14 is inked; at four, 16 is not.
      const int dx = x % 16 - 8, dy = y % 16 - 8;
      return dx * dx + dy * dy < 14;
    });
  });
  RacerLook::RegisterSkinMaterial("SkinCheck", [] {
    // Squares of 8 texels. The one at (0, 0) has the sum 0 and is yellow, while its neighbour at x
    // = 8 has the sum 1 and stays dark.
    return Pattern("Body", Rgb(0.15f, 0.15f, 0.2f), Rgb(1.0f, 0.85f, 0.2f),
                   [](int x, int y) { return ((x / 8) + (y / 8)) % 2 == 0; });
  });
  RacerLook::RegisterSkinMaterial("SkinZigzag", [] {
    return Pattern("Body", Rgb(0.25f, 0.8f, 0.45f), Rgb(0.1f, 0.35f, 0.2f), [](int x, int y) {
      // `wave` climbs from 0 to 8 and falls back over 16 columns, which bends the bands into a
      // zigzag. Four rows out of every 16 are inked.
      const int t = x % 16, wave = t < 8 ? t : 16 - t;
      return ((y + wave) / 4) % 4 == 0;
    });
  });
  RacerLook::RegisterSkinMaterial("SuitSilver", [] { return Lit(Rgb(0.88f, 0.9f, 0.95f), "Body"); });
  RacerLook::RegisterSkinMaterial("RobotSteel", [] { return Lit(Rgb(0.62f, 0.68f, 0.76f), "Body"); });
  RacerLook::RegisterSkinMaterial("RobotRuby", [] { return Lit(Rgb(0.85f, 0.18f, 0.22f), "Body"); });
  RacerLook::RegisterSkinMaterial("RobotGold", [] { return Lit(Rgb(1.0f, 0.78f, 0.22f), "Body"); });
  RacerLook::RegisterSkinMaterial("RoundSunny", [] { return Lit(Rgb(1.0f, 0.82f, 0.18f), "Body"); });
  RacerLook::RegisterSkinMaterial("RoundBerry", [] {
    return Pattern("Body", Rgb(0.86f, 0.3f, 0.62f), Rgb(1.0f, 0.75f, 0.88f), [](int x, int y) {
      // The lower half of the tile is shifted by 8 columns, so the dots of one row sit between
      // those of the next.
      const int dx = (x + (y / 16) * 8) % 16 - 8, dy = y % 16 - 8;
      return dx * dx + dy * dy < 10;
    });
  });
  RacerLook::RegisterSkinMaterial("TallMint", [] { return Lit(Rgb(0.45f, 0.9f, 0.72f), "Body"); });
  RacerLook::RegisterSkinMaterial("TallNight", [] {
    // Scatters single texels: row 0 is inked at x = 0 and 29, row 1 at x = 23, since 161 + 13 =
    // 174 = 6 * 29.
    return Pattern("Body", Rgb(0.18f, 0.2f, 0.45f), Rgb(0.95f, 0.9f, 0.5f),
                   [](int x, int y) { return (x * 7 + y * 13) % 29 == 0; });
  });
}

// ---- Models --------------------------------------------------------------------

/// What a look builder hands back: the parts wearing the skin's material and
/// the hat mount's height above the head bone.
struct Look {
  // Plain pointers to renderers owned by the model's objects, good only as long as the model
  // lives. A part left out of this list keeps its own material when the skin changes.
  std::vector<MeshRenderer*> body;
  float hatHeight = 0.5f;
};
using LookBuilder = std::function<Look(GameObject* rig)>;

// Works only after BuildHumanoidRig has run on `rig`, and gives null for a bone that isn't there.
// This function hides the engine's type of the same name inside the namespace, which is why the
// code below spells out engine::Bone.
GameObject* Bone(GameObject* rig, engine::Bone b) { return FindNamed(rig, InfoOf(b).name); }

// Fills `root`, which may be a fresh detached object or one the caller already has. The order
// matters: the look builders find bones by name, so the rig comes first, and the hat mount needs
// the height the look returns.
void FillModel(GameObject* root, const LookBuilder& build) {
  // Created ahead of "PosAnim", so that in a root without earlier children the rig is the first
  // child.
  GameObject* rig = GameObject::Create("Rig", root);
  BuildHumanoidRig(rig);
  const Look look = build(rig);
  auto* animator = rig->AddComponent<Animator>();
  // Made on the first call and then shared by every model, as it is const and holds nothing of a
  // single racer.
  static const std::shared_ptr<const AnimatorController> controller = MakeRacerAnimatorController();
  animator->controller(controller);
  rig->AddComponent<Ragdoll>()->Build(rig->transform());

  auto* capsule = root->AddComponent<CapsuleCollider>();
  // As a trigger the capsule reports overlaps but doesn't push anything away. Centre 0.9 and
  // height 1.8 make it reach from 0 to 1.8, with the root's origin at the feet.
  capsule->isTrigger(true);
  capsule->radius(0.35f);
  capsule->height(1.8f);
  capsule->center(Vec3(0.0f, 0.9f, 0.0f));
  auto* relay = root->AddComponent<CharacterCollider>();

  GameObject* head = Bone(rig, engine::Bone::Head);
  // Hung on the head bone, so a hat follows the head. If the bone isn't found, the mount falls
  // back to the rig.
  GameObject* mount = GameObject::Create("HatMount", head ? head : rig);
  mount->transform()->localPosition(Vec3(0.0f, look.hatHeight, 0.0f));
  // A child of the root rather than of a bone, so the poses don't move it.
  GameObject* anim = GameObject::Create("PosAnim", root);
  // Gives the SkinModel its links to what was built above. Only renderers listed in look.body are
  // passed on as wearers of the skin.
  root->AddComponentWith<SkinModel>([&](SkinModel& m) {
    m.col = relay;
    m.tranHat = mount->transform();
    m.posAnim = anim->transform();
    for (MeshRenderer* r : look.body) m.bodyRenderers.emplace_back(r);
  });
}

// The root is made outside any scene, and the caller receives ownership of it.
std::unique_ptr<GameObject> BuildModel(const LookBuilder& look) {
  auto root = GameObject::CreateDetached("Model");
  FillModel(root.get(), look);
  return root;
}

// The body parts are picked by comparing material pointers: those sharing h.body take the skin,
// the others keep their own colours. The hat height stays at the default 0.5.
Look HumanoidBody(GameObject* rig) {
  HumanoidLook h = BuildHumanoidLook(rig, kPlain[0]);
  Look look;
  for (MeshRenderer* r : h.parts)
    if (r->material() == h.body) look.body.push_back(r);
  return look;
}

/// The helmet suit: the body in a one-piece suit, the head inside a round
/// helmet with a dark visor and a pack on the back. The helmet takes no hat.
Look HelmetSuit(GameObject* rig) {
  // Starts from the ordinary body and its list. The parts added below are not put on that list, so
  // helmet, visor, collar and pack look the same under every skin.
  Look look = HumanoidBody(rig);
  auto shell = Lit(Rgb(0.97f, 0.97f, 1.0f), "Helmet");
  auto visor = Lit(Rgb(0.1f, 0.16f, 0.3f), "Visor");
  auto trim = Lit(Rgb(1.0f, 0.5f, 0.12f), "Trim");
  GameObject* head = Bone(rig, engine::Bone::Head);
  GameObject* spine = Bone(rig, engine::Bone::Spine);
  Part(head, "Look.Helmet", MeshFactory::Sphere(0.34f, 16, 12), shell, Vec3(0, 0.24f, -0.01f));
  // Flattened and moved forward so that it shows through the shell: its front is at 0.17 + 0.25 *
  // 0.85 = 0.38, the helmet's at 0.33.
  Part(head, "Look.Visor", MeshFactory::Sphere(0.25f, 14, 10), visor, Vec3(0, 0.25f, 0.17f), Vec3(0),
       Vec3(1.0f, 0.7f, 0.85f));
  Part(head, "Look.Collar", MeshFactory::Torus(0.22f, 0.06f, 16, 6), trim, Vec3(0, -0.06f, 0));
  Part(spine, "Look.Pack", MeshFactory::RoundedBox(Vec3(0.36f, 0.42f, 0.2f), 0.06f), shell, Vec3(0, 0.28f, -0.26f));
  // Just above the helmet's top, which is at 0.24 + 0.34 = 0.58.
  look.hatHeight = 0.6f;
  return look;
}

/// The robot: boxes and cylinders, a screen face and an antenna.
Look Robot(GameObject* rig) {
  using B = engine::Bone;
  Look look;
  auto body = Lit(Rgb(0.62f, 0.68f, 0.76f), "Body");
  auto joint = Lit(Rgb(0.22f, 0.24f, 0.3f), "Joint");
  // Unlit, so the eyes, chest light and antenna tip keep their full colour in shadow.
  auto glow = Material::Create(ShaderKind::Unlit, Rgb(0.35f, 1.0f, 0.95f), "Glow");
  auto screen = Lit(Rgb(0.08f, 0.1f, 0.16f), "Screen");
  // Makes a box 0.04 longer than its bone. Centred on the bone, it reaches 0.02 past both ends, so
  // neighbouring segments overlap and no gap opens when a joint bends.
  auto limb = [&](B b, float w) {
    const BoneInfo& i = InfoOf(b);
    return MeshFactory::RoundedBox(Vec3(w, i.length + 0.04f, w), 0.03f);
  };
  look.body.push_back(Part(Bone(rig, B::Hips), "Look.Hips", MeshFactory::RoundedBox(Vec3(0.44f, 0.22f, 0.3f), 0.05f),
                           body, Vec3(0, 0.0f, 0)));
  look.body.push_back(Part(Bone(rig, B::Spine), "Look.Torso", MeshFactory::RoundedBox(Vec3(0.58f, 0.56f, 0.38f), 0.07f),
                           body, Vec3(0, 0.27f, 0)));
  // The torso's front is at 0.19. The plate spans 0.185 to 0.205, so it is sunk in slightly and
  // still stands out.
  Part(Bone(rig, B::Spine), "Look.Chest", MeshFactory::Box(Vec3(0.22f, 0.12f, 0.02f)), glow, Vec3(0, 0.32f, 0.195f));
  GameObject* head = Bone(rig, B::Head);
  look.body.push_back(
      Part(head, "Look.Head", MeshFactory::RoundedBox(Vec3(0.5f, 0.42f, 0.42f), 0.08f), body, Vec3(0, 0.22f, 0)));
  // Layers from back to front: the head ends at 0.21, the screen at 0.225 and the eyes at 0.24.
  // Moving one means checking the others, or a layer disappears inside the next.
  Part(head, "Look.Screen", MeshFactory::RoundedBox(Vec3(0.4f, 0.26f, 0.04f), 0.02f), screen, Vec3(0, 0.23f, 0.205f));
  auto eye = MeshFactory::Box(Vec3(0.09f, 0.06f, 0.02f));
  Part(head, "Look.Eye.L", eye, glow, Vec3(-0.09f, 0.25f, 0.23f));
  Part(head, "Look.Eye.R", eye, glow, Vec3(0.09f, 0.25f, 0.23f));
  Part(head, "Look.Neck", MeshFactory::Cylinder(0.09f, 0.12f, 8), joint, Vec3(0, -0.02f, 0));
  Part(head, "Look.Antenna", MeshFactory::Cylinder(0.015f, 0.16f, 6), joint, Vec3(0.15f, 0.5f, 0));
  Part(head, "Look.AntennaTip", MeshFactory::Sphere(0.04f, 8, 6), glow, Vec3(0.15f, 0.59f, 0));
  // Upper segments wear the skin and join the list; lower ones use the dark joint material and
  // stay out of it. Limbs hang down from their bone's origin, so half the length below it is the
  // middle of the segment.
  for (B b : {B::UpperArmL, B::UpperArmR, B::LowerArmL, B::LowerArmR, B::UpperLegL, B::UpperLegR, B::LowerLegL,
              B::LowerLegR}) {
    const BoneInfo& i = InfoOf(b);
    const bool leg = b == B::UpperLegL || b == B::UpperLegR || b == B::LowerLegL || b == B::LowerLegR;
    const bool upper = b == B::UpperArmL || b == B::UpperArmR || b == B::UpperLegL || b == B::UpperLegR;
    MeshRenderer* r = Part(Bone(rig, b), std::string("Look.") + std::string(i.name), limb(b, leg ? 0.16f : 0.12f),
                           upper ? body : joint, Vec3(0, -i.length * 0.5f, 0));
    if (upper) look.body.push_back(r);
  }
  auto hand = MeshFactory::Sphere(0.08f, 8, 6);
  // A limb ends at -length, and the hand sits 0.03 beyond that.
  Part(Bone(rig, B::LowerArmL), "Look.Hand.L", hand, joint, Vec3(0, -InfoOf(B::LowerArmL).length - 0.03f, 0));
  Part(Bone(rig, B::LowerArmR), "Look.Hand.R", hand, joint, Vec3(0, -InfoOf(B::LowerArmR).length - 0.03f, 0));
  auto foot = MeshFactory::RoundedBox(Vec3(0.2f, 0.1f, 0.3f), 0.03f);
  look.body.push_back(
      Part(Bone(rig, B::LowerLegL), "Look.Foot.L", foot, body, Vec3(0, -InfoOf(B::LowerLegL).length + 0.02f, 0.04f)));
  look.body.push_back(
      Part(Bone(rig, B::LowerLegR), "Look.Foot.R", foot, body, Vec3(0, -InfoOf(B::LowerLegR).length + 0.02f, 0.04f)));
  // The top of the head box: 0.22 + 0.42 / 2.
  look.hatHeight = 0.43f;
  return look;
}

/// The round one: a ball of a body with the face on it and short limbs.
Look Round(GameObject* rig) {
  using B = engine::Bone;
  Look look;
  auto body = Lit(Rgb(1.0f, 0.82f, 0.18f), "Body");
  auto dark = Lit(Rgb(0.12f, 0.12f, 0.15f), "Dark");
  auto white = Lit(Rgb(1.0f, 1.0f, 1.0f), "White");
  auto cheek = Lit(Rgb(1.0f, 0.5f, 0.55f), "Cheek");
  GameObject* spine = Bone(rig, B::Spine);
  GameObject* head = Bone(rig, B::Head);
  // The ball hangs on the spine and carries most of the shape; the flattened "Look.Top" on the
  // head bone closes it above.
  look.body.push_back(Part(spine, "Look.Ball", MeshFactory::Sphere(0.5f, 20, 14), body, Vec3(0, 0.3f, 0)));
  look.body.push_back(Part(head, "Look.Top", MeshFactory::Sphere(0.3f, 14, 10), body, Vec3(0, 0.02f, -0.02f), Vec3(0),
                           Vec3(1.0f, 0.8f, 1.0f)));
  // The face sits on the ball, riding the head bone so it nods with the head.
  auto eyeWhite = MeshFactory::Sphere(0.1f, 10, 8);
  auto pupil = MeshFactory::Sphere(0.05f, 8, 6);
  // Mirrors the face: `side` flips only the x positions, with the left at negative x.
  for (float side : {-1.0f, 1.0f}) {
    const char* s = side < 0 ? "L" : "R";
    Part(head, std::string("Look.EyeWhite.") + s, eyeWhite, white, Vec3(0.13f * side, -0.12f, 0.38f), Vec3(0),
         Vec3(1, 1.2f, 0.6f));
    // The pupil reaches z = 0.49 while the white ends at 0.38 + 0.1 * 0.6 = 0.44, so it stands out
    // in front.
    Part(head, std::string("Look.Eye.") + s, pupil, dark, Vec3(0.13f * side, -0.11f, 0.44f));
    Part(head, std::string("Look.Cheek.") + s, MeshFactory::Sphere(0.06f, 8, 6), cheek,
         Vec3(0.27f * side, -0.25f, 0.35f), Vec3(0), Vec3(1, 0.6f, 0.4f));
  }
  Part(head, "Look.Mouth", MeshFactory::Torus(0.06f, 0.018f, 12, 4), dark, Vec3(0, -0.27f, 0.43f), Vec3(70, 0, 0),
       Vec3(1, 1, 0.5f));
  auto arm = MeshFactory::Capsule(0.075f, 0.34f, 8, 3);
  // One capsule on the upper arm bone stands for the whole arm, tilted outwards by 25 degrees with
  // opposite signs left and right. The hands ride the lower arm bones, only 0.12 below the elbow,
  // to keep the arms short.
  look.body.push_back(Part(Bone(rig, B::UpperArmL), "Look.Arm.L", arm, body, Vec3(-0.12f, -0.12f, 0), Vec3(0, 0, -25)));
  look.body.push_back(Part(Bone(rig, B::UpperArmR), "Look.Arm.R", arm, body, Vec3(0.12f, -0.12f, 0), Vec3(0, 0, 25)));
  auto hand = MeshFactory::Sphere(0.08f, 8, 6);
  Part(Bone(rig, B::LowerArmL), "Look.Hand.L", hand, white, Vec3(-0.05f, -0.12f, 0));
  Part(Bone(rig, B::LowerArmR), "Look.Hand.R", hand, white, Vec3(0.05f, -0.12f, 0));
  auto leg = MeshFactory::Capsule(0.1f, 0.5f, 8, 3);
  look.body.push_back(Part(Bone(rig, B::UpperLegL), "Look.Leg.L", leg, body, Vec3(0, -0.3f, 0)));
  look.body.push_back(Part(Bone(rig, B::UpperLegR), "Look.Leg.R", leg, body, Vec3(0, -0.3f, 0)));
  auto shoe = MeshFactory::RoundedBox(Vec3(0.2f, 0.12f, 0.3f), 0.05f);
  Part(Bone(rig, B::LowerLegL), "Look.Shoe.L", shoe, dark, Vec3(0, -InfoOf(B::LowerLegL).length + 0.03f, 0.05f));
  Part(Bone(rig, B::LowerLegR), "Look.Shoe.R", shoe, dark, Vec3(0, -InfoOf(B::LowerLegR).length + 0.03f, 0.05f));
  auto shin = MeshFactory::Capsule(0.08f, 0.46f, 8, 3);
  look.body.push_back(Part(Bone(rig, B::LowerLegL), "Look.Shin.L", shin, body, Vec3(0, -0.2f, 0)));
  look.body.push_back(Part(Bone(rig, B::LowerLegR), "Look.Shin.R", shin, body, Vec3(0, -0.2f, 0)));
  // Slightly inside the top of the head, which is at 0.02 + 0.3 * 0.8 = 0.26, so a hat doesn't
  // float.
  look.hatHeight = 0.24f;
  return look;
}

/// The tall one: a long thin body, a long neck and a tall narrow head.
Look Tall(GameObject* rig) {
  using B = engine::Bone;
  Look look;
  auto body = Lit(Rgb(0.45f, 0.9f, 0.72f), "Body");
  auto skin = Lit(Rgb(0.98f, 0.86f, 0.72f), "Skin");
  auto dark = Lit(Rgb(0.12f, 0.12f, 0.15f), "Dark");
  GameObject* spine = Bone(rig, B::Spine);
  GameObject* head = Bone(rig, B::Head);
  // Turned a quarter about z, so the capsule lies across the hips instead of standing.
  look.body.push_back(Part(Bone(rig, B::Hips), "Look.Hips", MeshFactory::Capsule(0.15f, 0.4f, 10, 3), body,
                           Vec3(0, 0.02f, 0), Vec3(0, 0, 90)));
  look.body.push_back(Part(spine, "Look.Torso", MeshFactory::Capsule(0.16f, 0.75f, 12, 3), body, Vec3(0, 0.3f, 0)));
  // Spans -0.1 to 0.3 on the head bone, bridging the stretch between the torso and the raised
  // head.
  Part(head, "Look.Neck", MeshFactory::Cylinder(0.07f, 0.4f, 8), skin, Vec3(0, 0.1f, 0));
  Part(head, "Look.Head", MeshFactory::Capsule(0.19f, 0.62f, 14, 5), skin, Vec3(0, 0.52f, 0));
  // The hair is on the body list, so it changes colour with the skin, while the face and neck
  // don't.
  look.body.push_back(Part(head, "Look.Hair", MeshFactory::Sphere(0.2f, 12, 8), body, Vec3(0, 0.74f, -0.02f), Vec3(0),
                           Vec3(1.02f, 0.55f, 1.02f)));
  auto eye = MeshFactory::Sphere(0.04f, 8, 6);
  Part(head, "Look.Eye.L", eye, dark, Vec3(-0.075f, 0.6f, 0.17f));
  Part(head, "Look.Eye.R", eye, dark, Vec3(0.075f, 0.6f, 0.17f));
  Part(head, "Look.Nose", MeshFactory::Capsule(0.035f, 0.14f, 6, 2), skin, Vec3(0, 0.5f, 0.2f), Vec3(90, 0, 0));
  // Unlike the robot's, all eight segments wear the skin. The extra 0.12 of length makes the
  // rounded ends overlap at the joints.
  for (B b : {B::UpperArmL, B::UpperArmR, B::LowerArmL, B::LowerArmR, B::UpperLegL, B::UpperLegR, B::LowerLegL,
              B::LowerLegR}) {
    const BoneInfo& i = InfoOf(b);
    look.body.push_back(Part(Bone(rig, b), std::string("Look.") + std::string(i.name),
                             MeshFactory::Capsule(0.055f, i.length + 0.12f, 8, 3), body, Vec3(0, -i.length * 0.5f, 0)));
  }
  auto hand = MeshFactory::Sphere(0.06f, 8, 6);
  Part(Bone(rig, B::LowerArmL), "Look.Hand.L", hand, skin, Vec3(0, -InfoOf(B::LowerArmL).length - 0.04f, 0));
  Part(Bone(rig, B::LowerArmR), "Look.Hand.R", hand, skin, Vec3(0, -InfoOf(B::LowerArmR).length - 0.04f, 0));
  auto shoe = MeshFactory::RoundedBox(Vec3(0.13f, 0.09f, 0.32f), 0.04f);
  Part(Bone(rig, B::LowerLegL), "Look.Shoe.L", shoe, dark, Vec3(0, -InfoOf(B::LowerLegL).length + 0.01f, 0.06f));
  Part(Bone(rig, B::LowerLegR), "Look.Shoe.R", shoe, dark, Vec3(0, -InfoOf(B::LowerLegR).length + 0.01f, 0.06f));
  // Much higher than on the other looks, because the long neck lifts the head well above its bone.
  // The hair tops out at 0.74 + 0.2 * 0.55 = 0.85.
  look.hatHeight = 0.8f;
  return look;
}

// ---- Hats ----------------------------------------------------------------------
// Each hat stands on its mount's origin (the top of the head) with +z forward.

using HatBuilder = std::function<void(GameObject* hat)>;

// Makes a detached object with the template's name, lets `build` hang the parts on it and passes
// ownership to the caller.
std::unique_ptr<GameObject> BuildHat(const std::string& name, const HatBuilder& build) {
  auto root = GameObject::CreateDetached(name);
  build(root.get());
  return root;
}

// A hat is one entry in this list, a template name with the function that adds its parts. The
// parts go a little below the origin where they have to close around the head.
void RegisterHats() {
  const std::vector<std::pair<std::string, HatBuilder>> hats = {
      {"HatCap",
       [](GameObject* h) {
         auto red = Lit(Rgb(0.92f, 0.2f, 0.22f), "Hat");
         // The flattened dome tops out at -0.09 + 0.25 * 0.7 = 0.085, and the button at 0.08 sits
         // right on it.
         Part(h, "Crown", MeshFactory::Sphere(0.25f, 14, 8), red, Vec3(0, -0.09f, 0), Vec3(0),
              Vec3(1.05f, 0.7f, 1.05f));
         Part(h, "Peak", MeshFactory::Cylinder(0.16f, 0.03f, 12), red, Vec3(0, -0.07f, 0.22f), Vec3(-8, 0, 0),
              Vec3(1.1f, 1, 1.0f));
         Part(h, "Button", MeshFactory::Sphere(0.035f, 8, 6), Lit(Rgb(1, 1, 1), "Trim"), Vec3(0, 0.08f, 0));
       }},
      {"HatTopHat",
       [](GameObject* h) {
         auto black = Lit(Rgb(0.1f, 0.1f, 0.12f), "Hat");
         Part(h, "Brim", MeshFactory::Cylinder(0.32f, 0.035f, 16), black, Vec3(0, -0.04f, 0));
         Part(h, "Crown", MeshFactory::Cylinder(0.2f, 0.4f, 16), black, Vec3(0, 0.16f, 0));
         // A radius of 0.205 against the crown's 0.2 keeps the band outside the crown; equal radii
         // would make the two surfaces flicker.
         Part(h, "Band", MeshFactory::Cylinder(0.205f, 0.07f, 16), Lit(Rgb(0.85f, 0.15f, 0.2f), "Band"),
              Vec3(0, 0.02f, 0));
       }},
      {"HatCrown",
       [](GameObject* h) {
         auto gold = Lit(Rgb(1.0f, 0.8f, 0.2f), "Gold");
         auto gem = Lit(Rgb(0.9f, 0.1f, 0.25f), "Gem");
         Part(h, "Band", MeshFactory::Cylinder(0.22f, 0.14f, 16), gold, Vec3(0, 0.0f, 0));
         for (int i = 0; i < 5; ++i) {
           // Splits the circle into five steps of 72 degrees. Step 0 gives sin 0 and cos 1, so the
           // first point faces forward. The gems use a radius of 0.225 to sit on the outside of
           // the 0.22 band.
           const float a = float(i) * 6.2831853f / 5.0f;
           const Vec3 at(std::sin(a) * 0.19f, 0.13f, std::cos(a) * 0.19f);
           Part(h, "Point", MeshFactory::Cone(0.06f, 0.14f, 6), gold, at);
           Part(h, "Gem", MeshFactory::Sphere(0.03f, 6, 4), gem,
                Vec3(std::sin(a) * 0.225f, 0.0f, std::cos(a) * 0.225f));
         }
       }},
      {"HatBeanie",
       [](GameObject* h) {
         auto wool = Lit(Rgb(0.2f, 0.6f, 0.95f), "Hat");
         // The top is at -0.08 + 0.26 * 0.85 = 0.14, which leaves the pompom at 0.16 half sunk
         // into the wool.
         Part(h, "Crown", MeshFactory::Sphere(0.26f, 14, 8), wool, Vec3(0, -0.08f, 0), Vec3(0),
              Vec3(1.0f, 0.85f, 1.0f));
         Part(h, "Cuff", MeshFactory::Torus(0.24f, 0.05f, 16, 6), Lit(Rgb(0.95f, 0.95f, 0.95f), "Trim"),
              Vec3(0, -0.1f, 0));
         Part(h, "Pompom", MeshFactory::Sphere(0.08f, 10, 8), Lit(Rgb(1.0f, 0.85f, 0.2f), "Pom"), Vec3(0, 0.16f, 0));
       }},
      {"HatCowboy",
       [](GameObject* h) {
         auto leather = Lit(Rgb(0.6f, 0.38f, 0.2f), "Hat");
         // Narrowed to 0.85 along z, which makes the round brim an oval, wider at the sides.
         Part(h, "Brim", MeshFactory::Cylinder(0.42f, 0.04f, 18), leather, Vec3(0, -0.04f, 0), Vec3(0),
              Vec3(1.0f, 1.0f, 0.85f));
         Part(h, "Crown", MeshFactory::Capsule(0.18f, 0.42f, 14, 4), leather, Vec3(0, 0.08f, 0), Vec3(0),
              Vec3(1.1f, 0.6f, 1.0f));
         Part(h, "Band", MeshFactory::Cylinder(0.2f, 0.05f, 14), Lit(Rgb(0.25f, 0.15f, 0.1f), "Band"),
              Vec3(0, 0.0f, 0));
       }},
      {"HatParty",
       [](GameObject* h) {
         // The one hat with a painted texture, in stripes of four rows; the others use plain
         // colours.
         auto cone = Pattern("Hat", Rgb(1.0f, 0.35f, 0.6f), Rgb(1.0f, 0.9f, 0.25f),
                             [](int, int y) { return (y / 4) % 2 == 0; });
         Part(h, "Cone", MeshFactory::Cone(0.18f, 0.42f, 14), cone, Vec3(0, 0.16f, 0));
         Part(h, "Pompom", MeshFactory::Sphere(0.06f, 10, 8), Lit(Rgb(0.3f, 0.85f, 1.0f), "Pom"), Vec3(0, 0.38f, 0));
       }},
      {"HatViking",
       [](GameObject* h) {
         auto steel = Lit(Rgb(0.7f, 0.72f, 0.76f), "Hat");
         auto horn = Lit(Rgb(0.98f, 0.92f, 0.78f), "Horn");
         Part(h, "Dome", MeshFactory::Sphere(0.28f, 14, 8), steel, Vec3(0, -0.1f, 0), Vec3(0), Vec3(1.0f, 0.8f, 1.0f));
         Part(h, "Rim", MeshFactory::Torus(0.26f, 0.035f, 16, 6), Lit(Rgb(0.8f, 0.6f, 0.2f), "Rim"), Vec3(0, -0.1f, 0));
         // Opposite tilts of 55 degrees point both horns up and outwards.
         Part(h, "Horn.L", MeshFactory::Cone(0.06f, 0.3f, 8), horn, Vec3(-0.3f, 0.02f, 0), Vec3(0, 0, 55));
         Part(h, "Horn.R", MeshFactory::Cone(0.06f, 0.3f, 8), horn, Vec3(0.3f, 0.02f, 0), Vec3(0, 0, -55));
       }},
      {"HatChef",
       [](GameObject* h) {
         auto white = Lit(Rgb(0.98f, 0.98f, 0.98f), "Hat");
         Part(h, "Band", MeshFactory::Cylinder(0.2f, 0.16f, 14), white, Vec3(0, 0.0f, 0));
         Part(h, "Puff", MeshFactory::Sphere(0.26f, 14, 10), white, Vec3(0, 0.2f, 0), Vec3(0), Vec3(1.0f, 0.7f, 1.0f));
         // Two smaller balls beside the large one break up its outline.
         for (float x : {-0.14f, 0.14f})
           Part(h, "Puff", MeshFactory::Sphere(0.15f, 10, 8), white, Vec3(x, 0.26f, 0.02f));
       }},
      {"HatPropeller",
       [](GameObject* h) {
         auto quarter1 = Lit(Rgb(0.95f, 0.3f, 0.25f), "Hat");
         auto quarter2 = Lit(Rgb(0.25f, 0.55f, 0.95f), "Hat2");
         Part(h, "Crown", MeshFactory::Sphere(0.25f, 14, 8), quarter1, Vec3(0, -0.09f, 0), Vec3(0),
              Vec3(1.05f, 0.7f, 1.05f));
         Part(h, "Stem", MeshFactory::Cylinder(0.02f, 0.12f, 6), quarter2, Vec3(0, 0.12f, 0));
         // Fixed in place, turned 30 degrees and tilted by 8 so that it doesn't look stiff.
         Part(h, "Blade", MeshFactory::RoundedBox(Vec3(0.5f, 0.02f, 0.08f), 0.01f),
              Lit(Rgb(1.0f, 0.85f, 0.2f), "Blade"), Vec3(0, 0.18f, 0), Vec3(0, 30, 8));
       }},
      {"HatBunny",
       [](GameObject* h) {
         auto fur = Lit(Rgb(0.97f, 0.97f, 0.97f), "Hat");
         auto pink = Lit(Rgb(1.0f, 0.62f, 0.72f), "Inner");
         Part(h, "Band", MeshFactory::Torus(0.24f, 0.025f, 16, 4), fur, Vec3(0, -0.12f, 0), Vec3(90, 0, 0));
         // `side` mirrors both position and tilt, so the ears lean outwards by 10 degrees. The
         // pink part ends at z = 0.025 + 0.04 * 0.4 = 0.041, just in front of the ear's 0.035, so
         // it shows only from the front.
         for (float side : {-1.0f, 1.0f}) {
           Part(h, "Ear", MeshFactory::Capsule(0.07f, 0.42f, 8, 3), fur, Vec3(0.11f * side, 0.14f, 0),
                Vec3(0, 0, -10 * side), Vec3(1, 1, 0.5f));
           Part(h, "EarInner", MeshFactory::Capsule(0.04f, 0.3f, 8, 3), pink,
                Vec3(0.11f * side + 0.01f * side, 0.14f, 0.025f), Vec3(0, 0, -10 * side), Vec3(1, 1, 0.4f));
         }
       }},
  };
  // The lambda takes its own copies of name and builder, because the list is gone once this
  // function returns. Each call then builds a new hat with its own materials.
  for (const auto& [name, build] : hats)
    Templates::Register(name, [name = name, build = build] { return BuildHat(name, build); });
}

}  // namespace

// Builds the plain humanoid straight into an object the caller already has, with the same content
// as the kBodyModel template.
void BuildBodyModel(GameObject* model) { FillModel(model, HumanoidBody); }

// Registers the makers for skins, models and hats. Other code reaches them through these template
// names, so renaming one means changing those who ask for it. Each call of a model's maker builds
// a new, separately owned object; only the animation controller is shared.
void RegisterRacerLooks() {
  RegisterSkinMaterials();
  Templates::Register(kBodyModel, [] { return BuildModel(HumanoidBody); });
  Templates::Register("RacerHelmetSuit", [] { return BuildModel(HelmetSuit); });
  Templates::Register("CharRobot", [] { return BuildModel(Robot); });
  Templates::Register("CharRound", [] { return BuildModel(Round); });
  Templates::Register("CharTall", [] { return BuildModel(Tall); });
  RegisterHats();
}

}  // namespace content
