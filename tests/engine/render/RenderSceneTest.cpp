// The renderer drawing real frames through Mesa's software GL: a course
// scene checked on coarse pixel properties, letterboxing, batching and
// culling counts, headless runs, steady-frame allocations and screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "AllocationCounter.h"
#include "GlTestContext.h"
#include "content/HumanoidLook.h"
#include "engine/anim/HumanoidBones.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/FrameTimeOverlay.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/render/Skybox.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

using namespace engine;
using namespace content;

namespace {

struct Rgb {
  float r, g, b;
};

// Turns 8-bit channels into 0..1 floats and drops alpha. There is no range check here, so the
// position must lie inside the image; PixelOf clamps its results for that reason.
Rgb PixelAt(const PixelImage& img, glm::ivec2 p) {
  const uint8_t* px = img.At(p.x, p.y);
  return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
}

// The position is set before LookAt because the direction is worked out from it. Tests that ignore
// the returned pointer find this camera again through Camera::main().
Camera* MakeCamera(Vec3 at, Vec3 lookAt) {
  GameObject* go = GameObject::Create("Main Camera");
  go->tag("MainCamera");
  go->transform()->position(at);
  go->transform()->LookAt(lookAt);
  auto* cam = go->AddComponent<Camera>();
  cam->farClipPlane(500.0f);
  return cam;
}

/// Pixel (top-left origin) where a world point lands in the current viewport.
glm::ivec2 PixelOf(const Camera* cam, Vec3 world) {
  // The viewport and drawable size are global and describe the current window, so call this after
  // the frame being examined has been drawn and before the window is resized.
  const glm::ivec4 vp = Graphics::viewport();
  const glm::ivec2 size = Graphics::drawableSize();
  // The division by clip.w gives the -1..1 range of the view. It makes sense just for points in
  // front of the camera, where w is positive.
  const Vec4 clip = cam->ProjectionMatrix(float(vp.z) / float(vp.w)) * cam->ViewMatrix() * Vec4(world, 1.0f);
  const Vec2 ndc = Vec2(clip) / clip.w;
  const int x = vp.x + int((ndc.x * 0.5f + 0.5f) * float(vp.z));
  // GL counts rows from the bottom while images count from the top, hence the flip in the return.
  // In a 960 high viewport the centre gives yUp = 480 and image row 479.
  const int yUp = vp.y + int((ndc.y * 0.5f + 0.5f) * float(vp.w));
  // A point outside the view is clamped to the nearest edge pixel instead of being reported, so
  // test points must be chosen to lie in view or a check will read the wrong thing.
  return {std::clamp(x, 0, size.x - 1), std::clamp(size.y - 1 - yUp, 0, size.y - 1)};
}

// Builds the bare bone hierarchy from the kBones table. Each bone looks up its parent in the array
// filled so far, so the table has to list parents before their children; the hips hang from the
// root instead.
GameObject* MakeRig(Vec3 at) {
  GameObject* root = GameObject::Create("Racer");
  root->transform()->position(at);
  GameObject* bones[kBoneCount] = {};
  for (const BoneInfo& info : kBones) {
    GameObject* parent = info.bone == Bone::Hips ? root : bones[int(info.parent)];
    bones[int(info.bone)] = GameObject::Create(std::string(info.name), parent);
    bones[int(info.bone)]->transform()->localPosition(info.localOffset);
  }
  return root;
}

// The position is in world space even when a parent is given. The material may be null, as for the
// road, which gets its list of materials afterwards.
MeshRenderer* AddMesh(const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 at,
                      GameObject* parent = nullptr) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->position(at);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh(std::move(mesh));
  r->material(std::move(mat));
  return r;
}

class RenderSceneTest : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so the tests can use the window
  // without checking for it again.
  void SetUp() override { KORVANTA_REQUIRE_GL(); }
  // Runs one frame of the world and reads the result back. Game time moves on with each call, so
  // animated things such as waves differ between two calls.
  PixelImage Draw() {
    Runtime::GetSystem<Renderer>();  // as the window's event pump makes sure of each frame
    world.Frames(1);
    return Screenshot::Capture();
  }
  // GoogleTest builds a new fixture for each test, so objects and render settings start afresh,
  // while the window itself is shared by the whole process.
  TestWorld world;
};

