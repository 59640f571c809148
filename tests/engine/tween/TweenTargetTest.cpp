// Tweens and their targets: killing by target or id, and targets that die first.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// Checks what ends a tween from outside: a kill by target or by id, the death of the object it is
// tied to, and a null target at creation. Tests build objects in a TestWorld, start tweens, step
// the world by frames or seconds, and then read transforms, handles and counters. The counters are
// locals captured by reference, so they have to outlive the stepping that calls back.
struct Owner : Component {};

struct TweenTargets : ::testing::Test {
  TestWorld world;
  GameObject* Make(const char* name) { return GameObject::Create(name); }
};

}  // namespace

TEST_F(TweenTargets, KillTweensOfStopsOnlyThatTargetsTweens) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  float aValue = 0.0f;
  // Linear ease makes the halfway values easy to state: at 0.5 s the move is at x = 5 of 10, and
  // the scale, going from 1 to 3, is at 2.
  Tweens::Move(a->transform(), Vec3(10, 0, 0), 1.0f).SetEase(Ease::Linear);
  Tweens::Scale(a->transform(), 3.0f, 1.0f).SetEase(Ease::Linear);
  // Tied to the GameObject, not its Transform: a different target.
  Tween onObject = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { aValue = v; }).SetTarget(a);
  Tween onB = Tweens::Move(b->transform(), Vec3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
  world.Seconds(0.5);
  EXPECT_TRUE(Tweens::IsTweening(a->transform()));
  // The count covers the move and the scale. The value tween is tied to the GameObject and b has
  // its own Transform, so both run on to their ends.
  EXPECT_EQ(Tweens::KillTweensOf(a->transform()), 2);
  EXPECT_FALSE(Tweens::IsTweening(a->transform()));
  world.Seconds(1.0);
  EXPECT_NEAR(a->transform()->position().x, 5.0f, 1e-3f) << "stopped halfway";
  EXPECT_NEAR(a->transform()->localScale().x, 2.0f, 1e-3f);
  EXPECT_EQ(aValue, 1.0f);
  EXPECT_FALSE(onObject.IsActive()) << "completed normally";
  EXPECT_EQ(b->transform()->position(), Vec3(0, 10, 0));
  EXPECT_FALSE(onB.IsActive());
}

TEST_F(TweenTargets, KillTweensOfWithCompleteJumpsToTheEnd) {
  GameObject* a = Make("a");
  int completes = 0;
  Tweens::Move(a->transform(), Vec3(4, 0, 0), 1.0f).OnComplete([&] { ++completes; });
  // Two frames are far short of the second the move takes, so reaching x = 4 has to come from the
  // kill's complete flag.
  world.Frames(2);
  EXPECT_EQ(Tweens::KillTweensOf(a->transform(), true), 1);
  EXPECT_EQ(a->transform()->position(), Vec3(4, 0, 0));
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTargets, KillByIdFindsTweensWithThatId) {
  int x = 0, y = 0, z = 0;
  Tweens::DelayedCall(1.0f, [&] { ++x; }).SetId(7);
  Tweens::DelayedCall(1.0f, [&] { ++y; }).SetId(7);
  Tweens::DelayedCall(1.0f, [&] { ++z; }).SetId(8);
  EXPECT_EQ(Tweens::Kill(7), 2);
  EXPECT_EQ(Tweens::Kill(0), 0) << "0 means no id";
  // Runs past the 1 s delay, when the two killed calls would have fired.
  world.Seconds(1.5);
  EXPECT_EQ(x + y, 0);
  EXPECT_EQ(z, 1);
}

TEST_F(TweenTargets, DestroyedTargetStopsItsTweenWithoutTouchingIt) {
  struct Row {
    const char* why;
    bool immediate;
  };
  for (const Row row : {Row{"destroyed at the end of a frame", false}, Row{"destroyed at once", true}}) {
    SCOPED_TRACE(row.why);
    TestWorld w;
    GameObject* go = GameObject::Create("victim");
    Transform* tr = go->transform();
    int updates = 0, completes = 0, kills = 0;
    Tween move =
        Tweens::Move(tr, Vec3(5, 0, 0), 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completes; }).OnKill([&] {
          ++kills;
        });
    // Both tweens feed the one update counter, so a late update from either shows against the
    // value kept in before.
    Tween shake = Tweens::ShakeRotation(tr, 2.0f, Vec3(0, 30, 0)).OnUpdate([&] { ++updates; });
    w.Seconds(0.25);
    ASSERT_GT(updates, 0);
    if (row.immediate) {
      DestroyImmediate(go);
    } else {
      Destroy(go);
      w.Frames(1);  // still alive during this frame's tween update
    }
    // Read after the object is gone, because the deferred case may still count updates in the
    // object's last frame.
    const int before = updates;
    // Frames after the memory went back; a touch would show under the sanitizers.
    w.Seconds(3.0);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(completes, 0);
    // Losing the target is not a kill: the tween ends with neither OnComplete nor OnKill.
    EXPECT_EQ(kills, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(shake.IsActive());
    EXPECT_EQ(Runtime::GetSystem<TweenSystem>().activeCount(), 0);
  }
}

TEST_F(TweenTargets, TargetDestroyedByItsOwnCallbackGetsNoFurtherCalls) {
  GameObject* go = Make("self-destroying");
  int updates = 0, completes = 0;
  Tweens::Move(go->transform(), Vec3(1, 0, 0), 0.5f)
      .OnUpdate([&] {
        // Destroys the target while the tween is still inside its own update, so the system must
        // look at the target again before it goes on.
        if (++updates == 3) DestroyImmediate(go);
      })
      .OnComplete([&] { ++completes; });
  world.Seconds(1.0);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTargets, DelayedCallBoundToAComponentDiesWithIt) {
  GameObject* go = Make("owner");
  auto* owner = go->AddComponent<Owner>();
  int bound = 0, unbound = 0;
  Tweens::DelayedCall(0.5f, [&] { ++bound; }).SetTarget(owner);
  Tweens::DelayedCall(0.5f, [&] { ++unbound; });
  world.Seconds(0.25);
  EXPECT_TRUE(Tweens::IsTweening(owner));
  // Destroyed halfway through the 0.5 s delay; the next half second carries both calls past their
  // time.
  Destroy(go);
  world.Seconds(0.5);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(unbound, 1) << "a delayed call without target runs regardless";
}

TEST_F(TweenTargets, NullTargetsAreRefusedWithAnError) {
  LogCapture log;
  // A refused tween comes back as a handle that tests false.
  EXPECT_FALSE(Tweens::Move(nullptr, Vec3(1), 1.0f));
  EXPECT_FALSE(Tweens::Fade(
      nullptr, [] { return Vec4(1); }, [](const Vec4&) {}, 0.0f, 1.0f));
  EXPECT_EQ(log.Count("Tweens::Move: no transform"), 1);
  EXPECT_EQ(log.CountContaining("Tweens::Fade"), 1);
  EXPECT_EQ(Tweens::KillTweensOf(nullptr), 0);
}
