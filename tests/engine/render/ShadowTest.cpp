// The sun's shadow map and the toy shading, drawn through Mesa's software
// GL: what casts, what receives, and what a shadow looks like on white.
#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "engine/camera/Camera.h"
#include "engine/core/TestWorld.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

using namespace engine;

namespace {

float Brightness(const PixelImage& img, glm::ivec2 p) {
  const uint8_t* px = img.At(p.x, p.y);
  return (float(px[0]) + float(px[1]) + float(px[2])) / (3.0f * 255.0f);
}

MeshRenderer* AddMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 at) {
  GameObject* go = GameObject::Create("Part");
  go->transform()->position(at);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh(std::move(mesh));
  r->material(std::move(mat));
  return r;
}

// A white floor seen from above and behind, lit straight down by the sun, so
// a caster's shadow lies right under it. Casters stand in a row across the
// floor: two small boxes sharing a material (drawn as one dynamic batch), a
// large sphere (drawn on its own) and a water plane that must cast nothing.
struct Stage {
  Camera* camera;
  Light* sun;
  std::shared_ptr<Material> white = Material::Create(ShaderKind::Lit, Vec4(1.0f));
  Vec3 batchedA{-3, 2, 6}, batchedB{-1.5f, 2, 6}, single{1.5f, 2.5f, 6}, waterAt{3.5f, 0.5f, 6};

  Stage() {
    GameObject* go = GameObject::Create("Main Camera");
    go->tag("MainCamera");
    go->transform()->position({0, 12, -4});
    go->transform()->LookAt({0, 0, 6});
    camera = go->AddComponent<Camera>();
    camera->farClipPlane(200.0f);
    GameObject* sunGo = GameObject::Create("Sun");
    sunGo->transform()->eulerAngles({90, 0, 0});
    sun = sunGo->AddComponentWith<Light>([](Light& l) {
      l.color(Vec4(1.0f));
      l.intensity(0.6f);
    });
    RenderSettings::ambientLight(Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    RenderSettings::shadowStrength(0.7f);
    AddMesh(MeshFactory::Plane({40, 40}, 4, 4), white, {0, 0, 6});
    auto boxes = Material::Create(ShaderKind::Lit, {0.9f, 0.3f, 0.2f, 1});
    AddMesh(MeshFactory::Box(Vec3(1.2f)), boxes, batchedA);
    AddMesh(MeshFactory::Box(Vec3(1.2f)), boxes, batchedB);
    AddMesh(MeshFactory::Sphere(0.8f, 48, 32), Material::Create(ShaderKind::Lit, {0.2f, 0.4f, 0.9f, 1}), single);
    AddMesh(MeshFactory::Plane({1.5f, 1.5f}, 2, 2), std::make_shared<Material>(ShaderKind::Water), waterAt);
  }

  /// Where the floor point under `at` lands on screen.
  glm::ivec2 FloorUnder(Vec3 at) const { return Pixel({at.x, 0.0f, at.z}); }
  glm::ivec2 Pixel(Vec3 world) const {
    const glm::ivec4 vp = Graphics::viewport();
    const glm::ivec2 size = Graphics::drawableSize();
    const Vec4 clip = camera->ProjectionMatrix(float(vp.z) / float(vp.w)) * camera->ViewMatrix() * Vec4(world, 1.0f);
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {vp.x + int((ndc.x * 0.5f + 0.5f) * float(vp.z)),
            size.y - 1 - (vp.y + int((ndc.y * 0.5f + 0.5f) * float(vp.w)))};
  }
};

class ShadowTest : public ::testing::Test {
 protected:
  void SetUp() override { KORVANTA_REQUIRE_GL(); }
  PixelImage Draw() {
    Runtime::GetSystem<Renderer>();
    world.Frames(1);
    return Screenshot::Capture();
  }
  TestWorld world;
};

}  // namespace

TEST_F(ShadowTest, BatchedAndSingleMeshesShadeAWhiteFloorAndWaterDoesNot) {
  Stage stage;
  const PixelImage img = Draw();
  // The far edge of the floor sees the sun unhindered.
  const float open = Brightness(img, stage.Pixel({0, 0, 14}));
  EXPECT_GT(open, 0.95f) << "a white floor in full sun is white";
  for (const Vec3& caster : {stage.batchedA, stage.batchedB, stage.single}) {
    SCOPED_TRACE(caster.x);
    // Just beside the caster's foot on the camera's side: its own body does
    // not hide the floor there, its shadow covers it.
    const float shaded = Brightness(img, stage.FloorUnder(caster - Vec3(0, 0, 0.35f)));
    EXPECT_LT(shaded, 0.8f * open);
  }
  EXPECT_GT(Brightness(img, stage.FloorUnder(stage.waterAt + Vec3(1.0f, 0, 0))), 0.95f);
  const RenderStats& stats = Runtime::GetSystem<Renderer>().stats();
  EXPECT_GT(stats.shadowDrawCalls, 0);
  EXPECT_LE(stats.shadowDrawCalls, 3) << "one draw for the batch, one per large mesh (floor, sphere)";
}

TEST_F(ShadowTest, SwitchedOffOrWithoutASunNothingIsShaded) {
  Stage stage;
  RenderSettings::shadows(false);
  for (const char* variant : {"shadows off", "no light"}) {
    SCOPED_TRACE(variant);
    const PixelImage img = Draw();
    const float open = Brightness(img, stage.Pixel({0, 0, 14}));
    EXPECT_NEAR(Brightness(img, stage.FloorUnder(stage.single - Vec3(0, 0, 0.35f))), open, 0.02f);
    EXPECT_EQ(Runtime::GetSystem<Renderer>().stats().shadowDrawCalls, 0);
    RenderSettings::shadows(true);
    stage.sun->enabled(false);
  }
}