// The look of a level: sky, fog, water, a curved road with a racer on it, a
// glass box in front of a wall and a burst of sparks.
struct CourseScene {
  Camera* camera;
  Vec3 racerChest{0.0f, 1.3f, 4.0f};
  Vec3 glassCentre{-3.0f, 1.5f, 11.0f};
  // The wall spans y = 0 to 3 and the glass y = 1 to 2. Seen from the camera at y = 4, the line to
  // this point passes above the glass, so the wall shows here unblended.
  Vec3 wallOnly{-3.0f, 2.6f, 12.0f};
  Vec3 sparks{3.0f, 3.6f, 10.0f};
  Vec3 nearWater{-3.2f, -0.6f, 3.0f};
  Vec3 farWater{-40.0f, -0.6f, 150.0f};
  Vec4 top{0.15f, 0.35f, 0.95f, 1.0f};
  Vec4 horizon{0.95f, 0.75f, 0.55f, 1.0f};

  // Needs a running world, since it creates game objects and writes the global render settings.
  // The positions above double as the test's sample points, so moving an object means moving its
  // point too.
  CourseScene() {
    camera = MakeCamera({0, 4, -8}, {0, 1, 6});
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->eulerAngles({50, 30, 0});
    sun->AddComponent<Light>();

    // The camera's own sky must win over the scene's (a green one here).
    auto sceneSky = std::make_shared<Material>(ShaderKind::Sky);
    for (const char* p : {"_TopColor", "_HorizonColor", "_BottomColor"}) sceneSky->SetColor(p, {0, 1, 0, 1});
    RenderSettings::skybox(sceneSky);
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->SetColor("_TopColor", top);
    sky->SetColor("_HorizonColor", horizon);
    camera->gameObject()->AddComponent<Skybox>()->material(sky);
    RenderSettings::fog(true);
    // The fog takes the sky's horizon colour so that distant water melts into the sky; the far
    // water check relies on its high red value.
    RenderSettings::fogColor(horizon);
    RenderSettings::fogDensity(0.012f);

    auto water = std::make_shared<Material>(ShaderKind::Water);
    water->SetColor("_Color", {0.2f, 0.85f, 0.75f, 1});
    water->SetColor("_DeepColor", {0.02f, 0.25f, 0.55f, 1});
    AddMesh("Water", MeshFactory::Plane({400, 400}, 40, 40), water, {0, -0.6f, 0});

    std::vector<RoadSample> samples;
    for (int i = 0; i <= 24; ++i) {
      // The road is a 60 degree arc of radius 60 in steps of 2.5 degrees. It starts at (0, 0, -6)
      // heading along +z and bends towards +x, ending near (30, 0, 46).
      const float a = 60.0f * kDeg2Rad * float(i) / 24.0f, r = 60.0f;
      const Vec3 forward(std::sin(a), 0, std::cos(a));
      samples.push_back({Vec3(r - r * std::cos(a), 0, -6 + r * std::sin(a)),
                         glm::normalize(glm::cross(Vec3(0, 1, 0), forward)), Vec3(0, 1, 0)});
    }
    // The mesh is added without a material because the ribbon takes two, which are set as a list
    // right after.
    auto road = AddMesh("Road", MeshFactory::RoadRibbon(samples), nullptr, {0, 0, 0});
    road->materials({Material::Create(ShaderKind::Lit, {0.55f, 0.55f, 0.6f, 1}),
                     Material::Create(ShaderKind::Lit, {0.9f, 0.9f, 0.9f, 1})});

    GameObject* rig = MakeRig({0, 0, 4});
    // This tint is what the test looks for around the chest: red and blue both well above green,
    // which holds however the light shades it.
    BuildHumanoidLook(rig, {1.0f, 0.1f, 0.85f, 1.0f});
    rig->AddComponent<BlobShadow>();

    AddMesh("Wall", MeshFactory::Box({4, 3, 0.2f}), Material::Create(ShaderKind::Unlit, {0, 0, 1, 1}), {-3, 1.5f, 12});
    // Glass and wall are unlit, so their blended colour can be worked out by hand without the
    // sun's share.
    auto glass = Material::Create(ShaderKind::Unlit, {1, 0, 0, 0.5f});
    glass->transparent(true);
    AddMesh("Glass", MeshFactory::Box(Vec3(1.0f)), glass, glassCentre);

    GameObject* fx = GameObject::Create("Sparks");
    fx->transform()->position(sparks);
    auto* ps = fx->AddComponentWith<ParticleSystem>([](ParticleSystem& p) {
      // No start speed, equal start and end sizes and a long life keep the burst a steady yellow
      // patch around its sample point for the frame that is checked.
      p.settings().playOnAwake = false;
      p.settings().startSpeed = 0.0f;
      p.settings().startSize = 0.8f;
      p.settings().endSize = 0.8f;
      p.settings().startColor = {1.0f, 0.9f, 0.0f, 1.0f};
      p.settings().lifetime = 5.0f;
    });
    ps->Burst(40);
  }
};

}  // namespace

