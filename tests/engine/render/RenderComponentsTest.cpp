// The render components' CPU side: materials, scene settings, particles,
// blob shadows, static batching and the racer's look. No GL needed.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/TestWorld.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/StaticBatch.h"

using namespace engine;

// The shader kind passed to the constructor decides which properties exist, so a Water material
// has `_DeepColor` but not the Sky's `_TopColor`. The test then checks that a clone holds its own
// values and that a change of kind keeps the shared ones.
TEST(Material, KindsDeclareTheirPropertiesAndCopiesAreIndependent) {
  Material water(ShaderKind::Water);
  EXPECT_TRUE(water.HasProperty("_Color"));
  EXPECT_TRUE(water.HasProperty("_DeepColor"));
  EXPECT_FALSE(water.HasProperty("_TopColor"));
  water.SetColor("_DeepColor", {0.1f, 0.2f, 0.3f, 1.0f});
  EXPECT_EQ(water.GetColor("_DeepColor"), Vec4(0.1f, 0.2f, 0.3f, 1.0f));
  // Reading a property the kind does not declare gives a zero vector, not a failure. A misspelt
  // name therefore reads as transparent black, and HasProperty is what tells the two cases apart.
  EXPECT_EQ(water.GetColor("_NoSuch"), Vec4(0.0f));

  Material sky(ShaderKind::Sky);
  for (const char* p : {"_TopColor", "_HorizonColor", "_BottomColor", "_Exponent"})
    EXPECT_TRUE(sky.HasProperty(p)) << p;

  auto lit = Material::Create(ShaderKind::Lit, {1, 0, 0, 1});
  auto copy = lit->Clone();
  // Green is written to the clone alone; if both shared one value table, lit would turn green as
  // well.
  copy->color({0, 1, 0, 1});
  EXPECT_EQ(lit->color(), Vec4(1, 0, 0, 1));
  EXPECT_EQ(copy->color(), Vec4(0, 1, 0, 1));
  // Turning a material into water keeps its colour and gains the deep one.
  lit->shader(ShaderKind::Water);
  EXPECT_EQ(lit->color(), Vec4(1, 0, 0, 1));
  EXPECT_TRUE(lit->HasProperty("_DeepColor"));
}

// RenderSettings is reached through static calls, yet its values belong to the running world. The
// inner block ends the first world before the second is built, so the second half reads defaults
// and not leftovers.
TEST(RenderSettings, LiveInTheRendererAndResetWithTheEngine) {
  {
    TestWorld world;
    RenderSettings::fog(true);
    RenderSettings::fogColor({0.5f, 0.6f, 0.7f, 1.0f});
    RenderSettings::fogDensity(0.02f);
    RenderSettings::skybox(std::make_shared<Material>(ShaderKind::Sky));
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.02f);
    // The setter clamps: -1 is stored as 0, so a bad value turns the fog's effect off instead of
    // inverting it.
    RenderSettings::fogDensity(-1.0f);
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.0f) << "negative density would brighten with distance";
  }
  TestWorld fresh;
  EXPECT_FALSE(RenderSettings::fog());
  EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.005f);
  EXPECT_EQ(RenderSettings::fogColor(), Vec4(1.0f));
  EXPECT_EQ(RenderSettings::skybox(), nullptr);
}

// --- Particles --------------------------------------------------------------

namespace {
// Places the emitter before the component is added and copies the caller's settings in through the
// callback. Later changes to the caller's struct do not reach the system, so tests fill it in
// completely first.
ParticleSystem* MakeParticles(const ParticleSettings& s, Vec3 at = Vec3(0.0f)) {
  GameObject* go = GameObject::Create("Fx");
  go->transform()->position(at);
  return go->AddComponentWith<ParticleSystem>([&](ParticleSystem& p) { p.settings() = s; });
}
}  // namespace

