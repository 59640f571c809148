// AnimatorController: the shared, read-only description of an animation
// state machine: parameters, states with procedural poses, and transitions
// chosen by conditions on the parameters.
//
// A controller is written as one description struct and compiled once by
// AnimatorController::Create; animators share it (copies of a model share
// their template's controller) and keep their own parameters and clocks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Pose.h"

namespace engine {

/// Fills `out` (which arrives at rest) for `phase`, the fraction of the
/// state's cycle: [0, 1) for looping states, [0, 1] for one-shot states.
using PoseFunction = std::function<void(float phase, Pose& out)>;

struct AnimatorParameterDesc {
  std::string name;
  bool defaultValue = false;
  /// A trigger is a yes/no parameter that the transition using it turns off.
  bool trigger = false;
};

struct AnimatorStateDesc {
  std::string name;
  PoseFunction pose{};        // none: the rest pose
  float cycleSeconds = 1.0f;  // length of one cycle at speed 1
  float speed = 1.0f;         // multiplies the animator's speed
  bool loop = true;           // one-shot states hold their last pose
  /// False: transitions from "any state" never leave this state; only Play,
  /// CrossFade or a transition naming it in `from` does (dances use this, so
  /// a dance keeps playing whatever the locomotion parameters say).
  bool exitsOnAnyState = true;
};

struct AnimatorCondition {
  std::string parameter;
  bool value = true;
};

struct AnimatorTransitionDesc {
  std::string from{};  // empty: any state
  std::string to{};
  std::vector<AnimatorCondition> conditions{};  // all must hold; none: always
  float fadeSeconds = 0.15f;
  /// Normalized time of `from` after which the transition may fire; < 0: any time.
  float exitTime = -1.0f;
  bool canTransitionToSelf = false;
};

struct AnimatorControllerDesc {
  std::string name;
  std::vector<AnimatorParameterDesc> parameters;
  std::vector<AnimatorStateDesc> states;
  /// Checked in list order; the first that holds is taken.
  std::vector<AnimatorTransitionDesc> transitions;
  std::string defaultState;  // empty: the first state
};

class AnimatorController {
 public:
  struct Condition {
    int parameter;
    bool value;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    std::vector<Condition> conditions;
    float fadeSeconds;
    float exitTime;
    bool canTransitionToSelf;
  };

  /// Compiles a description. Content errors (a duplicate state, a transition
  /// naming an unknown state) are logged and the offending entry skipped;
  /// a parameter used by a condition but not declared is declared as a yes/no
  /// parameter defaulting to false.
  static std::shared_ptr<const AnimatorController> Create(AnimatorControllerDesc desc);

  const std::string& name() const { return name_; }
  int stateCount() const { return int(states_.size()); }
  const AnimatorStateDesc& state(int i) const { return states_[size_t(i)]; }
  /// Index of the state with this name, or -1.
  int FindState(std::string_view name) const;
  int defaultState() const { return defaultState_; }

  const std::vector<AnimatorParameterDesc>& parameters() const { return parameters_; }
  int FindParameter(std::string_view name) const;
  const std::vector<Transition>& transitions() const { return transitions_; }

  /// The pose of state `i` at `seconds` into it (speed 1).
  void Sample(int i, double seconds, Pose& out) const;
  /// As above by name; false (and `out` at rest) if there is no such state.
  bool Sample(std::string_view stateName, double seconds, Pose& out) const;
  /// Phase of a state `seconds` into it, as the pose function receives it.
  float PhaseAt(int i, double seconds) const;

 private:
  std::string name_;
  std::vector<AnimatorParameterDesc> parameters_;
  std::vector<AnimatorStateDesc> states_;
  std::vector<Transition> transitions_;
  int defaultState_ = 0;
};

}  // namespace engine