TEST_F(RenderSceneTest, CourseSceneShowsSkyWaterRacerGlassAndSparks) {
  CourseScene scene;
  const PixelImage img = Draw();
  // These are assertions because the sample positions are computed from the drawable size; with an
  // image of another size the later reads could fall outside it.
  ASSERT_EQ(img.width, Graphics::drawableSize().x);
  ASSERT_EQ(img.height, Graphics::drawableSize().y);
  // Written ahead of the colour checks, so a run that fails them still leaves a picture to look
  // at.
  if (const char* dir = std::getenv("KORVANTA_SHOT_DIR")) Screenshot::WritePng(img, std::string(dir) + "/course.png");

  std::set<uint32_t> colours;
  // Steps through every seventh pixel at four bytes each and keeps 5 bits per channel. Values that
  // differ by rounding mostly fall together, so the count reflects real variety in the frame.
  for (size_t i = 0; i < img.rgba.size(); i += 4 * 7)
    colours.insert(uint32_t(img.rgba[i] >> 3) << 10 | uint32_t(img.rgba[i + 1] >> 3) << 5 |
                   uint32_t(img.rgba[i + 2] >> 3));
  EXPECT_GT(colours.size(), 60u) << "the frame is (nearly) blank";

  // Sky: blue overhead, the warm horizon colour just above the horizon.
  const Rgb zenith = PixelAt(img, {img.width / 2, 2});
  EXPECT_GT(zenith.b, zenith.r + 0.1f) << "top rows show the top colour";
  EXPECT_LT(zenith.g, zenith.b) << "the camera's sky, not the scene's green one";
  const Vec3 eye = scene.camera->transform()->position();
  // The point lies 3 degrees above eye level straight along +z and 300 m out, about 15.7 m up.
  // That is higher than the wall, which ends below the eye, so sky is what shows there.
  const Rgb low =
      PixelAt(img, PixelOf(scene.camera, eye + Vec3(0, std::sin(3 * kDeg2Rad), std::cos(3 * kDeg2Rad)) * 300.0f));
  EXPECT_GT(low.r, low.b) << "near the horizon the horizon colour takes over";

  const Rgb water = PixelAt(img, PixelOf(scene.camera, scene.nearWater));
  EXPECT_LT(water.r, 0.35f);
  EXPECT_GT(std::max(water.g, water.b), water.r + 0.2f) << "water colour in the lower part";

  const Rgb far = PixelAt(img, PixelOf(scene.camera, scene.farWater));
  EXPECT_GT(far.r, 0.7f) << "far water fades into the fog colour";

  // The racer stands at the centre: most pixels around its chest are its
  // magenta body colour.
  const glm::ivec2 chest = PixelOf(scene.camera, scene.racerChest);
  // The loop samples a 7 by 7 block, 49 pixels, and 40 must match; the rest leaves room for edges
  // and shading.
  int magenta = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const Rgb c = PixelAt(img, chest + glm::ivec2(dx, dy));
      magenta += c.r > c.g + 0.25f && c.b > c.g + 0.25f;
    }
  EXPECT_GE(magenta, 40) << "racer pixels near the centre";
  EXPECT_LT(std::abs(chest.x - img.width / 2), img.width / 8);

  // Half-transparent red over an opaque blue wall: both show.
  const Rgb glass = PixelAt(img, PixelOf(scene.camera, scene.glassCentre - Vec3(0, 0, 0.5f)));
  // Half red over blue gives 0.5 of each. Red is expected slightly higher because the fog adds
  // some of its own, mostly red, colour.
  EXPECT_NEAR(glass.r, 0.53f, 0.08f);
  EXPECT_NEAR(glass.b, 0.5f, 0.08f);
  EXPECT_LT(glass.g, 0.12f);
  const Rgb wall = PixelAt(img, PixelOf(scene.camera, scene.wallOnly));
  EXPECT_GT(wall.b, 0.85f);
  EXPECT_LT(wall.r, 0.15f);

  const Rgb sparks = PixelAt(img, PixelOf(scene.camera, scene.sparks));
  EXPECT_GT(sparks.r, 0.8f);
  EXPECT_GT(sparks.g, 0.7f);
  EXPECT_LT(sparks.b, 0.35f);

  // The blob shadow darkens the road just in front of the racer's feet.
  const Rgb shaded = PixelAt(img, PixelOf(scene.camera, {0.2f, 0.0f, 3.8f}));
  const Rgb open = PixelAt(img, PixelOf(scene.camera, {0.2f, 0.0f, 2.5f}));
  // Comparing the sums of two spots on the same road makes the check independent of how bright the
  // road is lit; the shadowed one must be at least 15 percent darker.
  EXPECT_LT(shaded.r + shaded.g + shaded.b, 0.85f * (open.r + open.g + open.b));

  const RenderStats& stats = Runtime::GetSystem<Renderer>().stats();
  EXPECT_GT(stats.batchedRenderers, 10) << "the racer's parts are batched";
  // The total includes the shadow pass, so that share is taken off before the limit for the
  // visible pass is applied.
  EXPECT_LE(stats.drawCalls - stats.shadowDrawCalls, 12);
  EXPECT_LE(stats.shadowDrawCalls, 4) << "the batch and each large mesh once";

  // The waves move with game time.
  world.Seconds(1.0);
  // Captures directly, since the last frame run by Seconds is still in the window; Draw would
  // advance the world once more.
  const PixelImage later = Screenshot::Capture();
  int moved = 0;
  const glm::ivec2 w = PixelOf(scene.camera, scene.nearWater);
  for (int y = w.y - 20; y < w.y + 20; ++y)
    for (int x = std::max(0, w.x - 20); x < w.x + 20; ++x) moved += std::memcmp(img.At(x, y), later.At(x, y), 3) != 0;
  // Out of at most 1600 pixels in the 40 by 40 block, more than 100 must differ in colour. Alpha
  // is left out of the comparison, which covers three bytes per pixel.
  EXPECT_GT(moved, 100);
}

