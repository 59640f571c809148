// The camera presets and the rig's tweens; the fade probe's listing.
#include <gtest/gtest.h>

#include "../racers/CourseFixture.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "game/GameDefine.h"
#include "world/CameraController.h"
#include "world/FadeObstacle.h"

using namespace engine;

namespace {
// Compares each axis within 0.001, enough to absorb rounding from turning angles into rotations
// and back. Angles are not wrapped, so callers must pass both in the same range.
void ExpectVec(Vec3 a, Vec3 b) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-3f) << "axis " << i;
}
}  // namespace

TEST(CameraInfoTest, PresetTable) {
  TestWorld world;
  struct Case {
    StateCamera state;
    // The first is the preset object's own rotation before SetCamera, the second the rotation
    // expected from it. Only the Win row turns its object: its yaw of 90 gives 270, while the rig
    // test below expects 180 from the same state.
    Vec3 own, rotate;
    float distance;
  } cases[] = {
      {StateCamera::normal, Vec3(0), Vec3(23.5f, 0, 0), 33},
      {StateCamera::rightUp, Vec3(0), Vec3(23.5f, 335, 0), 50},
      {StateCamera::rightUpStraight, Vec3(0), Vec3(23.5f, 300, 0), 40},
      {StateCamera::Win, Vec3(0, 90, 0), Vec3(15, 270, 0), 20},
      {StateCamera::right, Vec3(0), Vec3(0, 270, 0), 50},
      {StateCamera::rightUpFar, Vec3(0), Vec3(23.5f, 335, 0), 70},
      {StateCamera::leftUp, Vec3(0), Vec3(30, 33.4f, 0), 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.state));
    auto* info = GameObject::Create("Preset")->AddComponent<CameraInfo>();
    info->transform()->eulerAngles(c.own);
    info->stateCamera = c.state;
    info->SetCamera();
    Vec3 r = info->rotate;
    // Brings the yaw into 0 to 360, so a preset may hold either form of an angle: -25 becomes 335,
    // and 335 becomes 695 and then 335 again.
    r.y = std::fmod(r.y + 360.0f, 360.0f);
    ExpectVec(r, c.rotate);
    EXPECT_EQ(info->distance, c.distance);
    EXPECT_EQ(info->screenX, 0.5f);
    EXPECT_EQ(info->screenY, 0.6f);
  }
  auto* custom = GameObject::Create("Custom")->AddComponent<CameraInfo>();
  custom->stateCamera = StateCamera::customer;
  // Neither 9 nor the 0.3 below occurs in the preset table, so a SetCamera that overwrote the
  // custom state would show at once.
  custom->distance = 9;
  custom->screenY = 0.3f;
  custom->SetCamera();
  EXPECT_EQ(custom->distance, 9);
  EXPECT_EQ(custom->screenY, 0.3f);
}

struct RigTest : CourseFixture {};

TEST_F(RigTest, ChangeTweensOnlyWhatDiffersAndFollowingResumesWithTheNewOffset) {
  MapManger* m = Build(AddLevel(R"({"numCharacter":2,"startRoad":{"position":[0,0,-4]},"target":{"position":[0,0,28]},
                                   "roadFollows":[{"idRoad":0,"position":[0,0,0]}]})"));
  CameraController* rig = m->player->cameraFollow.get();
  ASSERT_TRUE(rig && rig->cam);
  world->Frames(1);
  ExpectVec(rig->offsetRotation, Vec3(23.5f, 0, 0));
  VirtualCamera* cam = rig->cam.get();
  // Copies distance and screen position from the live camera, leaving the rotation as the only
  // difference. That is why no tween may be found on the camera itself.
  CameraInfo* same = GameObject::Create("Same")->AddComponent<CameraInfo>();
  same->rotate = Vec3(30, 20, 0);
  same->distance = cam->cameraDistance();
  same->screenX = cam->screenX();
  same->screenY = cam->screenY();
  rig->FollowPlayer(false);
  EXPECT_FALSE(cam->enabled());
  rig->ChangeCamera(*same, 0.5f);
  EXPECT_TRUE(rig->isChangeCam) << "a trigger still starts a change while following is off";
  EXPECT_FALSE(Tweens::IsTweening(cam)) << "equal framing: the rotation tween only";
  // Slightly longer than the half-second change, so the tween has ended before its results are
  // read.
  world->Seconds(0.6);
  EXPECT_FALSE(rig->isChangeCam);
  ExpectVec(rig->transform()->eulerAngles(), Vec3(30, 20, 0));
  // The offset has to take on the new angles as well as the transform; otherwise resumed following
  // would work from the old ones. The camera stays disabled until FollowPlayer(true).
  ExpectVec(rig->offsetRotation, Vec3(30, 20, 0));
  EXPECT_FALSE(cam->enabled());
  rig->FollowPlayer(true);
  EXPECT_TRUE(cam->enabled());

  rig->ChangeCamera(StateCamera::Win);  // the finish's preset: (15, 180, 0), distance 20
  // No duration is passed, so the default one must finish within the 0.6 seconds that follow.
  world->Seconds(0.6);
  EXPECT_EQ(cam->cameraDistance(), 20.0f);
  ExpectVec(rig->transform()->eulerAngles(), Vec3(15, 180, 0));
}

