// The racer's controller: which parameters select which pose, the dances,
// what the poses look like, and racer models copied from a template.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "content/RacerAnimations.h"
#include "engine/anim/Animator.h"
#include "engine/core/TestWorld.h"

using namespace engine;
using namespace content;

namespace {

// Plain pointers into one racer: rig and anim are both components on root, and the struct frees
// nothing.
struct RacerModel {
  GameObject* root;
  HumanoidRig* rig;
  Animator* anim;
};

// Builds the rig on the root first, then adds an animator running the racer controller. Callers
// have a TestWorld alive beforehand, because its frames are what step the animator afterwards.
RacerModel MakeModel(GameObject* parent = nullptr) {
  GameObject* root = GameObject::Create("Racer", parent);
  HumanoidRig* rig = BuildHumanoidRig(root);
  auto* anim = root->AddComponentWith<Animator>([](Animator& a) { a.controller(MakeRacerAnimatorController()); });
  return {root, rig, anim};
}

using Sets = std::vector<std::pair<std::string, bool>>;

struct SelectCase {
  const char* reason;
  Sets sets;  // applied in order, as the game switches parameters
  const char* state;
};

// Offers two ways to look at the controller: Sample reads a pose at a given time with no scene
// objects, while tests of switching put a model in a world and run frames.
struct RacerAnimationsTest : ::testing::Test {
  TestWorld world;
  std::shared_ptr<const AnimatorController> controller = MakeRacerAnimatorController();

  // A state that can't be sampled fails the test but does not stop it, so the caller still gets a
  // Pose back. The state's name goes into the failure message, since most callers loop over many
  // states.
  Pose Sample(std::string_view state, double seconds) const {
    Pose p;
    EXPECT_TRUE(controller->Sample(state, seconds, p)) << state;
    return p;
  }
};

}  // namespace

TEST_F(RacerAnimationsTest, ControllerHasEveryStateAndParameter) {
  // Equal counts here, together with the lookup of each listed name below, mean the controller has
  // no states beyond the list. A negative index from FindState or FindParameter means the name is
  // missing.
  ASSERT_EQ(controller->stateCount(), int(kRacerStates.size()));
  for (std::string_view s : kRacerStates) EXPECT_GE(controller->FindState(s), 0) << s;
  for (std::string_view p : kRacerParameters) EXPECT_GE(controller->FindParameter(p), 0) << p;
  EXPECT_EQ(controller->parameters().size(), kRacerParameters.size());
  EXPECT_EQ(controller->state(controller->defaultState()).name, "Idle");
}

TEST_F(RacerAnimationsTest, ParametersSelectTheirPose) {
  std::vector<SelectCase> cases = {
      {"nothing on: the default pose", {}, "Idle"},
      {"SwingEnd has no pose of its own", {{"SwingEnd", true}}, "Idle"},
      {"running, normal", {{"Run", true}}, "Run"},
      {"standing again in normal", {{"Run", true}, {"Run", false}, {"Idle", true}}, "Idle"},
      {"running after standing", {{"Idle", true}, {"Idle", false}, {"Run", true}}, "Run"},
      {"switching to the parameter already on keeps it", {{"Run", true}, {"Run", false}, {"Run", true}}, "Run"},
      {"a slide trigger while running", {{"Run", true}, {"Run", false}, {"Slide", true}}, "Slide"},
      {"standing inside a slide keeps the slide", {{"Slide", true}, {"Slide", false}, {"Slide", true}}, "Slide"},
      {"the last pose stays when every parameter is off", {{"Climb", true}, {"Climb", false}}, "Climb"},
  };
  // One pose per parameter, the way the game turns exactly one on.
  for (std::string_view p : kRacerParameters) {
    // Left out because it selects no state of its own name; the table above covers it with Idle as
    // the expected result.
    if (p == "SwingEnd") continue;
    // Run goes on and off first, so each pose is reached from a running racer and not only from
    // the default one. The expected state has the parameter's own name, and p.data() is read as a
    // C string, so the entries of kRacerParameters must be null-terminated.
    cases.push_back({"single parameter", {{"Run", true}, {"Run", false}, {std::string(p), true}}, p.data()});
  }

  for (const SelectCase& c : cases) {
    // A new world and model for each case, so no parameter or pose carries over from the case
    // before.
    TestWorld fresh;
    RacerModel m = MakeModel();
    fresh.Frames(1);
    for (const auto& [name, on] : c.sets) {
      m.anim->SetBool(name, on);
      // The frames between switches let the animator act on each one in turn. Without them an off
      // and on pair would collapse into its final value before being evaluated.
      fresh.Frames(3);
    }
    // Time for the last blend to finish, since the checks below want a settled state and no
    // transition.
    fresh.Seconds(0.5);
    EXPECT_EQ(m.anim->currentStateName(), c.state) << c.reason;
    EXPECT_FALSE(m.anim->IsInTransition()) << c.reason;
  }
}