TEST_F(RenderSceneTest, SpritesFaceTheCameraShowTheirTextureUprightAndBlend) {
  // The camera stands above and to the side, so a sprite that did not turn towards it would appear
  // skewed and miss the sample points.
  Camera* cam = MakeCamera({3, 4, -6}, {0, 0, 0});
  cam->backgroundColor({0, 0, 0, 1});
  // Top half red, bottom half blue (our textures store the top row first).
  auto tex = std::make_shared<Texture>(2, 2,
                                       std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255,  //
                                                            0, 0, 255, 255, 0, 0, 255, 255});
  // Nearest filtering keeps the two colours apart. In the second row the upper sample falls at v =
  // 0.5 + 0.25 * 0.5 = 0.625, where linear filtering would mix in a quarter of the red.
  tex->linear(false);
  struct Row {
    Vec4 uvRect;
    Vec4 tint;
    Rgb top, bottom;
    const char* why;
  };
  const Row rows[] = {
      {{0, 0, 1, 1}, {1, 1, 1, 1}, {1, 0, 0}, {0, 0, 1}, "upright, facing the camera from above and aside"},
      {{0, 0.5f, 1, 0.5f}, {1, 1, 1, 1}, {0, 0, 1}, {0, 0, 1}, "the lower half of the texture only"},
      {{0, 0, 1, 1}, {1, 1, 1, 0.5f}, {0.5f, 0, 0}, {0, 0, 0.5f}, "half transparent over black"},
  };
  GameObject* go = GameObject::Create("Sprite");
  auto* sprite = go->AddComponent<SpriteRenderer>();
  sprite->texture(tex);
  sprite->size({2, 2});
  // One sprite is reused for each row, so the test also shows that a new rectangle or tint takes
  // effect in the next frame.
  for (const Row& r : rows) {
    sprite->uvRect(r.uvRect);
    sprite->color(r.tint);
    const PixelImage img = Draw();
    // Half a metre above and below the centre along the camera's up.
    const Vec3 up = cam->transform()->up() * 0.5f;
    // The sprite sits at the origin and reaches one metre up and down along the camera's up, so
    // half a metre lands in the middle of each half.
    const Rgb top = PixelAt(img, PixelOf(cam, up)), bottom = PixelAt(img, PixelOf(cam, -up));
    EXPECT_NEAR(top.r, r.top.r, 0.05f) << r.why;
    EXPECT_NEAR(top.b, r.top.b, 0.05f) << r.why;
    EXPECT_NEAR(bottom.r, r.bottom.r, 0.05f) << r.why;
    EXPECT_NEAR(bottom.b, r.bottom.b, 0.05f) << r.why;
  }
}

