// VirtualCamera framing, damping, freezing and hand-over, seen through the
// real camera that a CameraBrain drives.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {

// Runs whole frames and judges the virtual cameras by where the real camera ends up. Rig sets up
// the scene: the rig object's rotation gives the viewing direction, the virtual camera below it
// follows the target, and the brain carries the result over to the real camera. Tests change
// settings or move objects, run at least one frame, and only then read Pose for the position or
// Pixel for the place on screen.
constexpr float kWidth = 1080, kHeight = 1920;
constexpr float kAspect = kWidth / kHeight;

void ExpectNear(const Vec3& a, const Vec3& b, float eps, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Moves its object every Update, the way a racer moves in a frame.
class Mover : public Component {
 public:
  // Distance per Update, not per second, so a test knows exactly how far the target went in each
  // frame.
  Vec3 step{0, 0, 1};
  void Update() override { transform()->Translate(step); }
};

// Member order matters, since members are initialised from top to bottom: the world must exist
// before any object, the target and rig before the virtual camera that uses them, and the camera
// before its brain. The world is also destroyed last.
struct Rig {
  TestWorld world;
  GameObject* target = GameObject::Create("racer");
  GameObject* rig = GameObject::Create("rig");
  VirtualCamera* vcam = GameObject::Create("vcam", rig)->AddComponentWith<VirtualCamera>([&](VirtualCamera& v) {
    v.follow(target->transform());
  });
  Camera* cam = GameObject::Create("camera")->AddComponent<Camera>();
  CameraBrain* brain = cam->gameObject()->AddComponent<CameraBrain>();

  // Where the target shows, in pixels from the top-left of a 1080x1920 screen.
  Vec3 Pixel(const Vec3& world) const {
    // Viewport y counts up from the bottom and pixels count down from the top, hence the flip: y =
    // 0.4 becomes 0.6 * 1920 = 1152. z stays the distance ahead in world units.
    const Vec3 v = cam->WorldToViewportPoint(world, kAspect);
    return {v.x * kWidth, (1.0f - v.y) * kHeight, v.z};
  }
  Vec3 Pose() const { return cam->transform()->position(); }
};

}  // namespace

