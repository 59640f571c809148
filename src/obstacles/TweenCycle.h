// TweenCycle: the there-and-back chain the movers share. Outward leg, an
// optional tween at the goal (a warning shake), a hold, the return leg, the
// loop gate and a rest, then the mover's own step that begins the next cycle.
// Legs and the goal tween are game-time tweens made by the mover; holds and
// rests are real-time delayed calls targeted at the mover, so a pause freezes
// a leg but not a hold, and a destroyed mover ends its chain silently.
//
// Each mover owns one cycle and describes its phases once, in a table of
// plain functions that read the mover's fields when the phase comes:
//
//   const TweenCycle<MoveObject>::Steps kCycle{
//       .go = [](MoveObject& m) { return Tweens::Move(m.transform(), m.moveEnd, m.speed); },
//       .hold = [](MoveObject& m) { return m.timeDelay; }, ...};
//   cycle_.Run(*this, kCycle, loop);
#pragma once

#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

template <class M>
class TweenCycle {
 public:
  struct Steps {
    /// Starts the outward leg; what follows waits for it to complete.
    engine::Tween (*go)(M&) = nullptr;
    /// Optional: played at the goal before the hold.
    engine::Tween (*atGoal)(M&) = nullptr;
    /// Seconds of real time at the goal, read when the goal tween ends.
    float (*hold)(M&) = nullptr;
    /// Starts the return leg.
    engine::Tween (*back)(M&) = nullptr;
    /// Whether another cycle follows, asked when the return leg ends; unset
    /// means the loop flag the cycle was run with.
    bool (*again)(M&, bool loop) = nullptr;
    /// Seconds of real time at the start before the next cycle, read only
    /// when another follows (a random rest draws nothing for a closed gate).
    float (*rest)(M&) = nullptr;
    /// Begins the next cycle, with the loop flag of this one.
    void (*next)(M&, bool loop) = nullptr;
  };

  /// Runs one cycle from its outward leg on. `steps` must outlive the chain
  /// (a constant table of the mover's). The mover is given at every run, not
  /// kept from construction: a component copied from a template carries a
  /// copy of its cycle, which must drive the copy.
  void Run(M& owner, const Steps& steps, bool loop) {
    owner_ = &owner;
    steps_ = &steps;
    // Callbacks hold only the cycle and the flag: small enough that the
    // tween system stores them without a heap allocation every cycle.
    steps.go(owner).OnComplete([this, loop] { AtGoal(loop); });
  }

 private:
  void AtGoal(bool loop) {
    if (!steps_->atGoal) return Hold(loop);
    steps_->atGoal(*owner_).OnComplete([this, loop] { Hold(loop); });
  }
  void Hold(bool loop) {
    engine::Tweens::DelayedCall(steps_->hold(*owner_), [this, loop] { Back(loop); }).SetTarget(owner_);
  }
  void Back(bool loop) {
    steps_->back(*owner_).OnComplete([this, loop] { AtStart(loop); });
  }
  void AtStart(bool loop) {
    if (!(steps_->again ? steps_->again(*owner_, loop) : loop)) return;
    engine::Tweens::DelayedCall(steps_->rest(*owner_), [this, loop] { steps_->next(*owner_, loop); }).SetTarget(owner_);
  }

  M* owner_ = nullptr;
  const Steps* steps_ = nullptr;
};
