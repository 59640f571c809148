// The animator's state machine and cross-fades.
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// currentStateName returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoState;
}

void Animator::controller(std::shared_ptr<const AnimatorController> c) {
  std::vector<Param> old = std::move(params_);
  controller_ = std::move(c);
  params_.clear();
  // The controller's parameters go first and in its own order, because transition conditions index
  // params_ directly with the controller's indices. Names kept from before are appended after
  // them, and ParamFor also appends, so those indices stay valid.
  if (controller_)
    for (const auto& p : controller_->parameters()) params_.push_back({p.name, p.defaultValue, p.trigger});
  for (auto& p : old)
    if (FindParam(p.name) < 0) params_.push_back(std::move(p));
  // The new default state is entered later, by EnsureStarted, on the first Advance or successful
  // CrossFade.
  started_ = false;
  state_ = -1;
  stateSeconds_ = 0.0;
  fading_ = false;
}

int Animator::FindParam(std::string_view name) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return int(i);
  return -1;
}

// The trigger flag counts just when the parameter is created; an existing one keeps its kind.
// SetTrigger on a declared yes/no parameter therefore stays on after a transition uses it. The
// returned reference holds until params_ next grows.
Animator::Param& Animator::ParamFor(std::string_view name, bool trigger) {
  const int i = FindParam(name);
  if (i >= 0) return params_[size_t(i)];
  params_.push_back({std::string(name), false, trigger});
  return params_.back();
}

void Animator::SetBool(std::string_view name, bool value) { ParamFor(name, false).value = value; }

bool Animator::GetBool(std::string_view name) const {
  const int i = FindParam(name);
  return i >= 0 && params_[size_t(i)].value;
}

void Animator::SetTrigger(std::string_view name) { ParamFor(name, true).value = true; }

void Animator::ResetTrigger(std::string_view name) {
  const int i = FindParam(name);
  if (i >= 0) params_[size_t(i)].value = false;
}

// Makes state_ a valid index, which the code that reads the current state relies on. Returns false
// while there is no controller or it has no states.
bool Animator::EnsureStarted() {
  if (started_) return true;
  if (!controller_ || controller_->stateCount() == 0) return false;
  started_ = true;
  state_ = controller_->defaultState();
  stateSeconds_ = 0.0;
  fading_ = false;
  return true;
}

bool Animator::HasState(std::string_view stateName) const {
  return controller_ && controller_->FindState(stateName) >= 0;
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
  return CrossFade(stateName, 0.0f, normalizedTime);
}

bool Animator::CrossFade(std::string_view stateName, float fadeSeconds, float normalizedTime) {
  const int i = controller_ ? controller_->FindState(stateName) : -1;
  if (i < 0) {
    Log::Error("Animator on {}: no state named {}", gameObject()->name(), stateName);
    return false;
  }
  // Must come before Enter, which saves state_ as the source of the fade. A cross-fade on a fresh
  // animator thus starts from the default state.
  EnsureStarted();
  Enter(i, fadeSeconds, normalizedTime);
  return true;
}

void Animator::Enter(int state, float fadeSeconds, float normalizedTime) {
  if (fadeSeconds > 0.0f) {
    if (fading_) {
      // A half-finished blend belongs to no single state, so the last computed pose is frozen as
      // the source. With no fade running, the old state keeps playing on its own clock instead.
      fromState_ = -1;
      fromPose_ = pose_;
    } else {
      fromState_ = state_;
      fromSeconds_ = stateSeconds_;
    }
    fading_ = true;
    fadeElapsed_ = 0.0f;
    fadeSeconds_ = fadeSeconds;
  } else {
    fading_ = false;
  }
  state_ = state;
  // Normalized time becomes seconds: 0.5 of a 2 s cycle starts at 1 s.
  stateSeconds_ = double(normalizedTime) * double(controller_->state(state).cycleSeconds);
}

const std::string& Animator::currentStateName() const {
  if (!controller_ || controller_->stateCount() == 0) return kNoState;
  const int s = started_ ? state_ : controller_->defaultState();
  return controller_->state(s).name;
}

