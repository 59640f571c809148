// Camera matrices, viewport conversions and the main-camera lookup.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {

// Places cameras in a fresh TestWorld and checks them by arithmetic done by hand: where world
// points land in the viewport, where rays from it lead, how the lens adapts to the view's shape,
// and which camera main() returns. MakeCamera builds each camera, and the test then changes its
// lens or transform. The aspect, width over height, is passed to each projection call, so no
// window is needed.
constexpr float kAspect = 1080.0f / 1920.0f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Leaves the lens at its defaults. A test that needs another lens sets it on the returned camera;
// the first test counts on the default vertical angle of 60 degrees.
Camera* MakeCamera(const char* name, Vec3 pos = Vec3(0.0f), Vec3 euler = Vec3(0.0f)) {
  auto* go = GameObject::Create(name);
  go->transform()->position(pos);
  go->transform()->eulerAngles(euler);
  return go->AddComponent<Camera>();
}

}  // namespace

TEST(CameraTest, LeftHandedViewAndOpenGlClipSpace) {
  TestWorld world;
  Camera* cam = MakeCamera("cam");
  cam->nearClipPlane(0.5f);
  cam->farClipPlane(200.0f);
  // Half the view's height at distance 10 is 10 * tan 30 = 5.774, and half its width is that times
  // 0.5625 = 3.248. So x = 1 shows at 0.5 + 0.5 / 3.248 = 0.654, and y = 2 at 0.5 + 1 / 5.774 =
  // 0.673.
  struct Case {
    Vec3 world;
    Vec3 viewport;
    const char* why;
  } cases[] = {
      {{0, 0, 10}, {0.5f, 0.5f, 10}, "straight ahead is the centre, z is the distance ahead"},
      {{1, 0, 10}, {0.5f + 0.5f / (10 * std::tan(30 * kDeg2Rad) * kAspect), 0.5f, 10}, "+x is to the right"},
      {{0, 2, 10}, {0.5f, 0.5f + 1.0f / (10 * std::tan(30 * kDeg2Rad)), 10}, "+y is up"},
      {{0, 0, -10}, {0.5f, 0.5f, -10}, "behind has negative z"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectNear(cam->WorldToViewportPoint(c.world, kAspect), c.viewport, 1e-5f);
  }
  // Depth runs -1 at the near plane to +1 at the far plane.
  const Mat4 vp = cam->ProjectionMatrix(kAspect) * cam->ViewMatrix();
  for (auto [z, ndc] : {std::pair{0.5f, -1.0f}, std::pair{200.0f, 1.0f}}) {
    // Depth reaches the -1 to +1 range only after the division by w.
    const Vec4 clip = vp * Vec4(0, 0, z, 1);
    EXPECT_NEAR(clip.z / clip.w, ndc, 1e-5f);
  }

  // Moved and turned: the view undoes the camera's placement, scale aside.
  cam->transform()->position({3, 4, 5});
  cam->transform()->eulerAngles({20, 130, 0});
  // An uneven scale shows whether it leaks into the view: inverting the full transform would put
  // the point 7 units ahead at z = 7 / 4 = 1.75.
  cam->transform()->localScale({2, 3, 4});
  const Vec3 ahead = cam->transform()->position() + cam->transform()->forward() * 7.0f;
  ExpectNear(Vec3(cam->ViewMatrix() * Vec4(ahead, 1)), {0, 0, 7}, 1e-4f);
  const Vec3 upRight = ahead + cam->transform()->right() + cam->transform()->up();
  ExpectNear(Vec3(cam->ViewMatrix() * Vec4(upRight, 1)), {1, 1, 7}, 1e-4f);
}

TEST(CameraTest, ViewportRayGoesBackThroughTheSamePoint) {
  TestWorld world;
  Camera* cam = MakeCamera("cam", {2, 10, -30}, {23.5f, -25, 0});
  cam->fieldOfView(40);
  // At the reference shape, and on a tall phone and a wide desktop window,
  // where the projection widens the lens on one side.
  for (float aspect : {kAspect, 9.0f / 19.5f, 16.0f / 9.0f})
    for (Vec2 vp : {Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(1, 1), Vec2(0.2f, 0.85f)}) {
      SCOPED_TRACE(aspect);
      Vec3 origin, dir;
      cam->ViewportPointToRay(vp, aspect, origin, dir);
      EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
      const Vec3 o = cam->WorldToViewportPoint(origin, aspect);
      EXPECT_NEAR(o.z, cam->nearClipPlane(), 1e-4f) << "starts on the near plane";
      // Two distances are needed because the origin alone would project correctly even if the
      // direction were wrong.
      for (float t : {1.0f, 25.0f}) {
        const Vec3 p = cam->WorldToViewportPoint(origin + dir * t, aspect);
        EXPECT_NEAR(p.x, vp.x, 1e-4f);
        EXPECT_NEAR(p.y, vp.y, 1e-4f);
      }
    }
}

TEST(CameraTest, TallViewsKeepTheReferenceWidthAndWideViewsItsHeight) {
  TestWorld world;
  Camera* cam = MakeCamera("cam");
  cam->fieldOfView(50);
  const float tanV = std::tan(25 * kDeg2Rad), tanH = tanV * kAspect;  // half extents at 9:16, one unit ahead
  struct Case {
    float aspect;
    bool keepsWidth, keepsHeight;
    const char* why;
  } cases[] = {
      {kAspect, true, true, "the reference shape shows exactly the lens"},
      {9.0f / 19.5f, true, false, "a tall phone: same sides, more above and below"},
      {390.0f / 844.0f, true, false, "a 390x844 window"},
      {960.0f / 540.0f, false, true, "a wide window: same top and bottom, more at the sides"},
      {1.0f, false, true, "a square window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // These points lie on the right and top edges of the reference view, 10 units ahead: x = 2.623
    // and y = 4.663. At 16:9 half the width grows to 8.290, so side.x falls to 0.658; at 9:19.5
    // half the height grows to 5.683, so top.y falls to 0.910.
    const Vec3 side = cam->WorldToViewportPoint({tanH * 10, 0, 10}, c.aspect);
    const Vec3 top = cam->WorldToViewportPoint({0, tanV * 10, 10}, c.aspect);
    if (c.keepsWidth)
      EXPECT_NEAR(side.x, 1.0f, 1e-4f) << "the reference's right edge is the view's";
    else
      EXPECT_LT(side.x, 0.99f) << "the reference's right edge is inside the view";
    if (c.keepsHeight)
      EXPECT_NEAR(top.y, 1.0f, 1e-4f) << "the reference's top edge is the view's";
    else
      EXPECT_LT(top.y, 0.99f) << "the reference's top edge is inside the view";
    EXPECT_GE(cam->VerticalFieldOfView(c.aspect), 50.0f - 1e-3f) << "never narrower than the lens";
  }
  EXPECT_NEAR(cam->VerticalFieldOfView(kAspect), 50.0f, 1e-3f);
  EXPECT_NEAR(cam->VerticalFieldOfView(16.0f / 9.0f), 50.0f, 1e-3f);
  // Keeping the width means tanH / aspect = tanV * (9 / 16) * (19.5 / 9), which leaves tanV * 19.5
  // / 16 = 0.568, an angle of about 59.2 degrees.
  EXPECT_NEAR(std::tan(cam->VerticalFieldOfView(9.0f / 19.5f) * 0.5f * kDeg2Rad), tanV * 19.5f / 16.0f, 1e-4f);
}

TEST(CameraTest, MainIsTheTaggedEnabledCameraElseTheFirst) {
  TestWorld world;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = MakeCamera("a");
  Camera* b = MakeCamera("b");
  EXPECT_EQ(Camera::main(), a) << "first enabled";
  b->gameObject()->tag("MainCamera");
  EXPECT_EQ(Camera::main(), b) << "tagged wins";
  b->enabled(false);
  EXPECT_EQ(Camera::main(), a) << "disabled cameras do not count";
  // The component of a stays enabled here; its inactive object is enough to rule it out.
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  b->enabled(true);
  EXPECT_EQ(Camera::main(), b);
  // The lookup has to forget a destroyed camera at once, without a frame in between. With a still
  // inactive, nothing is left to return.
  DestroyImmediate(b->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  a->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), a);
}