TEST(ParticleSystem, BurstsEmitsLivesAndFalls) {
  TestWorld world;
  ParticleSettings s;
  // With no playing on awake, Burst is the one source of particles and the counts below are exact.
  s.playOnAwake = false;
  s.lifetime = 0.5f;
  s.startSpeed = 0.0f;
  s.gravity = 10.0f;
  s.maxParticles = 50;
  ParticleSystem* ps = MakeParticles(s, {0, 5, 0});
  ps->Burst(20);
  EXPECT_EQ(ps->particleCount(), 20);
  // The burst is cut short, not refused: 20 alive plus 100 asked for would be 120, and 30 of the
  // new ones fit under the cap of 50.
  ps->Burst(100);
  EXPECT_EQ(ps->particleCount(), 50) << "capped at maxParticles";

  // A quarter second is half the 0.5 s lifetime, so the whole burst must still be alive while its
  // alpha has dropped to roughly half.
  world.Seconds(0.25);
  ASSERT_EQ(ps->particleCount(), 50);
  // Free fall from rest: v = g t, fallen about g t^2 / 2 (Euler steps overshoot a little).
  EXPECT_NEAR(ps->particles()[0].velocity.y, -2.5f, 0.2f);
  // The drop from the emitter's height of 5 is 10 * 0.25 * 0.25 / 2 = 0.3125; the tolerance takes
  // up the stepping error.
  EXPECT_NEAR(ps->particles()[0].position.y, 5.0f - 0.3125f, 0.06f);
  EXPECT_LT(ps->ColorOf(ps->particles()[0]).w, 0.6f) << "fades out over its life";
  // The total is now 0.55 s, just past the 0.5 s lifetime.
  world.Seconds(0.3);
  EXPECT_EQ(ps->particleCount(), 0) << "all past their lifetime";
}

TEST(ParticleSystem, EmitsAtItsRateWhilePlayingInGameTime) {
  TestWorld world;
  ParticleSettings s;
  s.emissionRate = 30.0f;
  // The long lifetime keeps particles from expiring during the test, so the count equals what was
  // emitted: 30 per second for one second, give or take one for where the frames fall.
  s.lifetime = 10.0f;
  ParticleSystem* ps = MakeParticles(s);
  world.Seconds(1.0);
  EXPECT_NEAR(ps->particleCount(), 30, 1);

  // The time scale is global, so it goes back to 1 before the next step; otherwise the check after
  // Stop would hold merely because time stood still.
  Time::timeScale(0.0f);
  world.Seconds(1.0);
  EXPECT_NEAR(ps->particleCount(), 30, 1) << "a paused game freezes its effects";
  Time::timeScale(1.0f);

  ps->Stop();
  // Stop ends emission but leaves living particles alone. They are far from their 10 s limit, so
  // the count must stay exactly the same.
  const int before = ps->particleCount();
  world.Seconds(0.5);
  EXPECT_EQ(ps->particleCount(), before);
  EXPECT_FALSE(ps->isPlaying());

  // Speed goes along the emitter's up within the spread cone.
  for (const auto& p : ps->particles()) {
    // For unit vectors the dot product is the cosine of the angle between them, and a larger
    // cosine means a smaller angle. Being at or above cos(spreadAngle) therefore means being
    // inside the cone; the 1e-4 absorbs rounding.
    const float cosToUp = glm::dot(glm::normalize(p.velocity), Vec3(0, 1, 0));
    EXPECT_GE(cosToUp, std::cos(s.spreadAngle * kDeg2Rad) - 1e-4f);
  }

  GameObject* copy = Instantiate(ps->gameObject());
  EXPECT_EQ(copy->GetComponent<ParticleSystem>()->particleCount(), 0) << "a copy starts empty";
  EXPECT_FLOAT_EQ(copy->GetComponent<ParticleSystem>()->settings().emissionRate, 30.0f);
}

TEST(ParticleSystem, APickUpSparkBurstsEachTimeItStartsPlaying) {
  TestWorld world;
  ParticleSettings s;
  // A zero rate leaves burstOnPlay as the one source, so 12 is exact. After Play the particles are
  // seen at 0.2 s, alive, and at 0.6 s, past their 0.5 s life.
  s.emissionRate = 0.0f;
  s.burstOnPlay = 12;
  s.lifetime = 0.5f;
  s.playOnAwake = false;
  ParticleSystem* ps = MakeParticles(s);
  world.Seconds(0.1);
  EXPECT_EQ(ps->particleCount(), 0) << "nothing before it plays";
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 12);
  world.Seconds(0.2);
  EXPECT_EQ(ps->particleCount(), 12) << "a burst, not a stream";
  world.Seconds(0.4);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();  // a pooled copy played again
  EXPECT_EQ(ps->particleCount(), 12);
}

// --- Blob shadows -----------------------------------------------------------

