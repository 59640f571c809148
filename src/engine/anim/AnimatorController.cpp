// Compiling a controller description: names resolved to indices once, so an
// animator's frame compares no strings.
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// Order matters: parameters and states are settled first, since the default state and the
// transitions are stored as indices into the finished lists. Skipped duplicates shift later
// entries, so positions in the description may differ from these indices. The first entry of a
// name wins.
std::shared_ptr<const AnimatorController> AnimatorController::Create(AnimatorControllerDesc desc) {
  auto c = std::make_shared<AnimatorController>();
  c->name_ = std::move(desc.name);

  for (auto& p : desc.parameters) {
    if (c->FindParameter(p.name) >= 0) {
      Log::Error("AnimatorController {}: parameter {} is declared twice", c->name_, p.name);
      continue;
    }
    c->parameters_.push_back(std::move(p));
  }
  for (auto& s : desc.states) {
    if (c->FindState(s.name) >= 0) {
      Log::Error("AnimatorController {}: state {} is declared twice", c->name_, s.name);
      continue;
    }
    // Written as a negation so that NaN is caught too. PhaseAt and Animator::normalizedTime divide
    // by this value.
    if (!(s.cycleSeconds > 0.0f)) {
      Log::Error("AnimatorController {}: state {} has cycle {} s; using 1 s", c->name_, s.name, s.cycleSeconds);
      s.cycleSeconds = 1.0f;
    }
    c->states_.push_back(std::move(s));
  }
  if (c->states_.empty()) Log::Error("AnimatorController {}: no states", c->name_);

  c->defaultState_ = 0;
  if (!desc.defaultState.empty()) {
    const int d = c->FindState(desc.defaultState);
    if (d >= 0)
      c->defaultState_ = d;
    else
      Log::Error("AnimatorController {}: default state {} does not exist", c->name_, desc.defaultState);
  }

  for (auto& t : desc.transitions) {
    const int to = c->FindState(t.to);
    const int from = t.from.empty() ? -1 : c->FindState(t.from);
    // FindState also gives -1 for an unknown name, so the empty check is what separates a misspelt
    // source from "any state".
    if (to < 0 || (!t.from.empty() && from < 0)) {
      Log::Error("AnimatorController {}: transition {} -> {} names an unknown state", c->name_,
                 t.from.empty() ? std::string("any state") : t.from, t.to);
      continue;
    }
    Transition tr{from, to, {}, std::max(0.0f, t.fadeSeconds), t.exitTime, t.canTransitionToSelf};
    for (auto& cond : t.conditions) {
      int p = c->FindParameter(cond.parameter);
      if (p < 0) {
        // Appending leaves the earlier indices unchanged, and animators copy the list after Create
        // has finished, so they get this entry as well.
        c->parameters_.push_back({cond.parameter, false, false});
        p = int(c->parameters_.size()) - 1;
      }
      tr.conditions.push_back({p, cond.value});
    }
    c->transitions_.push_back(std::move(tr));
  }
  return c;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return int(i);
  return -1;
}

// On a 2 s cycle, 5 s is 2.5 cycles: a looping state gives 0.5, a one-shot state is held at 1.
// Negative time wraps as well: -0.5 s gives 0.75.
float AnimatorController::PhaseAt(int i, double seconds) const {
  const AnimatorStateDesc& s = states_[size_t(i)];
  const double n = seconds / double(s.cycleSeconds);
  if (!s.loop) return Clamp01(float(n));
  const double f = n - std::floor(n);
  // A tiny negative n can make the subtraction round to exactly 1.0, which is turned into the
  // start of the cycle.
  return f >= 1.0 ? 0.0f : float(f);
}

void AnimatorController::Sample(int i, double seconds, Pose& out) const {
  // Reset before any return, so a bad index or a state with no pose function yields the rest pose,
  // not what the caller had there before.
  out = Pose();
  if (i < 0 || i >= stateCount()) return;
  const AnimatorStateDesc& s = states_[size_t(i)];
  if (s.pose) s.pose(PhaseAt(i, seconds), out);
}

bool AnimatorController::Sample(std::string_view stateName, double seconds, Pose& out) const {
  const int i = FindState(stateName);
  // An unknown name passes -1 on, which the index overload answers with the rest pose.
  Sample(i, seconds, out);
  return i >= 0;
}

}  // namespace engine
