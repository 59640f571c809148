// The animator's state machine on a small controller of constant and moving
// poses: parameters, triggers, Play, cross-fades, enabling, game time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {

// Builds the controller the fixture's tests share. A adds no pose, B holds the arm and root still,
// Wave swings a leg with the cycle and Held turns the head, so the state or fade in effect can be
// read from bone angles. A state cycle lasts 1 s, which makes seconds and cycles the same number
// at normal speed.
std::shared_ptr<const AnimatorController> SmallController() {
  AnimatorControllerDesc d;
  d.name = "Small";
  d.parameters = {{"goA"}, {"goB"}, {"jump", false, true}, {"leave"}};
  d.states = {
      {"A", nullptr, 1.0f},
      {"B",
       [](float, Pose& o) {
         o.Set(Bone::UpperArmL, -90.0f, 0.0f, 0.0f);
         o.rootOffset = {0.0f, 0.2f, 0.0f};
       },
       1.0f},
      {"Wave", [](float p, Pose& o) { o.Set(Bone::UpperLegL, 30.0f * std::sin(2.0f * kPi * p), 0.0f, 0.0f); }, 1.0f},
      {"Held", [](float, Pose& o) { o.Set(Bone::Head, 45.0f, 0.0f, 0.0f); }, 1.0f, 1.0f, true, false},
  };
  // An empty source name means any state may be left. The first number is the fade in seconds; the
  // last one on the Wave row is an exit time in cycles, so `leave` has no effect until Wave has
  // run twice.
  d.transitions = {
      {"", "A", {{"goA", true}}, 0.2f},
      {"", "B", {{"goB", true}}, 0.2f},
      {"", "Wave", {{"jump", true}}, 0.0f},
      {"Wave", "A", {{"leave", true}}, 0.0f, 2.0f},
  };
  d.defaultState = "A";
  return AnimatorController::Create(std::move(d));
}

// Each test gets a fresh world and a model with its own rig and animator. The raw pointers refer
// to objects created in that world, and the fixture does not delete them.
struct AnimatorTest : ::testing::Test {
  TestWorld world;
  GameObject* model = nullptr;
  HumanoidRig* rig = nullptr;
  Animator* anim = nullptr;

  void SetUp() override {
    model = GameObject::Create("Model");
    rig = BuildHumanoidRig(model);
    anim = model->AddComponentWith<Animator>([](Animator& a) { a.controller(SmallController()); });
  }
  // The angle from no rotation has no sign, so B's -90 degree arm reads as 90 and A's rest pose as
  // 0.
  float ArmAngle() const { return AngleBetween(rig->bone(Bone::UpperArmL)->localRotation(), Identity()); }
  // Subtracting the rest height leaves just the root offset the pose added, 0.2 for B.
  float HipsHeightOffset() const { return rig->bone(Bone::Hips)->localPosition().y - InfoOf(Bone::Hips).localOffset.y; }
};

}  // namespace

TEST_F(AnimatorTest, ParametersAreNamedByTextAndUnknownOnesReadFalse) {
  EXPECT_FALSE(anim->GetBool("goB"));
  EXPECT_FALSE(anim->GetBool("neverSet"));
  const std::string built = std::string("go") + "B";  // a different buffer, same text
  // A bool stays set until it is cleared, unlike the `jump` trigger.
  anim->SetBool(built, true);
  EXPECT_TRUE(anim->GetBool("goB"));
  anim->Advance(1.0f);
  EXPECT_EQ(anim->currentStateName(), "B");

  // A name the controller never declared can still be set and read back.
  anim->SetBool("madeUp", true);
  EXPECT_TRUE(anim->GetBool("madeUp"));
  anim->SetBool("madeUp", false);
  EXPECT_FALSE(anim->GetBool("madeUp"));
}

