// Tween and Sequence: lightweight handles to tweens owned by the TweenSystem.
//
// A handle is a slot number plus a serial; it tests false once its tween has
// completed or been killed (or the engine was reset), and every call on a
// dead handle does nothing. Setup calls return the handle, so a tween is set
// up in one statement:
//
//   Tweens::Move(t, goal, 1.0f).SetEase(Ease::InOutSine).OnComplete([this] { Back(); });
//
// Setup takes effect when the tween starts: at the first tween update after
// its creation (and after its delay), so calls made in the same frame as the
// creation always count. Start values (a move's origin, a shake's centre) are
// read at that moment, not at creation.
#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;

/// How a tween with several loops repeats. Restart begins every loop at the
/// start; Yoyo plays every other loop backwards; Incremental begins every
/// loop where the previous one ended (a move that keeps going).
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

/// How a rotate tween reaches its goal (Euler degrees).
enum class RotateMode : uint8_t {
  /// Each axis turns the shorter way, at most half a turn.
  Fast,
  /// Each axis turns from its current angle to the goal's as written, so a
  /// goal of 720 makes whole turns.
  FastBeyond360,
  /// The goal is added about the object's own axes, whole turns included
  /// (the tween is always relative).
  LocalAxisAdd,
};

class Tween {
 public:
  Tween() = default;

  /// Still running (possibly paused or waiting for its delay).
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

  // Setup. Values are seconds of the tween's clock (game or real time).
  Tween SetEase(Ease e);
  /// An ease with its own overshoot/amplitude/pass count and period (see EaseParams).
  Tween SetEase(Ease e, float overshoot, float period);
  /// Seconds to wait before starting; start values are read when it ends.
  Tween SetDelay(float seconds);
  /// n loops in all (1 plays once); -1 loops for ever.
  Tween SetLoops(int n, LoopType type = LoopType::Restart);
  /// true: runs on real time and ignores the time scale; false (default for
  /// tweens, not for delayed calls): game time, frozen at time scale 0.
  Tween SetUpdate(bool ignoreTimeScale);
  /// The goal is an offset from the start value instead of an absolute value.
  Tween SetRelative(bool relative = true);
  /// A number to find the tween by (Tweens::Kill(id)); 0 means none.
  Tween SetId(int64_t id);
  /// The object the tween belongs to: it stops, silently, when the object is
  /// destroyed, and Tweens::KillTweensOf finds it. Transform tweens and UI
  /// tweens have one from the start; value tweens and delayed calls get one here.
  Tween SetTarget(const Object* target);

  // Callbacks, in the order they run within one update: OnStart (once, when
  // the delay has passed and start values are read), OnUpdate (after every
  // change of value), OnStepComplete (after each loop), OnComplete (once, at
  // the natural end or Complete()), OnKill (once, whenever the tween ends,
  // except when its target was destroyed: then nothing runs).
  Tween OnStart(Action a);
  Tween OnUpdate(Action a);
  Tween OnStepComplete(Action a);
  Tween OnComplete(Action a);
  Tween OnKill(Action a);

  // Control. Safe from inside any tween callback, including the tween's own.
  /// Stops where it is (complete = false) or jumps to the end and runs OnComplete first.
  void Kill(bool complete = false);
  /// Jumps to the end value (for endless loops: the end of the current loop), runs OnComplete, ends.
  void Complete() { Kill(true); }
  void Pause();
  void Play();
  bool IsPlaying() const;

  /// Seconds played since the start (after the delay), across loops or within the current loop.
  float Elapsed(bool includeLoops = true) const;
  /// Length of one loop, or of all loops (infinity for endless loops).
  float Duration(bool includeLoops = true) const;
  int CompletedLoops() const;

  bool operator==(const Tween& o) const { return slot_ == o.slot_ && serial_ == o.serial_; }

 protected:
  friend class TweenSystem;
  Tween(uint32_t slot, uint64_t serial) : slot_(slot), serial_(serial) {}

  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
};

/// A timeline of tweens and callbacks played as one tween. Tweens added to
/// it stop running on their own; their delays, eases and (finite) loops are
/// kept. Build it in the frame it is created: once it has started, adding is
/// refused with a warning. Control calls on its members are refused too;
/// control the sequence instead. Game or real time is the sequence's own.
/// Callbacks inside it run when the playhead passes them going forwards.
class Sequence : public Tween {
 public:
  Sequence() = default;

  /// Adds at the end of the timeline.
  Sequence Append(Tween t);
  /// Adds at the same time as the last tween appended or inserted.
  Sequence Join(Tween t);
  /// Adds at `atSeconds` from the beginning.
  Sequence Insert(float atSeconds, Tween t);
  Sequence AppendInterval(float seconds);
  Sequence AppendCallback(Action a);
  Sequence InsertCallback(float atSeconds, Action a);

 private:
  friend class TweenSystem;
  Sequence(uint32_t slot, uint64_t serial) : Tween(slot, serial) {}
};

}  // namespace engine