TEST_F(RacerAnimationsTest, ADanceKeepsPlayingWhateverTheParametersSay) {
  RacerModel m = MakeModel();
  m.anim->SetBool("Run", true);
  world.Seconds(0.5);
  ASSERT_EQ(m.anim->currentStateName(), "Run");
  // The win: the racer stops, the dance plays and the parameters stay as they were.
  EXPECT_TRUE(m.anim->Play("Dance0"));
  // Run is still on during these two seconds, so a transition driven by that parameter would pull
  // the racer out of the dance here.
  world.Seconds(2.0);
  EXPECT_EQ(m.anim->currentStateName(), "Dance0");
  m.anim->SetBool("Run", false);
  m.anim->SetBool("Idle", true);
  world.Seconds(0.5);
  EXPECT_EQ(m.anim->currentStateName(), "Dance0");

  // Dance0 was covered above; each of the others is started straight from the dance before it.
  for (int i = 1; i < 6; ++i) {
    const std::string dance = "Dance" + std::to_string(i);
    EXPECT_TRUE(m.anim->Play(dance));
    world.Seconds(0.3);
    EXPECT_EQ(m.anim->currentStateName(), dance);
  }
  // The shop's preview goes back to standing by name.
  EXPECT_TRUE(m.anim->Play("Idle"));
  world.Seconds(0.3);
  EXPECT_EQ(m.anim->currentStateName(), "Idle");
}

TEST_F(RacerAnimationsTest, EveryStateHasItsOwnPose) {
  // Sampled over two seconds so that a still state and its moving twin differ
  // somewhere even where their cycles cross.
  auto differ = [&](std::string_view a, std::string_view b) {
    float most = 0.0f, root = 0.0f;
    for (int i = 0; i < 40; ++i) {
      const Pose pa = Sample(a, i * 0.05), pb = Sample(b, i * 0.05);
      most = std::max(most, MaxBoneAngle(pa, pb));
      root = std::max(root, glm::length(pa.rootOffset - pb.rootOffset));
    }
    return most > 5.0f || root > 0.05f;
  };
  // Starting j after i compares each pair once and never a state with itself.
  for (size_t i = 0; i < kRacerStates.size(); ++i)
    for (size_t j = i + 1; j < kRacerStates.size(); ++j)
      EXPECT_TRUE(differ(kRacerStates[i], kRacerStates[j])) << kRacerStates[i] << " vs " << kRacerStates[j];
}

TEST_F(RacerAnimationsTest, LoopsJoinUpAtTheEndOfTheirCycle) {
  for (std::string_view s : kRacerStates) {
    if (s == "Dance4") continue;  // snaps between held angles by design, at the seam too
    const float cycle = controller->state(controller->FindState(s)).cycleSeconds;
    // Stops just short of the full cycle, so the sample is the end of this loop and not the start
    // of the next. The small limits below allow for the motion left in that last thousandth.
    const Pose start = Sample(s, 0.0), end = Sample(s, cycle * 0.999);
    EXPECT_LT(MaxBoneAngle(start, end), 2.0f) << s;
    EXPECT_LT(glm::length(start.rootOffset - end.rootOffset), 0.005f) << s;
  }
}

