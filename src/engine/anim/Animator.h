// Animator: runs an AnimatorController on one model and writes the pose to
// its humanoid rig.
//
// Timing: the pose is computed and written in the animator's Update, on game
// time (Time::deltaTime() times speed()), so parameters set during the fixed
// steps of a frame show in that same frame, and a time scale of 0 freezes
// every pose. Cameras (LateUpdate) see the pose of the current frame.
//
// While the component is disabled (or its object inactive) it writes nothing,
// so the ragdoll's bodies can move the bones; its state and parameters are
// kept. When it is enabled again after having posed the rig, it fades from
// wherever the bones are to its state's pose over reenableFadeSeconds().
//
// The rig is the HumanoidRig on the animator's object or below it, else above
// it; it is looked up at the first update unless set with rig().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/GameObject.h"

namespace engine {

class Animator final : public Component {
 public:
  Animator() = default;
  Animator(const Animator&) = default;

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  /// Starts the controller afresh in its default state with its default
  /// parameters; values already set under names it does not declare are kept.
  void controller(std::shared_ptr<const AnimatorController> c);

  HumanoidRig* rig() const { return rig_.get(); }
  void rig(HumanoidRig* r) { rig_ = r; }

  // Parameters, by name (compared as text). Setting an unknown name creates
  // it; reading one gives false.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  /// Sets a trigger: on until a transition that tests it fires.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  /// Jumps to a state at once, at `normalizedTime` of its cycle. An unknown
  /// name logs one error naming it and keeps the current state; returns
  /// whether the state exists.
  bool Play(std::string_view stateName, float normalizedTime = 0.0f);
  /// As Play, but fades from the current pose over `fadeSeconds`.
  bool CrossFade(std::string_view stateName, float fadeSeconds, float normalizedTime = 0.0f);
  bool HasState(std::string_view stateName) const;

  /// Multiplies the passing of animation time; negative values count as 0.
  float speed() const { return speed_; }
  void speed(float s) { speed_ = s > 0.0f ? s : 0.0f; }

  float reenableFadeSeconds() const { return reenableFade_; }
  void reenableFadeSeconds(float s) { reenableFade_ = s > 0.0f ? s : 0.0f; }

  /// The state playing, or the one being faded into; empty without a controller.
  const std::string& currentStateName() const;
  /// Cycles completed in the current state (fractional; loops count on).
  float normalizedTime() const;
  bool IsInTransition() const { return fading_; }
  /// Weight of the current state in the shown pose: 1 unless fading.
  float transitionWeight() const;
  /// The pose computed at the last update (relative to the rig's rest).
  const Pose& pose() const { return pose_; }

  /// One step of the state machine: transitions, clocks, pose, and the write
  /// to the rig. `seconds` is game time before speed(). Update calls it.
  void Advance(float seconds);

  void Update() override;
  void OnEnable() override;
  void VisitRefs(RefVisitor& v) override;

 private:
  struct Param {
    std::string name;
    bool value = false;
    bool trigger = false;
  };

  bool EnsureStarted();
  int FindParam(std::string_view name) const;
  Param& ParamFor(std::string_view name, bool trigger);
  void EvaluateTransitions();
  void Enter(int state, float fadeSeconds, float normalizedTime);
  HumanoidRig* FindRig();

  std::shared_ptr<const AnimatorController> controller_;
  Ref<HumanoidRig> rig_;
  std::vector<Param> params_;
  float speed_ = 1.0f;
  float reenableFade_ = 0.15f;

  bool started_ = false;
  int state_ = -1;
  double stateSeconds_ = 0.0;  // seconds into the state, speeds applied

  // Cross-fade: from a state that keeps playing, or from a frozen pose when a
  // fade is interrupted or the animator takes the bones back.
  bool fading_ = false;
  int fromState_ = -1;
  double fromSeconds_ = 0.0;
  Pose fromPose_;
  float fadeElapsed_ = 0.0f;
  float fadeSeconds_ = 0.0f;

  Pose pose_;
  bool posed_ = false;
  bool missingRigLogged_ = false;
};

}  // namespace engine
