// Offscreen pictures: RenderTo draws only the layers it is given into its
// target, top row first like every texture, on a transparent background,
// and the main view never draws the offscreen layer.
#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "engine/camera/Camera.h"
#include "engine/core/TestWorld.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

MeshRenderer* Box(Vec3 at, Vec4 color, int layer) {
  GameObject* g = GameObject::Create("Box");
  g->transform()->position(at);
  g->layer(layer);
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh(MeshFactory::Box(Vec3(1.0f)));
  r->material(Material::Create(ShaderKind::Unlit, color));
  return r;
}

const uint8_t* At(const std::vector<uint8_t>& px, int w, int x, int y) {
  return &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
}

TEST(RenderTexture, DrawsItsLayersOnlyTopRowFirstAndTheMainViewSkipsThem) {
  KORVANTA_REQUIRE_GL();
  TestWorld world;
  Renderer& renderer = Runtime::GetSystem<Renderer>();
  // Red above, on the offscreen layer; blue below on it too; green on the
  // ordinary layer in the same place as the red one.
  Box(Vec3(0.0f, 1.0f, 0.0f), Vec4(1, 0, 0, 1), Renderer::kOffscreenLayer);
  Box(Vec3(0.0f, -1.0f, 0.0f), Vec4(0, 0, 1, 1), Renderer::kOffscreenLayer);
  Box(Vec3(0.0f, 1.0f, 0.0f), Vec4(0, 1, 0, 1), 0);

  RenderTexture target(64, 64);
  OffscreenView v;
  v.view = glm::lookAtLH(Vec3(0, 0, -6), Vec3(0, 0, 0), Vec3(0, 1, 0));
  v.projection = glm::perspectiveLH_NO(glm::radians(45.0f), 1.0f, 0.1f, 50.0f);
  v.layerMask = 1u << Renderer::kOffscreenLayer;
  ASSERT_TRUE(renderer.RenderTo(target, v));
  EXPECT_EQ(renderer.offscreenStats().drawCalls, 2) << "the red and the blue box; the green one is not drawn";
  const std::vector<uint8_t> px = target.ReadPixels();
  ASSERT_EQ(px.size(), 64u * 64u * 4u);
  const uint8_t* top = At(px, 64, 32, 32 - 11);
  const uint8_t* bottom = At(px, 64, 32, 32 + 11);
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[1], 50) << "the ordinary layer stays out of the picture";
  EXPECT_GT(bottom[2], 200) << "the box below the eye is in the lower rows";
  EXPECT_EQ(At(px, 64, 1, 1)[3], 0) << "nothing drawn is transparent";

  // The main view: the green box, never the offscreen ones.
  GameObject* eye = GameObject::Create("Eye");
  eye->transform()->position(Vec3(0, 0, -6));
  eye->transform()->LookAt(Vec3(0, 0, 0));
  eye->AddComponent<Camera>()->backgroundColor(Vec4(0, 0, 0, 1));
  world.Frames(1);
  const PixelImage frame = Screenshot::Capture();
  ASSERT_FALSE(frame.empty());
  int blue = 0, red = 0;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) {
    if (frame.rgba[i + 2] > 200 && frame.rgba[i] < 50) ++blue;
    if (frame.rgba[i] > 200 && frame.rgba[i + 1] < 50) ++red;
  }
  EXPECT_EQ(blue + red, 0) << "the main view drew the offscreen layer";
}

TEST(RenderTexture, HeadlessDrawsNothing) {
  TestWorld world;
  const bool had = Graphics::available();
  Graphics::SetAvailable(false);
  RenderTexture target(8, 8);
  EXPECT_FALSE(Runtime::GetSystem<Renderer>().RenderTo(target, OffscreenView{}));
  EXPECT_TRUE(target.ReadPixels().empty());
  Graphics::SetAvailable(had);
}

}  // namespace