TEST(BlobShadow, ShrinksAndFadesWithHeightAndFollowsTheProbe) {
  TestWorld world;
  GameObject* go = GameObject::Create("Racer");
  auto* shadow = go->AddComponent<BlobShadow>();
  shadow->radius(0.5f);
  shadow->opacity(0.6f);
  shadow->fadeHeight(4.0f);
  shadow->groundHeight(1.0f);

  struct Row {
    float y;
    bool visible;
    float alpha, radius;
    const char* why;
  };
  // Heights are measured from the ground at y = 1 against a fade height of 4. At y = 3 the object
  // is 2 up, half way, so alpha is 0.6 * 0.5 = 0.3, while the radius has shrunk by just a fifth,
  // from 0.5 to 0.4. At 5.5 it is 4.5 up, past the limit.
  const Row rows[] = {
      {1.0f, true, 0.6f, 0.5f, "standing on the ground"},
      {3.0f, true, 0.3f, 0.4f, "half way to the fade height"},
      {5.5f, false, 0.0f, 0.0f, "too high to cast one"},
      {-2.0f, false, 0.0f, 0.0f, "fallen below the ground"},
  };
  for (const Row& r : rows) {
    go->transform()->position({2.0f, r.y, 3.0f});
    const auto p = shadow->Place();
    EXPECT_EQ(p.visible, r.visible) << r.why;
    // Alpha and radius carry no meaning for a hidden shadow, so the zeros in those rows are not
    // compared.
    if (!r.visible) continue;
    EXPECT_NEAR(p.alpha, r.alpha, 1e-5f) << r.why;
    EXPECT_NEAR(p.radius, r.radius, 1e-5f) << r.why;
    EXPECT_EQ(p.center, Vec3(2.0f, 1.0f, 3.0f)) << r.why;
  }

  // The probe takes over from the fixed groundHeight of 1: at y = 0.5 the racer would count as
  // below that ground and have no shadow. Returning false reports no ground, and y is then left
  // unset.
  shadow->groundProbe([](const Vec3& from, float& y) {
    if (from.x > 10.0f) return false;  // off the course: nothing below
    y = 0.5f;
    return true;
  });
  go->transform()->position({0.0f, 0.5f, 0.0f});
  EXPECT_TRUE(shadow->Place().visible);
  EXPECT_FLOAT_EQ(shadow->Place().center.y, 0.5f);
  go->transform()->position({11.0f, 0.5f, 0.0f});
  EXPECT_FALSE(shadow->Place().visible);
}

// --- Static batching --------------------------------------------------------

TEST(StaticBatch, MergesOneMeshPerMaterialAndLeavesTheRestAlone) {
  TestWorld world;
  GameObject* course = GameObject::Create("Course");
  // The root is moved before combining, so the bounds check below would catch a root offset that
  // was dropped or applied twice.
  course->transform()->position({0, 0, 10});
  auto red = Material::Create(ShaderKind::Lit, {1, 0, 0, 1}, "Red");
  auto blue = Material::Create(ShaderKind::Lit, {0, 0, 1, 1}, "Blue");
  auto glass = Material::Create(ShaderKind::Lit, {1, 1, 1, 0.5f}, "Glass");
  glass->transparent(true);
  auto box = MeshFactory::Box(Vec3(1.0f));
  auto add = [&](const char* name, Vec3 at, std::shared_ptr<Material> m) {
    GameObject* g = GameObject::Create(name, course);
    g->transform()->localPosition(at);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh(box);
    r->material(std::move(m));
    return r;
  };
  MeshRenderer* a = add("A", {-3, 0, 0}, red);
  MeshRenderer* b = add("B", {3, 0, 0}, red);
  MeshRenderer* c = add("C", {0, 2, 0}, blue);
  MeshRenderer* d = add("D", {0, 4, 0}, glass);

  // Four renderers give two batches: A and B share red, C is alone in blue, and D stays out
  // because its material is transparent. The originals are disabled, not removed, so nothing is
  // drawn twice.
  const auto merged = StaticBatch::Combine(course);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_FALSE(a->enabled());
  EXPECT_FALSE(b->enabled());
  EXPECT_FALSE(c->enabled());
  EXPECT_TRUE(d->enabled()) << "transparent surfaces need their own sorting";

  // The order of the batches is not relied on. Comparing pointers also shows that a batch keeps
  // the original material object.
  MeshRenderer* redBatch = merged[0]->material() == red ? merged[0] : merged[1];
  EXPECT_EQ(redBatch->mesh()->triangleCount(), 2 * box->triangleCount());
  // Unit boxes centred at x = -3 and x = 3 reach from -3.5 to 3.5, and z = 10 comes from the root
  // alone.
  const Bounds wb = redBatch->bounds();
  EXPECT_NEAR(wb.min.x, -3.5f, 1e-4f);
  EXPECT_NEAR(wb.max.x, 3.5f, 1e-4f);
  EXPECT_NEAR(wb.center().z, 10.0f, 1e-4f);
  course->transform()->position({0, 0, 20});
  EXPECT_NEAR(redBatch->bounds().center().z, 20.0f, 1e-4f) << "the batch moves with its root";
}