TEST_F(RenderSceneTest, FillsWindowsOfAnyShapeAndKeepsTheNarrowSide) {
  // A white wall with a red post at the right edge of the 9:16 view and a
  // blue one at its top edge; the camera's lens is given for 9:16.
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  cam->fieldOfView(50.0f);
  AddMesh("Backdrop", MeshFactory::Box({200, 200, 1}), Material::Create(ShaderKind::Unlit, {1, 1, 1, 1}), {0, 0, 10});
  // Half the view at distance 1 is tan(25) = 0.466 high and, at 9:16, 0.262 wide. At 19 m that is
  // about 8.86 by 4.98.
  const float tanV = std::tan(25.0f * kDeg2Rad), tanH = tanV * 1080.0f / 1920.0f;
  const float d = 19.0f;  // the posts stand just in front of the wall
  // The post is 0.6 wide and its centre is 0.3 inside the edge, so its outer side lies exactly on
  // the edge of the 9:16 view. The other post does the same at the top.
  AddMesh("Right", MeshFactory::Box({0.6f, 0.6f, 0.1f}), Material::Create(ShaderKind::Unlit, {1, 0, 0, 1}),
          {tanH * d - 0.3f, 0, 9});
  AddMesh("Top", MeshFactory::Box({0.6f, 0.6f, 0.1f}), Material::Create(ShaderKind::Unlit, {0, 0, 1, 1}),
          {0, tanV * d - 0.3f, 9});
  struct Row {
    glm::ivec2 drawable;
    bool tall;
  };
  // 540x960 is exactly 9:16, 390x844 is narrower and 960x540 is wide, so both ways of extending
  // the view are covered along with the case where neither is needed.
  for (const Row& r : {Row{{540, 960}, true}, Row{{390, 844}, true}, Row{{960, 540}, false}}) {
    SCOPED_TRACE(std::to_string(r.drawable.x) + "x" + std::to_string(r.drawable.y));
    // The resize helper returns a zero size when it refuses a request, for example a side above
    // kTestSurfaceSide, and that stops the test here.
    ASSERT_EQ(engine::testing::ResizeTestWindow(r.drawable), r.drawable);
    const PixelImage img = Draw();
    ASSERT_EQ(img.width, r.drawable.x);
    // No bars: every corner and edge midpoint shows the wall.
    const int w = r.drawable.x - 1, h = r.drawable.y - 1;
    // The edge samples sit at a quarter of the side, clear of the blue post in the middle of the
    // top edge.
    for (glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(w, 0), glm::ivec2(0, h), glm::ivec2(w, h), glm::ivec2(w / 4, 0),
                         glm::ivec2(0, h / 4)}) {
      const Rgb c = PixelAt(img, p);
      EXPECT_GT(c.r + c.g + c.b, 2.9f) << "wall at " << p.x << "," << p.y;
    }
    // The narrow side keeps the 9:16 extent: on a tall window the red post
    // touches the right edge, on a wide one the blue post touches the top.
    const Rgb right = PixelAt(img, {w - 1, h / 2});
    const Rgb top = PixelAt(img, {w / 2, 1});
    const bool redAtEdge = right.r > 0.9f && right.g < 0.1f;
    const bool blueAtEdge = top.b > 0.9f && top.r < 0.1f;
    // At exactly 9:16 both posts touch their edges, so this shape is the exception to a tall
    // window losing the blue post from its top.
    const bool reference = r.drawable == glm::ivec2(540, 960);
    EXPECT_EQ(redAtEdge, r.tall) << "the 9:16 sides are the window's sides only on a tall window";
    EXPECT_EQ(blueAtEdge, !r.tall || reference) << "the 9:16 top is the window's top only on a wide one";
  }
  // The window outlives this test, so it goes back to the usual portrait size for those that
  // follow.
  engine::testing::ResizeTestWindow({540, 960});
}

TEST_F(RenderSceneTest, SmallMeshesSharingAMaterialBatchAndHiddenOnesAreCulled) {
  MakeCamera({0, 5, -10}, {0, 0, 5});
  auto mat = Material::Create(ShaderKind::Lit, {0.8f, 0.3f, 0.2f, 1});
  auto box = MeshFactory::Box(Vec3(0.5f));
  // Integer division lays the crates out in four rows of five: x runs from -2 to 2 and z is 0, 2,
  // 4 or 6.
  for (int i = 0; i < 20; ++i) AddMesh("Crate", box, mat, {float(i % 5) - 2.0f, 0, float(i / 5) * 2.0f});
  // The camera is at z = -10 looking forward, so this crate is behind it and must be culled. It is
  // the one culled renderer expected below.
  AddMesh("Behind", box, mat, {0, 0, -30});
  Renderer& renderer = Runtime::GetSystem<Renderer>();

  struct Row {
    bool batching;
    int drawCalls;
  };
  // The scene has no light, sky or other objects, so draw calls map straight to crates: one merged
  // batch, or one call for each of the 20 in view. The triangle total must be equal both ways.
  for (const Row& r : {Row{true, 1}, Row{false, 20}}) {
    renderer.dynamicBatching(r.batching);
    const PixelImage img = Draw();
    EXPECT_EQ(renderer.stats().drawCalls, r.drawCalls) << "batching " << r.batching;
    EXPECT_EQ(renderer.stats().triangles, 20 * box->triangleCount());
    EXPECT_EQ(renderer.stats().culledRenderers, 1);
    // Both ways draw the same crates.
    const Rgb c = PixelAt(img, PixelOf(Camera::main(), {0, 0.25f, 0}));
    EXPECT_GT(c.r, c.b + 0.2f) << "batching " << r.batching;
  }
}

