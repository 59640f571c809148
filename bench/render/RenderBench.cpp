// Frame cost of a race-like scene under Mesa's software renderer at 540x960
// on two threads: sky, fog, water, a long curved road, 60 moving obstacles
// and 3 racers with blob shadows and a dust effect. Reports frame time, draw
// calls and triangles, and the same triangles drawn by a bare GL loop (one
// draw per mesh, one trivial shader) for the renderer's overhead.
// Targets (design): 30 fps or more, at most 60 draws and 60,000 triangles,
// and within 1.2x of the bare loop.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include "content/GameAssets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiRenderer.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchWindow.h"
#include "content/HumanoidLook.h"
#include "engine/anim/HumanoidBones.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/StaticBatch.h"

using namespace engine;
using namespace content;

// The screens shown carry the game's icons.
const bool kIcons = (content::RegisterGameAssets(), true);

namespace {

using benchwindow::BenchWindow;

/// Spins or swings an obstacle every frame, as the game's movers do.
struct Spinner : Component {
  Vec3 degreesPerSecond{0, 90, 0};
  void Update() override { transform()->Rotate(degreesPerSecond * Time::deltaTime()); }
};

/// Moves a racer down the course and swings its limbs.
struct Runner : Component {
  float speed = 5.0f;
  float phase = 0.0f;
  std::vector<Transform*> limbs;
  void Update() override {
    Vec3 p = transform()->position();
    p.z += speed * Time::deltaTime();
    transform()->position(p);
    // The phase grows by 8 radians a second, so a limb makes about 1.3 full swings a second. Each
    // limb is half a turn from the one before it: limbs 0 and 2 move together, 1 and 3 against
    // them, up to 35 degrees either way.
    phase += Time::deltaTime() * 8.0f;
    for (size_t i = 0; i < limbs.size(); ++i)
      limbs[i]->localEulerAngles({std::sin(phase + float(i) * kPi) * 35.0f, 0, 0});
  }
};

// Builds the whole scene in its constructor, inside the current world, so a TestWorld must exist
// first. It keeps only raw pointers to what it creates, and these must not be used after the world
// is gone.
struct Course {
  Camera* camera = nullptr;
  std::vector<MeshRenderer*> renderers;  // everything a bare loop would draw

