// TweenSystem: owns every tween and delayed call and plays them once per
// frame, in the AfterUpdate hook (after Update and coroutines, before
// LateUpdate).
//
// Timing: a tween is born at the frame time of the frame that creates it and
// counts its time from there. One created before the tween update of a frame
// (in FixedUpdate, Update or a coroutine) starts in that update without
// advancing; one created later in the frame (inside a tween callback, in
// LateUpdate, between frames) gets its first update in the next frame. No
// tween is updated twice in one frame. Within an update, tweens run in the
// order they were created.
//
// Safety: callbacks may create, kill or complete any tween, including the
// running one; records live in fixed chunks and are recycled only after the
// update, so a running callback is never moved or freed under its feet.
//
// Targets: a tween whose target has been destroyed is dropped at its next
// update without touching the target and without running any callback
// (OnComplete and OnKill included): the callbacks would almost always reach
// into the dead object or its owner.
//
// Memory: records and their variable-size parts are pooled, so a steady
// frame allocates nothing; creating a tween allocates only when the pools
// grow or a callback's captures exceed std::function's small buffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

class TweenSystem final : public System {
 public:
  TweenSystem();
  ~TweenSystem() override;

  void AfterUpdate() override;
  void OnReset() override;

  /// Kills the tweens whose target is `target` (exactly that object: a
  /// GameObject's tweens are not its Transform's). Returns how many.
  int KillTweensOf(const Object* target, bool complete = false);
  /// Kills the tweens with this id. Returns how many.
  int Kill(int64_t id, bool complete = false);
  int KillAll(bool complete = false);
  /// Whether a live tween has this target.
  bool IsTweening(const Object* target) const;
  /// Live tweens, sequence members not counted.
  int activeCount() const;

  // Used by the tween factories and handles.
  uint32_t Create(tweening::Kind kind, double duration);
  tweening::Record* Find(uint32_t slot, uint64_t serial);
  const tweening::Record* Find(uint32_t slot, uint64_t serial) const;
  tweening::Record& At(uint32_t slot) { return chunks_[slot >> kChunkBits]->records[slot & kChunkMask]; }
  const tweening::Record& At(uint32_t slot) const { return chunks_[slot >> kChunkBits]->records[slot & kChunkMask]; }
  tweening::Extra& ExtraOf(tweening::Record& r);
  Tween Handle(uint32_t slot) { return Tween(slot, At(slot).serial); }
  Sequence SequenceHandle(uint32_t slot) { return Sequence(slot, At(slot).serial); }
  void KillRecord(uint32_t slot, bool complete);
  /// Where a member goes on a sequence's timeline.
  enum class Placement { Append, Join, Insert };
  void AddToSequence(uint32_t seq, Placement where, double at, const Tween& member);
  void AddCallbackToSequence(uint32_t seq, Placement where, double at, Action a);
  void AddIntervalToSequence(uint32_t seq, double seconds);

 private:
  static constexpr uint32_t kChunkBits = 8;
  static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;
  struct Chunk {
    std::array<tweening::Record, 1u << kChunkBits> records;
  };

  // Playing.
  void Advance(uint32_t slot, double dt);
  bool StartRecord(uint32_t slot);
  void Setup(tweening::Record& r);
  void RenderSlot(uint32_t slot, bool forceComplete);
  void Apply(tweening::Record& r, int64_t loop, float eased, bool atEnd);
  void RenderSequence(uint32_t slot, bool forceComplete);
  bool SequenceMoveTo(uint32_t slot, double pos);
  void SequenceRewind(tweening::Record& seq);
  bool RenderMember(uint32_t seqSlot, uint32_t slot, double local, bool forward);
  // Where the playhead of `r` stands: loop index and time within that loop.
  // True when the tween has reached its end (or is forced there).
  bool Playhead(const tweening::Record& r, bool forceComplete, int64_t& loop, double& local) const;
  float Eased(const tweening::Record& r, int64_t loop, double local) const;
  bool SequenceRefuses(uint32_t seq, const char* what);
  void Finish(uint32_t slot);
  // Checks after a callback: false when the record has stopped (killed, or its target died).
  bool StillRunning(uint32_t slot);
  bool TargetLost(const tweening::Record& r) const { return r.hasTarget && !r.target.object(); }

  void Drop(uint32_t slot);
  void Release(uint32_t slot);
  void Sweep();

  std::vector<std::unique_ptr<Chunk>> chunks_;
  uint32_t slotCount_ = 0;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> active_;  // live top-level tweens in creation order
  void Clear();
  void WarmExtras(size_t count);
  static constexpr size_t kWarmExtras = 32;   // the first batch of extras
  static constexpr size_t kWarmPoints = 32;   // waypoints or shake points each keeps room for
  static constexpr int kWarmResolution = 10;  // path table entries per segment
  std::vector<std::unique_ptr<tweening::Extra>> extras_;
  std::vector<uint32_t> freeExtras_;
  bool dirty_ = false;
  double lastGameTime_ = 0.0;
  double lastRealTime_ = 0.0;
};

}  // namespace engine