TEST_F(RenderSceneTest, CopiesOfOneLookBatchTogetherButOtherLooksDoNot) {
  // Each clone of a template brings its own copy of a material.
  MakeCamera({0, 5, -10}, {0, 0, 5});
  auto box = MeshFactory::Box(Vec3(0.5f));
  const Vec4 red{0.8f, 0.3f, 0.2f, 1};
  auto textured = Material::Create(ShaderKind::Lit, red);
  textured->mainTexture(Texture::White());
  auto twoSided = Material::Create(ShaderKind::Lit, red);
  twoSided->doubleSided(true);
  struct Row {
    const char* what;
    std::shared_ptr<Material> odd;  // the last crate's material
    int drawCalls;
  };
  const Row rows[] = {{"a copy of the same colour", Material::Create(ShaderKind::Lit, red), 1},
                      {"another colour", Material::Create(ShaderKind::Lit, {0.2f, 0.3f, 0.8f, 1}), 2},
                      {"a texture", textured, 2},
                      {"both sides drawn", twoSided, 2},
                      {"unlit", Material::Create(ShaderKind::Unlit, red), 2}};
  std::vector<MeshRenderer*> crates;
  for (int i = 0; i < 6; ++i)
    crates.push_back(AddMesh("Crate", box, Material::Create(ShaderKind::Lit, red), {float(i) - 2.5f, 0, 0}));
  // Five crates keep their separate but equal red materials and the last one changes per row. One
  // call means materials are compared by content and not by identity; two means five were merged
  // and the odd one was drawn alone.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    crates.back()->material(r.odd);
    Draw();
    EXPECT_EQ(Runtime::GetSystem<Renderer>().stats().drawCalls, r.drawCalls);
  }
}

TEST_F(RenderSceneTest, FogSparesTheClearZoneAndTakesWhatLiesBeyond) {
  // Two unlit walls of one colour, one inside the clear zone and one past it.
  MakeCamera({0, 0, 0}, {0, 0, 10})->backgroundColor({0, 0, 0, 1});
  RenderSettings::fog(true);
  RenderSettings::fogColor({1, 1, 1, 1});
  RenderSettings::fogDensity(0.02f);
  RenderSettings::fogStart(30.0f);
  const Vec4 blue{0.1f, 0.2f, 0.9f, 1};
  // The near wall lies left of the view axis and the far one right of it, so the near wall cannot
  // hide the sample point behind it.
  AddMesh("Near", MeshFactory::Box({1.0f, 1.0f, 0.1f}), Material::Create(ShaderKind::Unlit, blue), {-0.6f, 0, 25});
  AddMesh("Far", MeshFactory::Box({3.0f, 3.0f, 0.1f}), Material::Create(ShaderKind::Unlit, blue), {1.8f, 0, 70});
  const PixelImage img = Draw();
  const Rgb nearWall = PixelAt(img, PixelOf(Camera::main(), {-0.6f, 0, 24.9f}));
  const Rgb farWall = PixelAt(img, PixelOf(Camera::main(), {1.8f, 0, 69.9f}));
  EXPECT_NEAR(nearWall.r, 0.1f, 0.02f) << "no fog inside the clear zone";
  EXPECT_NEAR(nearWall.b, 0.9f, 0.02f);
  // 40 m past the zone at 0.02 per metre keeps exp(-0.64) of the colour.
  const float keep = std::exp(-0.64f);
  // The fog falls off with the square of density times depth: 40 * 0.02 = 0.8, and 0.8 * 0.8 =
  // 0.64. About 0.53 of the wall's colour is kept and white fills the rest, so red rises from 0.1
  // to about 0.53.
  EXPECT_NEAR(farWall.r, 0.1f * keep + (1.0f - keep), 0.03f);
}