  // Does not record the renderer in the list; callers do that, because the road pieces can only be
  // collected after they have been merged.
  MeshRenderer* Add(std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats, Vec3 at,
                    GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create("Part", parent);
    go->transform()->position(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh(std::move(mesh));
    r->materials(std::move(mats));
    return r;
  }

  Course() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag("MainCamera");
    camGo->transform()->position({0, 6, -9});
    camGo->transform()->LookAt({0, 1, 8});
    camera = camGo->AddComponent<Camera>();
    camera->farClipPlane(300.0f);
    camera->fieldOfView(55.0f);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->eulerAngles({50, 30, 0});
    sun->AddComponent<Light>();

    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    RenderSettings::skybox(sky);
    RenderSettings::fog(true);
    // The fog takes the sky's horizon colour, so distant geometry fades into the backdrop instead
    // of standing out against it.
    RenderSettings::fogColor(sky->GetColor("_HorizonColor"));
    RenderSettings::fogDensity(0.008f);

    renderers.push_back(
        Add(MeshFactory::Plane({300, 300}, 60, 60), {std::make_shared<Material>(ShaderKind::Water)}, {0, -0.8f, 100}));

    // The course: road pieces merged once, as the level builder does.
    GameObject* roads = GameObject::Create("Roads");
    auto roadTop = Material::Create(ShaderKind::Lit, {0.6f, 0.6f, 0.65f, 1});
    auto roadSide = Material::Create(ShaderKind::Lit, {0.95f, 0.95f, 0.95f, 1});
    for (int piece = 0; piece < 6; ++piece) {
      std::vector<RoadSample> samples;
      // 25 samples span 35 units, end points included, so the last sample of a piece falls where
      // the next one starts: piece 0 runs from z = -10 to 25, piece 1 from 25 to 60, and the sixth
      // ends at 200.
      for (int i = 0; i <= 24; ++i) {
        const float z = float(piece) * 35.0f + float(i) * 35.0f / 24.0f - 10.0f;
        const float x = 4.0f * std::sin(z * 0.04f);
        // The direction of travel is the derivative of the curve: x = 4 sin(0.04z) has the slope
        // 0.16 cos(0.04z). Crossing up with it gives the sideways vector, which is +x where the
        // road runs straight along z.
        const Vec3 forward = glm::normalize(Vec3(0.16f * std::cos(z * 0.04f), 0, 1));
        samples.push_back({{x, 0, z}, glm::normalize(glm::cross(Vec3(0, 1, 0), forward)), {0, 1, 0}});
      }
      Add(MeshFactory::RoadRibbon(samples), {roadTop, roadSide}, {0, 0, 0}, roads);
    }
    StaticBatch::Combine(roads);
    roads->GetComponentsInChildren<MeshRenderer>(renderers);
    // The bare loop does not check whether a renderer is enabled, so disabled ones must leave the
    // list here, after the merge, or it would draw them as well.
    std::erase_if(renderers, [](MeshRenderer* r) { return !r->enabled(); });

    // 60 obstacles over the course, five kinds in four materials, all moving.
    const std::shared_ptr<Material> mats[4] = {Material::Create(ShaderKind::Lit, {0.9f, 0.3f, 0.2f, 1}),
                                               Material::Create(ShaderKind::Lit, {0.95f, 0.8f, 0.2f, 1}),
                                               Material::Create(ShaderKind::Lit, {0.3f, 0.5f, 0.95f, 1}),
                                               Material::Create(ShaderKind::Lit, {0.4f, 0.85f, 0.4f, 1})};
    const std::shared_ptr<Mesh> shapes[5] = {MeshFactory::RoundedBox({2.5f, 0.6f, 0.6f}, 0.1f, 2),
                                             MeshFactory::Cylinder(0.5f, 2.0f, 16), MeshFactory::Sphere(0.7f, 16, 12),
                                             MeshFactory::Torus(0.9f, 0.2f, 20, 8),
                                             MeshFactory::Capsule(0.35f, 2.2f, 14, 4)};
    // Five shapes and four materials share no factor, so all 20 pairings occur, three times each
    // over 60 obstacles. They follow the road's curve from z = 4 to about 199, in lanes 1.2 to the
    // left of its centre, on it and 1.2 to the right.
    for (int i = 0; i < 60; ++i) {
      const float z = 4.0f + float(i) * 3.3f;
      MeshRenderer* r =
          Add(shapes[i % 5], {mats[i % 4]}, {4.0f * std::sin(z * 0.04f) + float(i % 3 - 1) * 1.2f, 1.0f, z});
      r->gameObject()->AddComponentWith<Spinner>([&](Spinner& s) {
        // 7 and 90 share no factor, so all 60 obstacles turn at different speeds, from 60 to below
        // 150 degrees a second; obstacle 13 gets 60 + 91 % 90 = 61.
        s.degreesPerSecond = {0, 60.0f + float(i * 7 % 90), 0};
      });
      renderers.push_back(r);
    }

    // Three racers sharing skin and dark materials, each with a shadow.
    HumanoidLookOptions shared;
    shared.skinMaterial = Material::Create(ShaderKind::Lit, HumanoidLookOptions{}.skinColor);
    shared.darkMaterial = Material::Create(ShaderKind::Lit, HumanoidLookOptions{}.darkColor);
    const Vec4 bodies[3] = {{0.2f, 0.6f, 1.0f, 1}, {1.0f, 0.3f, 0.5f, 1}, {0.4f, 0.9f, 0.3f, 1}};
    for (int k = 0; k < 3; ++k) {
      GameObject* root = GameObject::Create("Racer");
      root->transform()->position({float(k - 1) * 1.3f, 0, float(k) * 1.5f});
      GameObject* bones[kBoneCount] = {};
      // The table must list a parent before its children: the parent is looked up among the bones
      // already made, and a later one would still be null. The hips hang from the racer's root.
      for (const BoneInfo& info : kBones) {
        GameObject* parent = info.bone == Bone::Hips ? root : bones[int(info.parent)];
        bones[int(info.bone)] = GameObject::Create(std::string(info.name), parent);
        bones[int(info.bone)]->transform()->localPosition(info.localOffset);
      }
      // Gets only the root, so the skeleton must already hang below it.
      HumanoidLook look = BuildHumanoidLook(root, bodies[k], shared);
      renderers.insert(renderers.end(), look.parts.begin(), look.parts.end());
      root->AddComponent<BlobShadow>();
      root->AddComponentWith<Runner>([&](Runner& r) {
        r.speed = 0.0f;  // stay in view: the camera does not follow here
        // Left and right alternate because Runner puts neighbouring entries in opposite phase;
        // another order would make pairs of limbs swing together.
        for (Bone b : {Bone::UpperArmL, Bone::UpperArmR, Bone::UpperLegL, Bone::UpperLegR})
          r.limbs.push_back(bones[int(b)]->transform());
      });
      // Only the middle racer raises dust. At 40 particles a second living 0.8 seconds, about 32
      // are alive once the effect is steady.
      if (k == 1) {
        GameObject* dust = GameObject::Create("Dust", root);
        dust->AddComponentWith<ParticleSystem>([](ParticleSystem& p) {
          p.settings().emissionRate = 40.0f;
          p.settings().lifetime = 0.8f;
          p.settings().startColor = {0.9f, 0.85f, 0.75f, 0.8f};
        });
      }
    }
  }
};

/// Process CPU seconds over all threads (the software rasteriser's included).
double ProcessCpuSeconds() {
  // Adds user and system time, whole seconds plus microseconds. With several threads busy the sum
  // can grow faster than the wall clock.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void Finish() {
  // Software GL runs behind the calls; wait for the pixels.
  glFinish();
}

// The race's screen over the course: the in-game overlay (pause button,
// level label, three progress bars, title banner) plus coin counter and a
// full-width button row, as a full screen of UI.
void BuildOverlay() {
  Canvas* canvas = UiFactory::CreateCanvas("Overlay", 10);
  GameObject* root = canvas->gameObject();
  auto place = [](GameObject* g, Vec2 p) { RectTransform::Of(g)->anchoredPosition(p); };
  place(UiFactory::CreateIconButton(root, "Pause", "icon_pause", {140, 140})->gameObject(), {-420, 840});
  place(UiFactory::CreateText(root, "Level", "Level 12", 64, {500, 100})->gameObject(), {0, 840});
  for (int i = 0; i < 3; ++i)
    place(UiFactory::CreateProgressBar(root, "Bar", {500, 40}, {0, 0, 0, 0.35f}, {1, 0.6f, 0.1f, 1})->gameObject(),
          {0, 720.0f - 60.0f * float(i)});
  Image* banner = UiFactory::CreateImage(root, "Title", "pill", {700, 160}, {0.98f, 0.32f, 0.38f, 1});
  place(banner->gameObject(), {0, 300});
  UiFactory::CreateText(banner->gameObject(), "Round", "Round 1", 80, {680, 150});
  Image* coins = UiFactory::CreateImage(root, "Coins", "pill", {360, 110}, {0, 0, 0, 0.35f});
  place(coins->gameObject(), {300, 620});
  UiFactory::CreateImage(coins->gameObject(), "Icon", "icon_coin", {90, 90});
  UiFactory::CreateText(coins->gameObject(), "Value", "1250 <sprite=0>", 56, {220, 100});
  // The centres are at x = -340, 0 and 340, so buttons 300 wide leave gaps of 40.
  for (int i = 0; i < 3; ++i)
    place(UiFactory::CreateButton(root, "Button", "GO", {300, 140})->gameObject(), {-340.0f + 340.0f * float(i), -800});
}

// The first argument switches dynamic batching, the second adds the overlay. The timed loop runs
// whole world frames, so it covers the scene's update as well as its drawing.
void BM_CourseFrame(benchmark::State& state) {
  if (!BenchWindow()) {
    state.SkipWithError("no GL context");
    return;
  }
  TestWorld world;
  Course course;
  if (state.range(1) != 0) BuildOverlay();
  Renderer& renderer = Runtime::GetSystem<Renderer>();
  renderer.dynamicBatching(state.range(0) != 0);
  // Untimed frames absorb first-use work such as mesh uploads. The wait after them keeps their
  // leftover drawing out of both the CPU reading and the first timed frame.
  for (int i = 0; i < 10; ++i) world.Frames(1);
  Finish();
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    world.Frames(1);
    Finish();
  }
  // CPU time per frame summed over the threads: 3 seconds over 100 frames gives 30 ms. It can
  // exceed the frame time when threads work in parallel.
  state.counters["allThreadsMs"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / double(state.iterations());
  // The renderer's figures are read once after the loop, so they are not averaged over the
  // iterations.
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["triangles"] = renderer.stats().triangles;
  state.counters["culled"] = renderer.stats().culledRenderers;
  if (state.range(1) != 0) {
    state.counters["uiDrawCalls"] = UiRenderer::Instance().stats().drawCalls;
    state.counters["uiTriangles"] = UiRenderer::Instance().stats().triangles;
  }
  // A rate counter is divided by the elapsed time, which is wall time here: 50 frames in 2 seconds
  // show as 25.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time is used because the rasteriser works on other threads; the main thread's CPU time
// would leave out most of the drawing.
BENCHMARK(BM_CourseFrame)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->ArgNames({"batching", "ui"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The two locations must match the attribute layout of the meshes' own vertex arrays, which the
// bare loop binds directly.
constexpr const char* kBareVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
void main() {
  vNormal = uNormal * aNormal;
  gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";
// Brightness depends only on how far the normal points up: 1.0 for a surface facing up, 0.5 for
// one facing sideways or down.
constexpr const char* kBareFragment = R"(
precision mediump float;
in vec3 vNormal;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb * (0.5 + 0.5 * max(normalize(vNormal).y, 0.0)), 1.0); }
)";

/// The same scene's visible meshes, one draw each, no sorting, batching,
/// sky, fog, water waves, shadows or particles.
void BM_BareLoop(benchmark::State& state) {
  if (!BenchWindow()) {
    state.SkipWithError("no GL context");
    return;
  }
  TestWorld world;
  Course course;
  world.Frames(2);  // uploads the meshes
  auto built = ShaderProgram::Build("bare", kBareVertex, kBareFragment);
  if (!built.program) {
    state.SkipWithError(built.error.c_str());
    return;
  }
  const ShaderProgram& prog = *built.program;
  const int uMvp = prog.Uniform("uMvp"), uNormal = prog.Uniform("uNormal"), uColor = prog.Uniform("uColor");
  // Read after the warm-up frames, so the bare loop covers the same area as the renderer did.
  const glm::ivec4 vp = Graphics::viewport();
  long triangles = 0, draws = 0;
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    // Worked out in every iteration, so the loop pays for its camera maths. No world frame runs
    // here, so the movers stand still while their matrices are still fetched each time.
    const Mat4 viewProj = course.camera->ProjectionMatrix(float(vp.z) / float(vp.w)) * course.camera->ViewMatrix();
    // glm stores columns first, so a row is gathered by taking element i of each column.
    auto row = [&](int i) { return Vec4(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]); };
    // A point is in view when -w <= x, y, z <= w in clip space. Each bound becomes a plane whose
    // positive side is inside: left, right, bottom, top, near, far. They stay unnormalised because
    // only the sign is tested.
    const Vec4 planes[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                            row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    glViewport(vp.x, vp.y, vp.z, vp.w);
    glClearColor(0.5f, 0.7f, 0.9f, 1.0f);
    // Must come before the clear: with depth writes off, glClear would leave the old depth values
    // in place.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    prog.Use();
    // Reset each frame, so the counters report the last frame and not a sum over all iterations.
    triangles = draws = 0;
    for (MeshRenderer* r : course.renderers) {
      const Mat4 model = r->transform()->localToWorldMatrix();
      const Bounds b = r->mesh()->bounds().Transformed(model);
      bool inside = true;
      for (const Vec4& p : planes) {
        // Takes the box corner farthest along the plane's normal; if even that is behind the
        // plane, the whole box is out. For the plane (1, 0, 0, 5) and a box from x = -8 to -6, the
        // corner gives -6 + 5 = -1, so the mesh is skipped.
        const Vec3 v(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z);
        inside = inside && glm::dot(Vec3(p), v) + p.w >= 0.0f;
      }
      if (!inside) continue;
      const Mat4 mvp = viewProj * model;
      // The inverse transpose keeps normals perpendicular to their surface under uneven scaling;
      // the shader restores their length.
      const Mat3 n = glm::transpose(glm::inverse(Mat3(model)));
      glUniformMatrix4fv(uMvp, 1, GL_FALSE, &mvp[0][0]);
      glUniformMatrix3fv(uNormal, 1, GL_FALSE, &n[0][0]);
      glBindVertexArray(r->mesh()->GlVertexArray());
      for (int s = 0; s < r->mesh()->subMeshCount(); ++s) {
        const Vec4 c = r->MaterialFor(s)->color();
        glUniform4fv(uColor, 1, &c[0]);
        const Mesh::SubMesh sub = r->mesh()->subMesh(s);
        // The last argument is a byte offset into the index buffer held by the bound vertex array.
        // Indices are 4 bytes, so a submesh starting at index 300 begins at byte 1200.
        glDrawElements(GL_TRIANGLES, GLsizei(sub.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(sub.firstIndex) * 4));
        triangles += sub.indexCount / 3;
        draws++;
      }
    }
    glBindVertexArray(0);
    Finish();
  }
  state.counters["allThreadsMs"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / double(state.iterations());
  state.counters["drawCalls"] = double(draws);
  state.counters["triangles"] = double(triangles);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The same frames with no GL context: the scene's own update (movers,
/// racers, effects, camera), to tell the renderer's share of a frame apart.
void BM_CourseUpdateOnly(benchmark::State& state) {
  // The window is still needed, since the scene is built and warmed up with GL on before it is
  // switched off.
  if (!BenchWindow()) {
    state.SkipWithError("no GL context");
    return;
  }
  TestWorld world;
  Course course;
  world.Frames(10);
  Graphics::SetAvailable(false);
  for (auto _ : state) world.Frames(1);
  // The switch is shared by the whole process, so it must be turned back on for benchmarks that
  // run later.
  Graphics::SetAvailable(true);
}
BENCHMARK(BM_CourseUpdateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The CPU side of a frame alone: collecting, culling, sorting, batching and
/// issuing the calls, with the GPU work excluded by not waiting for it.
void BM_CourseFrameCpu(benchmark::State& state) {
  if (!BenchWindow()) {
    state.SkipWithError("no GL context");
    return;
  }
  TestWorld world;
  Course course;
  Renderer& renderer = Runtime::GetSystem<Renderer>();
  for (int i = 0; i < 10; ++i) world.Frames(1);
  Finish();
  for (auto _ : state) {
    // Calls the renderer alone, without a world frame, so the scene stays as the ten warm-up
    // frames left it.
    renderer.Render();
    state.PauseTiming();
    // Empties the queue off the clock. Without it, work from earlier iterations would pile up and
    // could stall a timed call.
    Finish();
    state.ResumeTiming();
  }
  state.counters["drawCalls"] = renderer.stats().drawCalls;
}
// Without UseRealTime the main thread's CPU time is what counts, which leaves out the rasteriser's
// threads.
BENCHMARK(BM_CourseFrameCpu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
