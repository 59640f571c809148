// Placement under re-parenting and the Euler convention.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
bool SameRotation(const Quat& a, const Quat& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-5f; }
}  // namespace

TEST(EulerTest, AxisConventions) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
    const char* why;
  } cases[] = {
      {{0, 90, 0}, {1, 0, 0}, "yaw 90 turns forward to the right (left-handed)"},
      {{0, -90, 0}, {-1, 0, 0}, "yaw -90 turns forward to the left"},
      {{90, 0, 0}, {0, -1, 0}, "pitch 90 looks down"},
      {{0, 0, 90}, {0, 0, 1}, "roll keeps forward"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectNear(Euler(c.euler) * Vec3(0, 0, 1), c.forward);
  }
  // Z is applied first, then X, then Y.
  const Quat q = Euler(30, 40, 50);
  EXPECT_TRUE(SameRotation(q, Euler(0, 40, 0) * Euler(30, 0, 0) * Euler(0, 0, 50)));
}

TEST(EulerTest, RoundTripAndRange) {
  Random::InitState(7);
  for (int i = 0; i < 2000; ++i) {
    const Vec3 e(Random::Range(-720.0f, 720.0f), Random::Range(-720.0f, 720.0f), Random::Range(-720.0f, 720.0f));
    const Quat q = Euler(e);
    const Vec3 back = EulerOf(q);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(back[k], 0.0f);
      EXPECT_LT(back[k], 360.0f);
    }
    EXPECT_TRUE(SameRotation(Euler(back), q)) << e.x << " " << e.y << " " << e.z;
  }
  // Angles already in range read back as themselves away from the poles.
  ExpectNear(EulerOf(Euler(10, 200, 350)), {10, 200, 350}, 1e-3f);
  ExpectNear(EulerOf(Euler(-10, -20, -30)), {350, 340, 330}, 1e-3f);
  // At the poles z folds into y.
  const Vec3 pole = EulerOf(Euler(90, 30, 20));
  EXPECT_NEAR(pole.x, 90, 1e-2f);
  EXPECT_NEAR(pole.z, 0, 1e-3f);
  EXPECT_TRUE(SameRotation(Euler(pole), Euler(90, 30, 20)));
  EXPECT_FLOAT_EQ(WrapAngle(-1e-7f), 0.0f) << "never reads back 360";
}

TEST(TransformTest, ReparentKeepsOrKeepsNotWorldPlacement) {
  TestWorld world;
  GameObject* p = GameObject::Create("p");
  p->transform()->position({10, 0, 0});
  p->transform()->rotation(Euler(0, 90, 0));
  p->transform()->localScale({2, 2, 2});
  GameObject* c = GameObject::Create("c");
  c->transform()->position({10, 0, 5});
  c->transform()->rotation(Euler(0, 45, 0));

  c->transform()->SetParent(p->transform(), true);
  ExpectNear(c->transform()->position(), {10, 0, 5});
  EXPECT_TRUE(SameRotation(c->transform()->rotation(), Euler(0, 45, 0)));
  ExpectNear(c->transform()->lossyScale(), {1, 1, 1});
  // (0,0,5) relative to p, in p's frame turned 90 degrees and scaled 2: local (-2.5, 0, 0).
  ExpectNear(c->transform()->localPosition(), {-2.5f, 0, 0});

  // Moving the parent carries the child.
  p->transform()->position({0, 0, 0});
  ExpectNear(c->transform()->position(), {0, 0, 5});

  // Detaching without keeping the world placement keeps the local values.
  c->transform()->SetParent(nullptr, false);
  ExpectNear(c->transform()->position(), {-2.5f, 0, 0});
  EXPECT_EQ(c->transform()->parent(), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().roots().size(), 2u);

  // Local placement kept when attaching without world stays.
  c->transform()->SetParent(p->transform(), false);
  ExpectNear(c->transform()->localPosition(), {-2.5f, 0, 0});
  ExpectNear(c->transform()->position(), p->transform()->TransformPoint({-2.5f, 0, 0}));

  // A parent cannot go under its own child.
  c->transform()->SetParent(nullptr);
  GameObject* gc = GameObject::Create("gc", c);
  c->transform()->SetParent(p->transform());
  p->transform()->SetParent(gc->transform());
  EXPECT_EQ(p->transform()->parent(), nullptr);
}

TEST(TransformTest, DirectionsAndPoints) {
  TestWorld world;
  GameObject* g = GameObject::Create("g");
  g->transform()->eulerAngles({0, 90, 0});
  ExpectNear(g->transform()->forward(), {1, 0, 0});
  ExpectNear(g->transform()->right(), {0, 0, -1});
  ExpectNear(g->transform()->up(), {0, 1, 0});
  g->transform()->position({1, 2, 3});
  ExpectNear(g->transform()->InverseTransformPoint(g->transform()->TransformPoint({4, 5, 6})), {4, 5, 6});
  g->transform()->LookAt({1, 2, 13});
  ExpectNear(g->transform()->forward(), {0, 0, 1});
  ExpectNear(g->transform()->eulerAngles(), {0, 0, 0}, 1e-3f);
}