TEST_F(RenderSceneTest, MirroredAndDoubleSidedSurfacesShowTheirFronts) {
  Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
  auto red = Material::Create(ShaderKind::Unlit, {1, 0, 0, 1});
  // A mirrored quad still faces the camera (its winding flips with the
  // mirror); a quad seen from behind shows only when double-sided.
  AddMesh("Mirrored", MeshFactory::Quad(Vec2(1.0f)), red, {-1.5f, 0, 0})->transform()->localScale({-1, 1, 1});
  // A material of its own, so that making it double-sided later leaves the mirrored quad as it
  // was.
  auto quadMat = Material::Create(ShaderKind::Unlit, {0, 1, 0, 1});
  MeshRenderer* back = AddMesh("Back", MeshFactory::Quad(Vec2(1.0f)), quadMat, {1.5f, 0, 0});
  back->transform()->eulerAngles({0, 180, 0});
  PixelImage img = Draw();
  const Rgb mirrored = PixelAt(img, PixelOf(cam, {-1.5f, 0, 0}));
  EXPECT_GT(mirrored.r, 0.9f);
  // The quad is pure green, so any clear amount of red at this spot must come from the background
  // behind it.
  EXPECT_GT(PixelAt(img, PixelOf(cam, {1.5f, 0, 0})).r, 0.3f) << "back face culled: the background shows";
  // The material is changed after it has already been drawn once, so the next frame has to pick up
  // the new culling state.
  quadMat->doubleSided(true);
  img = Draw();
  const Rgb front = PixelAt(img, PixelOf(cam, {1.5f, 0, 0}));
  EXPECT_GT(front.g, 0.9f);
  EXPECT_LT(front.r, 0.1f);
}

TEST_F(RenderSceneTest, WithoutAContextNothingIsDrawnAndNothingFails) {
  Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
  auto mesh = MeshFactory::Sphere();
  AddMesh("Ball", mesh, Material::Create(ShaderKind::Lit, Vec4(1.0f)), {0, 0, 0});
  GameObject* fx = GameObject::Create("Fx");
  fx->AddComponent<ParticleSystem>()->Burst(5);
  (void)cam;
  // The flag is global. Results are collected while it is off and checked after it is switched
  // back on, so the later frame draws normally again.
  Graphics::SetAvailable(false);
  world.Frames(3);
  const RenderStats stats = Runtime::GetSystem<Renderer>().stats();
  // Asking a mesh for its vertex array without a context must give 0 and not make a GL call.
  const unsigned vao = mesh->GlVertexArray();
  const bool empty = Screenshot::Capture().empty();
  Graphics::SetAvailable(true);
  EXPECT_EQ(stats.drawCalls, 0);
  EXPECT_EQ(vao, 0u);
  EXPECT_TRUE(empty);
  // Back with a context (a new one as far as GL names go), drawing resumes.
  world.Frames(1);
  // At least two calls: one for the ball and one for the particles, which are still alive.
  EXPECT_GE(Runtime::GetSystem<Renderer>().stats().drawCalls, 2);
}

// Every program in the game (3D, UI, overlay) is built here, so its errors
// are the only clue a driver gives: the program, the stage, and its log.
TEST_F(RenderSceneTest, ShaderErrorsNameTheProgramTheStageAndTheDriversLog) {
  // The sources carry no version line although they use newer syntax such as layout locations, so
  // Build has to supply it.
  const char* vs =
      "layout(location = 0) in vec2 aPosition;\nout vec2 vUv;\n"
      "void main() { vUv = aPosition; gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
  const char* fs =
      "precision highp float;\nin vec2 vUv;\nout vec4 fragColor;\n"
      "void main() { fragColor = vec4(vUv, 0.0, 1.0); }\n";
  // An undeclared name fails in either stage, so the same text serves as the vertex and as the
  // fragment case.
  const char* broken = "void main() { undeclared = 1.0; }\n";
  // Compiles alone, but reads vUv as another type than the vertex stage writes.
  const char* unmatched =
      "precision highp float;\nin vec3 vUv;\nout vec4 fragColor;\n"
      "void main() { fragColor = vec4(vUv, 1.0); }\n";
  EXPECT_TRUE(ShaderProgram::Build("plain", vs, fs).program);
  struct Case {
    const char* vertex;
    const char* fragment;
    const char* stage;
  };
  for (const Case& c : {Case{broken, fs, "probe vertex shader: "}, Case{vs, broken, "probe fragment shader: "},
                        Case{vs, unmatched, "probe link: "}}) {
    const ShaderProgram::Result r = ShaderProgram::Build("probe", c.vertex, c.fragment);
    EXPECT_FALSE(r.program) << c.stage;
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    EXPECT_EQ(r.error.rfind(c.stage, 0), 0u) << r.error;
    EXPECT_GT(r.error.size(), std::strlen(c.stage) + 5) << "the driver's log follows: " << r.error;
  }
}