float Animator::normalizedTime() const {
  if (!started_) return 0.0f;
  return float(stateSeconds_ / double(controller_->state(state_).cycleSeconds));
}

// The division is sound because fading_ is set only together with a positive fadeSeconds_, both in
// Enter and in OnEnable.
float Animator::transitionWeight() const { return fading_ ? Clamp01(fadeElapsed_ / fadeSeconds_) : 1.0f; }

// Takes at most one transition per step, the first in list order that passes. An exit time is
// measured on the current state, even for an any-state transition.
void Animator::EvaluateTransitions() {
  const bool anyStateMayLeave = controller_->state(state_).exitsOnAnyState;
  for (const auto& t : controller_->transitions()) {
    if (t.from >= 0 ? t.from != state_ : !anyStateMayLeave) continue;
    if (t.to == state_ && !t.canTransitionToSelf) continue;
    if (t.exitTime >= 0.0f && normalizedTime() < t.exitTime) continue;
    bool hold = true;
    for (const auto& c : t.conditions)
      if (params_[size_t(c.parameter)].value != c.value) {
        hold = false;
        break;
      }
    if (!hold) continue;
    // Triggers are used up only by the transition that fires; a trigger whose other conditions
    // fail stays set for later steps.
    for (const auto& c : t.conditions)
      if (params_[size_t(c.parameter)].trigger) params_[size_t(c.parameter)].value = false;
    Enter(t.to, t.fadeSeconds, 0.0f);
    return;
  }
}

HumanoidRig* Animator::FindRig() {
  if (rig_) return rig_.get();
  HumanoidRig* r = gameObject()->GetComponentInChildren<HumanoidRig>(true);
  if (!r) r = gameObject()->GetComponentInParent<HumanoidRig>();
  if (r) {
    rig_ = r;
  } else if (!missingRigLogged_) {
    // The search is repeated on each call until a rig turns up, but the warning is logged once.
    missingRigLogged_ = true;
    Log::Warning("Animator on {}: no humanoid rig found", gameObject()->name());
  }
  return r;
}

void Animator::Advance(float seconds) {
  if (!EnsureStarted()) return;
  EvaluateTransitions();

  // The animator's speed scales both clocks, while a state's speed scales its own clock alone.
  // With 0.1 s, animator speed 2 and state speed 0.5, the fade moves 0.2 s and the state 0.1 s.
  const double step = double(seconds) * double(speed_);
  stateSeconds_ += step * double(controller_->state(state_).speed);
  Pose target;
  controller_->Sample(state_, stateSeconds_, target);

  if (fading_) {
    fadeElapsed_ += float(step);
    if (fadeElapsed_ >= fadeSeconds_) {
      fading_ = false;
    } else {
      // A source of -1 means fromPose_ is frozen and is blended as it stands.
      if (fromState_ >= 0) {
        fromSeconds_ += step * double(controller_->state(fromState_).speed);
        controller_->Sample(fromState_, fromSeconds_, fromPose_);
      }
      target = Blend(fromPose_, target, fadeElapsed_ / fadeSeconds_);
    }
  }
  pose_ = target;

  if (HumanoidRig* r = FindRig()) {
    r->Apply(pose_);
    posed_ = true;
  }
}

void Animator::Update() { Advance(Time::deltaTime()); }

// Fades from the bones as they are now, replacing any fade that was under way. The state's clock
// is left alone, so it resumes where it stopped. An animator that has not yet written to a rig
// skips this.
void Animator::OnEnable() {
  // The bones may have been moved by someone else (the ragdoll) meanwhile.
  if (!posed_ || !started_ || reenableFade_ <= 0.0f) return;
  HumanoidRig* r = FindRig();
  if (!r) return;
  fromPose_ = r->Capture();
  pose_ = fromPose_;  // what is shown now, should a transition interrupt this fade
  fromState_ = -1;
  fading_ = true;
  fadeElapsed_ = 0.0f;
  fadeSeconds_ = reenableFade_;
}

void Animator::VisitRefs(RefVisitor& v) {
  Component::VisitRefs(v);
  v(rig_);
}

}  // namespace engine