TEST_F(RigTest, TheLensFollowsTheFramingDistance) {
  MapManger* m = Build(AddLevel(R"({"numCharacter":2,"startRoad":{"position":[0,0,-4]},"target":{"position":[0,0,28]},
                                   "roadFollows":[{"idRoad":0,"position":[0,0,0]}]})"));
  CameraController* rig = m->player->cameraFollow.get();
  ASSERT_TRUE(rig && rig->cam);
  VirtualCamera* cam = rig->cam.get();
  world->Frames(1);
  EXPECT_EQ(cam->fieldOfView(), CameraInfo::kFieldOfView) << "the start framing";
  // The distances go below, above and then back to 33, the reference at which the lens equals
  // kFieldOfView. Ending there shows that the lens depends on the current distance and keeps
  // nothing from earlier ones.
  for (float distance : {20.0f, 70.0f, 33.0f}) {
    SCOPED_TRACE(distance);
    cam->cameraDistance(distance);
    // The lens is read after a frame has run, since the new distance needs one to take effect.
    world->Frames(1);
    const float lens = cam->fieldOfView();
    if (distance < 33.0f) {
      EXPECT_GT(lens, CameraInfo::kFieldOfView);
    }
    if (distance > 33.0f) {
      EXPECT_LT(lens, CameraInfo::kFieldOfView);
    }
    if (distance == 33.0f) {
      EXPECT_EQ(lens, CameraInfo::kFieldOfView);
    }
  }
}

TEST_F(RigTest, AKnockDownShakesTheViewAndPutsItBack) {
  MapManger* m = Build(AddLevel(R"({"numCharacter":2,"startRoad":{"position":[0,0,-4]},"target":{"position":[0,0,28]},
                                   "roadFollows":[{"idRoad":0,"position":[0,0,0]}]})"));
  CameraController* rig = m->player->cameraFollow.get();
  ASSERT_TRUE(rig);
  Camera* view = Camera::main();
  // Without a main camera in the world the test makes its own; the tag is what lets Camera::main
  // find it.
  if (!view) {
    GameObject* g = GameObject::Create("Main Camera");
    g->tag("MainCamera");
    view = g->AddComponent<Camera>();
  }
  ASSERT_EQ(Camera::main(), view);
  world->Frames(2);
  // Following is switched off and a frame passes before the rest position is taken, so any
  // movement measured later comes from the shake.
  rig->FollowPlayer(false);
  world->Frames(1);
  const Vec3 rest = view->transform()->position();
  rig->Shake();
  float moved = 0.0f;
  for (int i = 0; i < 10; ++i) {
    world->Frames(1);
    // Keeps the largest offset over ten frames, because a swinging view can pass close to its rest
    // position in any single one.
    moved = std::max(moved, glm::length(view->transform()->position() - rest));
  }
  EXPECT_GT(moved, 0.05f) << "the view swings";
  EXPECT_LE(moved, CameraController::kShakeMetres * 1.5f);
  // Waits a full shake length on top of the ten frames already run, so the shake is surely over
  // when the view is compared with its rest position.
  world->Seconds(CameraController::kShakeSeconds);
  ExpectVec(view->transform()->position(), rest);
}

struct PropsTest : CourseFixture {
  /// A probe with a rigidbody on `layer` under `parent`, placed at `at`.
  GameObject* Probe(int layer, Vec3 at, GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create("Probe", parent);
    g->layer(layer);
    g->transform()->position(at);
    g->AddComponent<SphereCollider>()->radius(0.25f);
    // A kinematic body ignores gravity and contacts, so the probe stays exactly where the test
    // puts it.
    g->AddComponentWith<Rigidbody>([](Rigidbody& b) { b.isKinematic(true); });
    return g;
  }
  GameObject* Box(const char* name, Vec3 at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->position(at);
    auto* b = g->AddComponent<BoxCollider>();
    // As a trigger the box reports the probe without blocking it. It reaches 1 unit from its
    // centre and the probe's radius is 0.25, so they touch up to 1.25 apart along an axis.
    b->isTrigger(true);
    b->size(Vec3(2.0f));
    return g;
  }
};

TEST_F(PropsTest, AnObstacleTouchedTwiceIsListedTwice) {
  Build(AddLevel(R"({"numCharacter":2,"startRoad":{"position":[0,0,-4]},"target":{"position":[0,0,28]},
                     "roadFollows":[{"idRoad":0,"position":[0,0,0]}]})"));
  auto* fade = Box("Obstacle", Vec3(50, 0, 0))->AddComponent<FadeObstacle>();
  // Starts 10 units above the obstacle, well out of reach, so the first touch happens inside the
  // loop. Both stand at x = 50, away from the course.
  GameObject* probe = Probe(int(LayerInGame::PlayerCheckFade), Vec3(50, 10, 0));
  for (int i = 0; i < 2; ++i) {
    probe->transform()->position(Vec3(50, 0, 0));
    world->Frames(2);
    // The probe has to leave before it can enter again; without this move the second pass would be
    // one long touch and no second entry would be listed.
    probe->transform()->position(Vec3(50, 10, 0));
    world->Frames(2);
  }
  // Entries are not merged: two touches of one obstacle give two entries, and code that works
  // through the list must expect repeats.
  EXPECT_EQ(MapManger::Instance->fadeObstacles.size(), 2u);
  EXPECT_EQ(MapManger::Instance->fadeObstacles[0].get(), fade);
}