TEST_F(RenderSceneTest, SteadyFrameAllocatesNothing) {
  // Without the replaced operator new the count would stay 0 and the check would pass without
  // measuring anything.
  if (!engine::testing::AllocationCountingAvailable()) GTEST_SKIP() << "the sanitizer owns operator new";
  CourseScene scene;
  Renderer& renderer = Runtime::GetSystem<Renderer>();
  world.Frames(5);  // uploads, shader variants, list growth
  // Turning counting on also resets the count, and it applies to the calling thread. Render is
  // called directly so that game updates are left out, and counting stops before the expectations,
  // which may allocate themselves.
  engine::testing::CountAllocations(true);
  renderer.Render();
  renderer.Render();
  engine::testing::CountAllocations(false);
  EXPECT_EQ(engine::testing::AllocationCount(), 0);
  // Guards against an empty pass: a renderer that drew nothing would not allocate either.
  EXPECT_GT(renderer.stats().drawCalls, 0);
}

TEST_F(RenderSceneTest, ScreenshotsAreTopDownAndWriteAsPng) {
  MakeCamera({0, 0, -5}, {0, 0, 0});
  // Red sky above the horizon, blue below: the top row must come out red.
  auto sky = std::make_shared<Material>(ShaderKind::Sky);
  // Top and horizon share one colour, so the frame splits into red and blue at the horizon, which
  // a level camera puts at mid height.
  sky->SetColor("_TopColor", {1, 0, 0, 1});
  sky->SetColor("_HorizonColor", {1, 0, 0, 1});
  sky->SetColor("_BottomColor", {0, 0, 1, 1});
  sky->SetFloat("_Exponent", 0.01f);
  RenderSettings::skybox(sky);
  const PixelImage img = Draw();
  EXPECT_GT(PixelAt(img, {5, 5}).r, 0.9f);
  EXPECT_GT(PixelAt(img, {5, img.height - 5}).b, 0.9f);

  const std::string dir = KORVANTA_TEST_TMP;
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/render-shot.png";
  ASSERT_TRUE(Screenshot::WritePng(img, path));
  int w = 0, h = 0, n = 0;
  // Four channels are forced so the decoded buffer has the same layout as img.rgba. PNG is
  // lossless, so the bytes must match exactly, and a flipped row order would show up here.
  unsigned char* back = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, img.width);
  EXPECT_EQ(h, img.height);
  EXPECT_EQ(std::memcmp(back, img.rgba.data(), img.rgba.size()), 0);
  stbi_image_free(back);
  std::filesystem::remove(path);
  // The capture has to exist before the call whose message it counts. An empty image is refused
  // with false and one log line.
  LogCapture log;
  EXPECT_FALSE(Screenshot::WritePng(PixelImage{}, path));
  EXPECT_EQ(log.CountContaining("Screenshot: nothing to write"), 1);
}

TEST_F(RenderSceneTest, FrameTimeOverlayDrawsItsBars) {
  MakeCamera({0, 0, -5}, {0, 0, 0});
  const PixelImage before = Draw();
  FrameTimeOverlay overlay;
  // Fills the whole history with alternating 45 ms and 12 ms frames, so both bar colours must
  // appear.
  for (int i = 0; i < FrameTimeOverlay::kFrames; ++i) overlay.Record(i % 2 ? 0.012 : 0.045);
  overlay.Draw(30, 20000);
  // The overlay was painted over the finished frame, so the window is read as it stands; Draw
  // would render a new frame first.
  const PixelImage after = Screenshot::Capture();
  // Short frames show as green bars, long ones as red, in the bottom-left corner.
  int green = 0, red = 0, changed = 0;
  // The block is 50 rows by 290 columns, 14500 pixels. More than 10000 must differ from the frame
  // without the overlay, which takes a filled backdrop as well as the bars.
  for (int y = after.height - 60; y < after.height - 10; ++y)
    for (int x = 10; x < 300; ++x) {
      const Rgb c = PixelAt(after, {x, y});
      green += c.g > c.r + 0.3f && c.g > c.b + 0.3f;
      red += c.r > c.g + 0.3f && c.r > c.b + 0.3f;
      changed += std::memcmp(before.At(x, y), after.At(x, y), 3) != 0;
    }
  EXPECT_GT(green, 500);
  EXPECT_GT(red, 500);
  EXPECT_GT(changed, 10000) << "a backdrop behind the bars";
}