TEST(VirtualCameraTest, FramingHoldsTheTargetAtItsScreenPlace) {
  Rig r;
  struct Case {
    float distance, screenX, screenY, fov;
    Vec3 rigEuler, target, offset;
    const char* why;
  } cases[] = {
      {33, 0.5f, 0.6f, 60, {23.5f, 0, 0}, {0, 0, 0}, {0, 0, 0}, "the normal preset"},
      {50, 0.5f, 0.6f, 40, {23.5f, -25, 0}, {12, 3, 80}, {0, 1, 0}, "right-up, with a chest offset"},
      {20, 0.5f, 0.6f, 60, {15, 270, 0}, {-5, 0, 300}, {0, 0, 0}, "the win preset turned round"},
      {50, 0.5f, 0.6f, 75, {0, -90, 0}, {7, -2, 40}, {0, 0, 0}, "side view"},
      {40, 0.3f, 0.8f, 30, {30, 33.4f, 0}, {1, 1, 1}, {0, 0.5f, 0}, "off centre, low on screen"},
      {12, 0.75f, 0.15f, 90, {-10, 200, 15}, {0, 50, 0}, {1, 0, 0}, "high right, rolled, wide lens"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    r.rig->transform()->eulerAngles(c.rigEuler);
    r.target->transform()->position(c.target);
    r.vcam->cameraDistance(c.distance);
    r.vcam->screenX(c.screenX);
    r.vcam->screenY(c.screenY);
    r.vcam->fieldOfView(c.fov);
    r.vcam->trackedObjectOffset(c.offset);
    // All cases share one rig, so each starts from the pose of the case before. One frame is
    // enough because no damping is set.
    r.world.Frames(1);
    EXPECT_FLOAT_EQ(r.cam->fieldOfView(), c.fov) << "the lens reaches the camera";
    // The target is never turned in this test, so the offset can be added along the world axes.
    const Vec3 px = r.Pixel(c.target + c.offset);
    EXPECT_NEAR(px.x, c.screenX * kWidth, 1.0f);
    EXPECT_NEAR(px.y, c.screenY * kHeight, 1.0f);
    // This is depth along the view, not the straight line to the target, which is longer when the
    // target is off centre.
    EXPECT_NEAR(px.z, c.distance, 1e-3f);
    EXPECT_NEAR(glm::dot(r.cam->transform()->forward(), r.rig->transform()->forward()), 1.0f, 1e-5f)
        << "looks where the rig points";
  }
  // Screen y counts from the top: 0.6 holds the racer below the middle.
  r.vcam->screenY(0.6f);
  r.world.Frames(1);
  EXPECT_LT(r.cam->WorldToViewportPoint(r.target->transform()->position(), kAspect).y, 0.5f);
}

TEST(VirtualCameraTest, CameraCatchesUpInTheSameFrameTheTargetMoved) {
  Rig r;
  r.vcam->cameraDistance(30);
  r.vcam->screenY(0.6f);
  r.rig->transform()->eulerAngles({23.5f, 0, 0});
  // If the camera used the target's place from the frame before, the sideways step of 0.3 alone
  // would show as an error of about 16 pixels, far over the tolerance of one.
  r.target->AddComponent<Mover>()->step = Vec3(0.3f, 0, 2);
  for (int i = 0; i < 5; ++i) {
    r.world.Frames(1);
    const Vec3 px = r.Pixel(r.target->transform()->position());
    EXPECT_NEAR(px.x, 540, 1.0f) << "frame " << i;
    EXPECT_NEAR(px.y, 0.6f * kHeight, 1.0f) << "frame " << i;
  }
}

TEST(VirtualCameraTest, DisablingFreezesAndEnablingResumes) {
  Rig r;
  r.vcam->cameraDistance(30);
  r.world.Frames(2);
  const Vec3 frozen = r.Pose();
  const Quat frozenRot = r.cam->transform()->rotation();

  // Both ways of switching off must act alike. The second pass compares against the same frozen
  // pose, so the first has to end with the target and rig back where they began.
  for (bool byObject : {false, true}) {
    SCOPED_TRACE(byObject ? "object deactivated" : "component disabled");
    if (byObject)
      r.vcam->gameObject()->SetActive(false);
    else
      r.vcam->enabled(false);
    r.target->transform()->Translate({5, 0, 40});
    r.rig->transform()->eulerAngles({10, 45, 0});
    r.world.Frames(10);
    ExpectNear(r.Pose(), frozen, 0, "the camera keeps its last pose");
    EXPECT_FLOAT_EQ(glm::dot(r.cam->transform()->rotation(), frozenRot), 1.0f);
    EXPECT_EQ(r.brain->activeVirtualCamera(), nullptr);
    // Put back while the virtual camera is still off, so that the first frame after switching on
    // has to reach (0, 0, -30) by itself.
    r.rig->transform()->eulerAngles({0, 0, 0});
    r.target->transform()->position({0, 0, 0});
    if (byObject)
      r.vcam->gameObject()->SetActive(true);
    else
      r.vcam->enabled(true);
    r.world.Frames(1);
    EXPECT_EQ(r.brain->activeVirtualCamera(), r.vcam);
    ExpectNear(r.Pose(), {0, 0, -30}, 1e-4f, "rigid framing resumes at once");
  }

  // A damped camera glides back from where it froze.
  r.vcam->damping({0.5f, 0.5f, 0.5f});
  r.vcam->enabled(false);
  // Framing now wants z = 60 - 30 = 30 while the camera stands at -30. One frame closes about 14 %
  // of that gap of 60, to roughly -21.5; two seconds are four damping times and leave a
  // hundred-millionth of it.
  r.target->transform()->position({0, 0, 60});
  r.world.Frames(5);
  r.vcam->enabled(true);
  r.world.Frames(1);
  EXPECT_GT(r.Pose().z, -30.0f);
  EXPECT_LT(r.Pose().z, 20.0f) << "on its way, not there yet";
  r.world.Seconds(2);
  EXPECT_NEAR(r.Pose().z, 30.0f, 0.01f);
}

TEST(VirtualCameraTest, DampingClosesTheGapPerAxis) {
  Rig r;
  r.vcam->cameraDistance(20);
  r.vcam->damping({0, 1, 2});
  r.world.Frames(1);
  const Vec3 start = r.Pose();
  ExpectNear(start, {0, 0, -20}, 1e-4f, "the first take-over lands at once");

  // Each axis now has the same gap of 6, so the differences below come from the damping times
  // alone.
  r.target->transform()->position({6, 6, 6});
  r.world.Frames(1);
  const float dt = float(Time::kHeadlessFrame);
  const Vec3 after = r.Pose();
  EXPECT_NEAR(after.x, 6.0f, 1e-4f) << "x is rigid";
  // The share left after one frame is 0.01 to the power dt / damping. With dt at 1/60 s, y moves
  // about 0.443 and z, with twice the damping time, about 0.226.
  EXPECT_NEAR(after.y, 6.0f * (1.0f - std::exp(std::log(0.01f) * dt / 1.0f)), 1e-4f);
  EXPECT_NEAR(after.z + 20, 6.0f * (1.0f - std::exp(std::log(0.01f) * dt / 2.0f)), 1e-4f);
  // One damping time closes 99 % of the gap.
  r.world.Frames(59);
  // With the single frame above this makes 60 frames, one second, which is the damping time of y.
  // The next 60 complete the two seconds of z.
  EXPECT_NEAR(r.Pose().y, 6.0f * 0.99f, 1e-2f);
  r.world.Frames(60);
  EXPECT_NEAR(r.Pose().z + 20, 6.0f * 0.99f, 1e-2f);

  // Damping runs along the rig's axes: turned a quarter to the right, the
  // rig's z is world x.
  r.rig->transform()->eulerAngles({0, 90, 0});
  r.vcam->damping({0, 0, 1});
  r.world.Seconds(3);
  // Facing world +x, the camera stands 20 units back along x: 6 - 20 = -14.
  ExpectNear(r.Pose(), {-14, 6, 6}, 1e-3f);
  r.target->transform()->position({6, 6, 16});
  r.world.Frames(1);
  EXPECT_NEAR(r.Pose().z, 16.0f, 1e-4f) << "sideways for this rig: rigid";
  EXPECT_NEAR(r.Pose().x, -14.0f, 1e-4f);
  r.target->transform()->position({16, 6, 16});
  r.world.Frames(1);
  // Rigid framing would be at 16 - 20 = -4 already; one damped frame covers only about 0.74 of the
  // 10 units.
  EXPECT_LT(r.Pose().x, -4.0f + -1e-3f) << "along the view: damped";
}

TEST(VirtualCameraTest, HighestPriorityWinsAndHandsOver) {
  Rig r;
  r.vcam->cameraDistance(10);
  // Same rig and same target, so only the distance differs: z is -10 when r.vcam drives the camera
  // and -50 when this one does.
  auto* far = GameObject::Create("far", r.rig)->AddComponentWith<VirtualCamera>([&](VirtualCamera& v) {
    v.follow(r.target->transform());
    v.cameraDistance(50);
    v.priority(5);
  });
  r.world.Frames(1);
  EXPECT_EQ(r.brain->activeVirtualCamera(), r.vcam);
  EXPECT_NEAR(r.Pose().z, -10, 1e-4f);
  far->priority(20);
  r.world.Frames(1);
  EXPECT_EQ(r.brain->activeVirtualCamera(), far);
  EXPECT_NEAR(r.Pose().z, -50, 1e-4f);
  far->enabled(false);
  r.world.Frames(1);
  EXPECT_EQ(r.brain->activeVirtualCamera(), r.vcam) << "the next one takes over";
  // Equal priority: the one enabled last.
  far->priority(10);
  // Switching on again is what makes this one the latest; it was disabled above while r.vcam
  // stayed on.
  far->enabled(true);
  r.world.Frames(1);
  EXPECT_EQ(r.brain->activeVirtualCamera(), far);
}

TEST(VirtualCameraTest, LookAtTurnsTheCameraToItsTarget) {
  Rig r;
  auto* sign = GameObject::Create("sign");
  sign->transform()->position({10, 5, 40});
  r.vcam->lookAt(sign->transform());
  r.vcam->cameraDistance(25);
  // The position comes from the framing and the rotation from the look-at target, so it is the
  // sign that lands in the centre, not the followed object.
  r.world.Frames(1);
  const Vec3 v = r.cam->WorldToViewportPoint(sign->transform()->position(), kAspect);
  EXPECT_NEAR(v.x, 0.5f, 1e-4f);
  EXPECT_NEAR(v.y, 0.5f, 1e-4f);
  ExpectNear(r.Pose(), {0, 0, -25}, 1e-4f, "the framing still places the camera");
  EXPECT_NEAR(r.cam->transform()->right().y, 0.0f, 1e-5f) << "kept level";
}

TEST(VirtualCameraTest, NoBrainOrNoCameraMovesNothing) {
  Rig r;
  // Switched off before the first frame, so the brain has not yet moved the camera and the
  // position set by hand must survive exactly.
  r.brain->enabled(false);
  r.cam->transform()->position({1, 2, 3});
  r.world.Frames(3);
  ExpectNear(r.Pose(), {1, 2, 3}, 0, "a camera without a working brain stays put");
  r.brain->enabled(true);
  r.world.Frames(1);
  // The virtual camera keeps its defaults here: distance 10, target centred, no damping.
  ExpectNear(r.Pose(), {0, 0, -10}, 1e-4f);
}