TEST_F(RacerAnimationsTest, TheRunSwingsTheLegsInTurnAndIdleBarelyMovesThem) {
  const Bone legs[] = {Bone::UpperLegL, Bone::UpperLegR};
  // Width of the leg's swing over one cycle, from 32 evenly spaced samples. The rotated vector has
  // unit length, so z stays within -1 to 1 and the width within 2: a leg swinging 30 degrees each
  // way goes from -0.5 to 0.5, a width of 1.0.
  auto range = [&](std::string_view state, Bone b) {
    const float cycle = controller->state(controller->FindState(state)).cycleSeconds;
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 32; ++i) {
      const Pose p = Sample(state, cycle * i / 32.0);
      // Signed forward/back swing: where the knee end points along z.
      const float z = (p[b] * Vec3(0.0f, -1.0f, 0.0f)).z;
      lo = std::min(lo, z);
      hi = std::max(hi, z);
    }
    return hi - lo;
  };
  for (Bone b : legs) {
    EXPECT_GT(range("Run", b), 1.0f) << "the run swings each leg well forward and back";
    EXPECT_LT(range("Idle", b), 0.05f) << "idle stands";
  }
  // The width alone would also pass if both legs swung together, so a quarter of the way through
  // the cycle the legs must point opposite ways. A z of 0.4 is a lean of about 24 degrees.
  const float cycle = controller->state(controller->FindState("Run")).cycleSeconds;
  const Pose quarter = Sample("Run", cycle * 0.25);
  const float left = (quarter[Bone::UpperLegL] * Vec3(0, -1, 0)).z;
  const float right = (quarter[Bone::UpperLegR] * Vec3(0, -1, 0)).z;
  EXPECT_GT(left, 0.4f) << "left leg forward";
  EXPECT_LT(right, -0.4f) << "while the right is back";
  EXPECT_NE(Sample("Run", 0.0).rootOffset.y, Sample("Run", cycle * 0.25).rootOffset.y) << "the run bounces";
}

TEST_F(RacerAnimationsTest, ACopiedModelAnimatesItsOwnBones) {
  auto templ = GameObject::CreateDetached("RacerTemplate");
  BuildHumanoidRig(templ.get());
  templ->AddComponentWith<Animator>([](Animator& a) { a.controller(MakeRacerAnimatorController()); });

  // A live model whose animator already holds its rig, copied as it runs.
  GameObject* first = Instantiate(templ.get());
  auto* firstAnim = first->GetComponent<Animator>();
  // The animator must hold its rig before the copy is made; otherwise there would be no reference
  // for the copy to redirect, and the check below would prove little.
  world.Frames(2);
  ASSERT_EQ(firstAnim->rig(), first->GetComponent<HumanoidRig>());
  GameObject* second = Instantiate(first);
  auto* secondAnim = second->GetComponent<Animator>();
  auto* secondRig = second->GetComponent<HumanoidRig>();
  EXPECT_EQ(secondAnim->rig(), secondRig) << "the copy's rig reference points at the copy";

  // With its own animator off, nothing should move the original's leg, so any change to it would
  // come from the copy driving the wrong bones.
  firstAnim->enabled(false);
  Transform* firstLeg = first->GetComponent<HumanoidRig>()->bone(Bone::UpperLegL);
  const Quat firstLegBefore = firstLeg->localRotation();
  secondAnim->SetBool("Run", true);

  // Adds up the turn from frame to frame. Comparing only the first and last rotation could miss
  // the motion, as a looping run brings the leg back to where it began.
  float swing = 0.0f;
  Quat prev = secondRig->bone(Bone::UpperLegL)->localRotation();
  for (int i = 0; i < 40; ++i) {
    world.Frames(1);
    const Quat now = secondRig->bone(Bone::UpperLegL)->localRotation();
    swing += AngleBetween(prev, now);
    prev = now;
  }
  EXPECT_EQ(secondAnim->currentStateName(), "Run");
  EXPECT_GT(swing, 60.0f) << "the copy's legs run";
  EXPECT_LT(AngleBetween(firstLeg->localRotation(), firstLegBefore), 1e-4f) << "the original's are left alone";
  EXPECT_EQ(firstAnim->currentStateName(), "Idle");
}