TEST_F(AnimatorTest, CrossFadeShowsTheHalfwayPoseThenTheTarget) {
  anim->Advance(0.0f);
  EXPECT_NEAR(ArmAngle(), 0.0f, 0.01f);
  anim->SetBool("goB", true);
  anim->Advance(0.1f);  // half of the 0.2 s fade
  EXPECT_TRUE(anim->IsInTransition());
  EXPECT_EQ(anim->currentStateName(), "B");
  EXPECT_NEAR(anim->transitionWeight(), 0.5f, 1e-5f);
  EXPECT_NEAR(ArmAngle(), 45.0f, 0.01f);
  EXPECT_NEAR(HipsHeightOffset(), 0.1f, 1e-5f);
  // `goB` is still true here, yet the fade ends: a condition that keeps holding does not restart
  // the transition into the current state.
  anim->Advance(0.1f);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_NEAR(ArmAngle(), 90.0f, 0.01f);
  EXPECT_NEAR(HipsHeightOffset(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, AnInterruptedFadeStartsFromThePoseShown) {
  anim->SetBool("goB", true);
  anim->Advance(0.1f);
  ASSERT_NEAR(ArmAngle(), 45.0f, 0.01f);
  // Cleared first, because a `goB` left true would pull the animator from A back to B.
  anim->SetBool("goB", false);
  anim->SetBool("goA", true);
  anim->Advance(0.1f);  // halfway from the 45 degrees shown back to rest
  EXPECT_EQ(anim->currentStateName(), "A");
  // The new fade blends from the 45 degrees on screen: halfway to 0 is 22.5. Starting from B's
  // full 90 would give 45 instead.
  EXPECT_NEAR(ArmAngle(), 22.5f, 0.01f);
  EXPECT_NEAR(HipsHeightOffset(), 0.05f, 1e-5f);
  anim->Advance(0.2f);
  EXPECT_NEAR(ArmAngle(), 0.0f, 0.01f);
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndAnUnknownStateLogsAndKeepsTheState) {
  EXPECT_EQ(anim->currentStateName(), "A") << "the default state before any update";
  EXPECT_TRUE(anim->Play("B"));
  EXPECT_EQ(anim->currentStateName(), "B");
  EXPECT_FALSE(anim->IsInTransition());
  // A zero step writes the pose without moving the clock; Play alone changes only the state.
  anim->Advance(0.0f);
  EXPECT_NEAR(ArmAngle(), 90.0f, 0.01f);

  LogCapture log;
  EXPECT_FALSE(anim->Play("Dance9"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], (LogLine{LogLevel::Error, "Animator on Model: no state named Dance9"}));
  EXPECT_EQ(anim->currentStateName(), "B");
  anim->Advance(0.5f);
  EXPECT_NEAR(ArmAngle(), 90.0f, 0.01f);

  EXPECT_TRUE(anim->Play("Wave", 0.25f));
  EXPECT_NEAR(anim->normalizedTime(), 0.25f, 1e-6f);
  anim->Advance(0.0f);
  // A quarter cycle is the peak of the swing: 30 * sin(2 * pi * 0.25) = 30.
  EXPECT_NEAR(AngleBetween(rig->bone(Bone::UpperLegL)->localRotation(), Identity()), 30.0f, 0.01f);
}

TEST_F(AnimatorTest, TriggersAreUsedUpAndNamedTransitionsWaitForTheirExitTime) {
  anim->SetTrigger("jump");
  anim->Advance(0.1f);
  EXPECT_EQ(anim->currentStateName(), "Wave");
  EXPECT_FALSE(anim->GetBool("jump"));

  anim->SetBool("leave", true);
  anim->Advance(1.0f);  // Wave has run 1.1 cycles; the way out opens at 2
  EXPECT_EQ(anim->currentStateName(), "Wave");
  // Transitions are tested before the clock moves. This step starts at 1.1 cycles, too early to
  // leave, and ends at 2.1; the zero step after it then finds the exit open.
  anim->Advance(1.0f);
  EXPECT_EQ(anim->currentStateName(), "Wave");
  anim->Advance(0.0f);
  EXPECT_EQ(anim->currentStateName(), "A");
}

TEST_F(AnimatorTest, AStateClosedToAnyStateTransitionsStaysUntilPlayed) {
  anim->Play("Held");
  anim->SetBool("goB", true);
  anim->Advance(1.0f);
  EXPECT_EQ(anim->currentStateName(), "Held");
  // Held ignored `goB` but did not use it up, so from A the next short step takes it. The name
  // reads B as soon as the fade begins.
  anim->Play("A");
  anim->Advance(0.01f);
  EXPECT_EQ(anim->currentStateName(), "B");
}

TEST_F(AnimatorTest, ADisabledAnimatorLeavesTheBonesAloneAndFadesBackWhenEnabled) {
  world.Frames(2);
  // Something else (the ragdoll) moves the bones while the animator is off.
  anim->enabled(false);
  const Quat limp = Euler(0.0f, 0.0f, 70.0f);
  rig->bone(Bone::UpperArmL)->localRotation(limp);
  rig->bone(Bone::Hips)->localPosition({0.3f, 0.2f, -0.1f});
  anim->SetBool("goB", true);
  world.Frames(20);
  EXPECT_LT(AngleBetween(rig->bone(Bone::UpperArmL)->localRotation(), limp), 1e-3f);
  EXPECT_EQ(rig->bone(Bone::Hips)->localPosition(), Vec3(0.3f, 0.2f, -0.1f));
  EXPECT_EQ(anim->currentStateName(), "A") << "no transition while disabled";

  // Cleared before enabling, so the pose to return to is A's rest pose and not B's.
  anim->SetBool("goB", false);

  anim->enabled(true);
  world.Frames(1);
  const Quat shown = rig->bone(Bone::UpperArmL)->localRotation();
  // One frame in, the arm must have left the limp pose but not yet reached rest; the two checks
  // together show a fade under way.
  EXPECT_GT(AngleBetween(shown, limp), 1.0f);
  EXPECT_GT(ArmAngle(), 1.0f) << "the bones fade, not snap, back to the pose";
  world.Seconds(0.5);
  EXPECT_NEAR(ArmAngle(), 0.0f, 0.01f);
  EXPECT_NEAR(glm::length(rig->bone(Bone::Hips)->localPosition() - InfoOf(Bone::Hips).localOffset), 0.0f, 1e-5f);
}

TEST_F(AnimatorTest, PosesRunOnGameTimeAndSpeed) {
  anim->Play("Wave");
  world.Seconds(0.5);
  const float t0 = anim->normalizedTime();
  EXPECT_NEAR(t0, 0.5f, 0.02f);

  Time::timeScale(0.0f);
  const Quat frozen = rig->bone(Bone::UpperLegL)->localRotation();
  world.Seconds(0.25);
  // Exact equality is meant: at time scale 0 the clock must not creep at all.
  EXPECT_EQ(anim->normalizedTime(), t0);
  EXPECT_LT(AngleBetween(rig->bone(Bone::UpperLegL)->localRotation(), frozen), 1e-4f);

  Time::timeScale(1.0f);
  anim->speed(2.0f);
  world.Seconds(0.5);
  // Half a second at double speed is one whole cycle. The normalized time keeps counting past 1
  // instead of wrapping, which exit times above 1 rely on.
  EXPECT_NEAR(anim->normalizedTime() - t0, 1.0f, 0.04f);
  anim->speed(-1.0f);
  // A negative speed is held at 0, so states do not play backwards.
  EXPECT_EQ(anim->speed(), 0.0f);
}

TEST(AnimatorControllerTest, ContentErrorsAreLoggedAndSkipped) {
  TestWorld world;
  LogCapture log;
  AnimatorControllerDesc d;
  d.name = "Bad";
  d.states = {{"A"}, {"A"}, {"B"}};
  d.transitions = {{"", "Nowhere", {{"p", true}}}, {"Ghost", "B", {}}, {"", "B", {{"undeclared", true}}}};
  d.defaultState = "Missing";
  auto c = AnimatorController::Create(std::move(d));
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "AnimatorController Bad: state A is declared twice",
                             "AnimatorController Bad: default state Missing does not exist",
                             "AnimatorController Bad: transition any state -> Nowhere names an unknown state",
                             "AnimatorController Bad: transition Ghost -> B names an unknown state",
                         }));
  // The second A is dropped, leaving A and B, and the missing default falls back to index 0.
  EXPECT_EQ(c->stateCount(), 2);
  EXPECT_EQ(c->defaultState(), 0);
  ASSERT_EQ(c->transitions().size(), 1u);
  EXPECT_EQ(c->FindParameter("undeclared"), 0) << "a condition declares its parameter";
  // The transition that used `p` was rejected, so its condition declared nothing.
  EXPECT_EQ(c->FindParameter("p"), -1);
}
