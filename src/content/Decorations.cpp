// Each template stands on its origin at the water line or, for balloons,
// hangs from it; the DecoId on the root links the mesh whose material is
// drawn per copy. Copies share their template's materials, so a layout of
// many pieces costs a few batched draws.
#include "content/Decorations.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/TemplateKit.h"
#include "engine/assets/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "world/DecoId.h"

using namespace engine;

namespace content {

namespace {

// Builds the four decoration templates out of simple low-poly meshes. Each builder starts with
// Root, which attaches a DecoId holding the id and radius, and then adds its parts through Piece.
// The balloon and the mountains also give the DecoId a list of materials and the one renderer they
// apply to, while the lighthouse leaves those fields alone. Heights are counted from the
// template's origin, with the water surface 2 below it.
Vec4 Rgb(float r, float g, float b) { return Vec4(r, g, b, 1.0f); }

constexpr Vec4 kFoam{0.97f, 0.99f, 1.0f, 1.0f};

// Adds scale and rotation, in degrees, to what Visual places. The renderer is returned so that a
// builder can keep it as its DecoId's mesh; for the other parts the result is ignored.
MeshRenderer* Piece(GameObject* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                    Vec3 at, Vec3 scale = Vec3(1.0f), Vec3 euler = Vec3(0.0f)) {
  GameObject* g = Visual(parent, name, std::move(mesh), std::move(mat), at);
  g->transform()->localScale(scale);
  g->transform()->localRotation(Euler(euler));
  return g->GetComponent<MeshRenderer>();
}

/// Horizontal bands of two colours, `bands` over the texture's height.
std::shared_ptr<Material> Banded(const char* name, Vec4 a, Vec4 b, int bands) {
  constexpr int kW = 4, kH = 64;
  // The painter captures colours and band count by value, so it does not depend on this call's
  // locals still being there when it runs.
  auto tex = Texture::Deferred(kW, kH, [a, b, bands](std::vector<uint8_t>& px) {
    px.resize(size_t(kW * kH * 4));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Multiplying before the integer division spreads the bands over the full height even when
        // they do not divide it evenly. With 6 bands, rows 0 to 10 give 0 and take `a`, rows 11 to
        // 21 give 1 and take `b`, and row 22 starts band 2 with `a` again.
        const Vec4 c = (y * bands / kH) % 2 == 0 ? a : b;
        // Clamping keeps the byte from wrapping, and the added 0.5 rounds to nearest: 0.25 becomes
        // 63.75 + 0.5, stored as 64.
        for (int i = 0; i < 4; ++i)
          px[size_t((y * kW + x) * 4 + i)] = uint8_t(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
  });
  tex->repeat(true);
  auto m = Material::Create(ShaderKind::Lit, Vec4(1.0f), name);
  m->mainTexture(tex);
  return m;
}

std::unique_ptr<GameObject> Root(const char* name, int id, float radius) {
  auto root = GameObject::CreateDetached(name);
  root->AddComponentWith<DecoId>([&](DecoId& d) {
    d.id = id;
    d.radius = radius;
  });
  return root;
}

std::unique_ptr<GameObject> Balloon() {
  auto root = Root("DecoBalloon", 0, 0.0f);  // it flies over whatever is below
  const std::vector<std::shared_ptr<Material>> envelopes = {
      Banded("BalloonRed", Rgb(0.95f, 0.25f, 0.3f), Rgb(1.0f, 0.85f, 0.3f), 6),
      Banded("BalloonBlue", Rgb(0.25f, 0.5f, 0.95f), Rgb(0.98f, 0.98f, 0.98f), 6),
      Banded("BalloonGreen", Rgb(0.3f, 0.8f, 0.45f), Rgb(1.0f, 0.6f, 0.2f), 6),
  };
  MeshRenderer* envelope = Piece(root.get(), "Envelope", MeshFactory::Sphere(3.0f, 14, 10), envelopes[0],
                                 Vec3(0, 6.0f, 0), Vec3(1.0f, 1.18f, 1.0f));
  auto wicker = Mat(Rgb(0.6f, 0.4f, 0.22f), "Wicker");
  // Turned over so that its wide end points up into the envelope. It covers 1.7 to 3.5, and the
  // envelope's underside is at 6.0 - 3.0 * 1.18 = 2.46, so no gap shows.
  Piece(root.get(), "Neck", MeshFactory::Cone(1.3f, 1.8f, 10), envelopes[0], Vec3(0, 2.6f, 0), Vec3(1.0f),
        Vec3(180, 0, 0));
  Piece(root.get(), "Basket", MeshFactory::RoundedBox(Vec3(1.2f, 0.9f, 1.2f), 0.1f), wicker, Vec3(0, 0.45f, 0));
  for (int i = 0; i < 4; ++i) {
    // The low bit of `i` picks the side in x and the high bit the side in z, which gives the four
    // corners. Each rope runs from 0.85, just inside the basket's 0.9 top, up to 2.35.
    const float x = (i % 2 ? 0.5f : -0.5f), z = (i / 2 ? 0.5f : -0.5f);
    Piece(root.get(), "Rope", MeshFactory::Cylinder(0.03f, 1.5f, 4), wicker, Vec3(x, 1.6f, z));
  }
  auto* deco = root->GetComponent<DecoId>();
  deco->isRandomMaterial = true;
  deco->materials = envelopes;
  deco->mesh = envelope;
  return root;
}

// `ice` switches the name, id, colours, number of sides, proportions and size of the snow cap; the
// construction and the radius of 26 are the same for both.
std::unique_ptr<GameObject> Mountain(bool ice) {
  auto root = Root(ice ? "DecoIceMountain" : "DecoMountain", ice ? 2 : 1, 26.0f);
  const std::vector<std::shared_ptr<Material>> rock = {Mat(Rgb(0.42f, 0.6f, 0.38f), "Rock"),
                                                       Mat(Rgb(0.55f, 0.5f, 0.42f), "RockBrown"),
                                                       Mat(Rgb(0.36f, 0.5f, 0.45f), "RockTeal")};
  const std::vector<std::shared_ptr<Material>> frost = {Mat(Rgb(0.72f, 0.86f, 0.95f), "Ice"),
                                                        Mat(Rgb(0.6f, 0.78f, 0.92f), "IceDeep")};
  const auto snow = Mat(Rgb(0.97f, 0.98f, 1.0f), "Snow");
  const auto& body = ice ? frost : rock;
  // A main peak, a lower shoulder and a snow cap, all low-poly cones.
  const int seg = ice ? 6 : 8;
  const float h = ice ? 46.0f : 38.0f, r = ice ? 18.0f : 24.0f;
  // Lowering the centre by 4 puts the base at -4, which is 2 under the water, and the tip at h -
  // 4: 34 for rock, 42 for ice.
  MeshRenderer* main = Piece(root.get(), "Peak", MeshFactory::Cone(r, h, seg), body[0], Vec3(0, h * 0.5f - 4.0f, 0));
  Piece(root.get(), "Shoulder", MeshFactory::Cone(r * 0.7f, h * 0.6f, seg), body[0],
        Vec3(r * 0.75f, h * 0.3f - 4.0f, r * 0.2f), Vec3(1.0f), Vec3(0, 25, 0));
  // Surf around both cones where they enter the water (2 m under the
  // origin): rings with the cones' own corners, just outside their faces.
  const auto surf = Material::Create(ShaderKind::Unlit, kFoam, "Surf");
  auto ring = [&](float coneRadius, float coneHeight, Vec3 at, Vec3 euler) {
    // Both cones have their base 2 below the water, and a cone narrows evenly, so this is its
    // radius at the surface. The rock peak gives 24 * (1 - 2 / 38), about 22.7. A different base
    // depth would need a different 2 here.
    const float waterline = coneRadius * (1.0f - 2.0f / coneHeight);
    Piece(root.get(), "Surf", MeshFactory::Torus(waterline + 0.2f, 0.7f, seg, 4), surf, Vec3(at.x, -1.98f, at.z),
          Vec3(1.0f, 0.12f, 1.0f), euler);
  };
  ring(r, h, Vec3(0.0f), Vec3(0.0f));
  // Size, offset and the turn of 25 degrees repeat the shoulder's own; if they differ, the ring's
  // corners no longer match the cone's.
  ring(r * 0.7f, h * 0.6f, Vec3(r * 0.75f, 0.0f, r * 0.2f), Vec3(0, 25, 0));
  const float cap = ice ? 0.45f : 0.3f;
  // The cap has the peak's slope but is 2% wider and its tip is 0.05 higher, so it lies just
  // outside the rock. Coinciding faces would flicker. For rock it is 11.4 high with a radius of
  // 7.34, where the peak measures about 7.2.
  Piece(root.get(), "Cap", MeshFactory::Cone(r * cap * 1.02f, h * cap, seg), snow,
        Vec3(0, h - 4.0f - h * cap * 0.5f + 0.05f, 0));
  auto* deco = root->GetComponent<DecoId>();
  deco->isRandomMaterial = true;
  deco->materials = body;
  deco->mesh = main;
  return root;
}

std::unique_ptr<GameObject> Lighthouse() {
  auto root = Root("DecoLighthouse", 3, 7.0f);
  auto sand = Mat(Rgb(0.93f, 0.84f, 0.6f), "Sand");
  auto rockMat = Mat(Rgb(0.5f, 0.5f, 0.55f), "Stone");
  auto stripes = Banded("LighthouseStripes", Rgb(0.95f, 0.2f, 0.22f), Rgb(0.98f, 0.98f, 0.98f), 4);
  auto dark = Mat(Rgb(0.18f, 0.2f, 0.26f), "Iron");
  auto lamp = Material::Create(ShaderKind::Unlit, Rgb(1.0f, 0.92f, 0.5f), "Lamp");
  auto roof = Mat(Rgb(0.85f, 0.18f, 0.2f), "Roof");
  // Flattened to a half height of 6.0 * 0.35 = 2.1, the island tops out at -0.1. The tower starts
  // at -0.5, so its foot is sunk in the sand.
  Piece(root.get(), "Island", MeshFactory::Sphere(6.0f, 12, 6), sand, Vec3(0, -2.2f, 0), Vec3(1.0f, 0.35f, 1.0f));
  Piece(root.get(), "Rock", MeshFactory::Sphere(2.0f, 8, 6), rockMat, Vec3(3.2f, -1.4f, 1.5f), Vec3(1.0f, 0.6f, 0.8f));
  // Surf where the sand meets the water (the water line sits 2 m under the
  // origin): a flat bright ring just wider than the island there.
  Piece(root.get(), "Surf", MeshFactory::Torus(6.05f, 0.45f, 24, 6), Material::Create(ShaderKind::Unlit, kFoam, "Surf"),
        Vec3(0, -1.98f, 0), Vec3(1.0f, 0.12f, 1.0f));
  // The tower ends at 8.5, inside the gallery's 8.45 to 8.75. The lamp goes on to 9.95, where the
  // roof begins, so changing one height means moving everything above it.
  Piece(root.get(), "Tower", MeshFactory::Cylinder(1.2f, 9.0f, 12), stripes, Vec3(0, 4.0f, 0));
  Piece(root.get(), "Gallery", MeshFactory::Cylinder(1.6f, 0.3f, 12), dark, Vec3(0, 8.6f, 0));
  Piece(root.get(), "Lamp", MeshFactory::Cylinder(0.8f, 1.2f, 10), lamp, Vec3(0, 9.35f, 0));
  Piece(root.get(), "Roof", MeshFactory::Cone(1.2f, 1.3f, 12), roof, Vec3(0, 10.6f, 0));
  return root;
}

}  // namespace

void RegisterDecorationTemplates() {
  AddTemplate("DecoBalloon", Balloon);
  AddTemplate("DecoMountain", [] { return Mountain(false); });
  AddTemplate("DecoIceMountain", [] { return Mountain(true); });
  AddTemplate("DecoLighthouse", Lighthouse);
}

}  // namespace content
