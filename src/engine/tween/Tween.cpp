// Tween and Sequence handles: each call finds its record through the
// current TweenSystem and does nothing once the tween is gone.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

using tweening::Record;

namespace {

// Looked up afresh on each call and may be null. The methods below that call Sys()-> directly do
// so only after Find has returned a record, which proves the system exists.
TweenSystem* Sys() { return Runtime::TryGetSystem<TweenSystem>(); }

// The serial must match as well as the slot, so a handle cannot reach a record that is no longer
// its own. A missing system gives null too, leaving callers a single test to make.
Record* Find(uint32_t slot, uint64_t serial) {
  TweenSystem* s = Sys();
  return s ? s->Find(slot, serial) : nullptr;
}

// Returns true, after logging, when the record is nested and the caller must leave it alone. It
// reads r without a null test.
bool RefuseMember(const Record* r, const char* what) {
  if (!r->nested) return false;
  Log::Warning("Tween: {} of a sequence member is refused; control its sequence", what);
  return true;
}

}  // namespace

bool Tween::IsActive() const { return Find(slot_, serial_) != nullptr; }

// Replaces the parameters as well: choosing Flash after a custom overshoot brings back 3 passes
// and no damping.
Tween Tween::SetEase(Ease e) {
  if (Record* r = Find(slot_, serial_)) {
    r->ease = e;
    r->easeParams = DefaultEaseParams(e);
  }
  return *this;
}

Tween Tween::SetEase(Ease e, float overshoot, float period) {
  if (Record* r = Find(slot_, serial_)) {
    r->ease = e;
    r->easeParams = EaseParams{overshoot, period};
  }
  return *this;
}

// Negative, infinite and NaN delays all become 0, so the record holds only finite values from
// here.
Tween Tween::SetDelay(float seconds) {
  if (Record* r = Find(slot_, serial_)) {
    if (r->started)
      Log::Warning("Tween: SetDelay after the tween started has no effect");
    else
      r->delay = std::isfinite(seconds) ? std::max(0.0, double(seconds)) : 0.0;
  }
  return *this;
}

Tween Tween::SetLoops(int n, LoopType type) {
  if (Record* r = Find(slot_, serial_)) {
    // Any negative count becomes -1, the endless mark that Duration tests for, and 0 becomes 1: -5
    // gives -1, 0 gives 1, 3 stays 3.
    r->loops = n < 0 ? -1 : std::max(1, n);
    r->loopType = type;
  }
  return *this;
}

Tween Tween::SetUpdate(bool ignoreTimeScale) {
  if (Record* r = Find(slot_, serial_)) r->ignoreTimeScale = ignoreTimeScale;
  return *this;
}

Tween Tween::SetRelative(bool relative) {
  if (Record* r = Find(slot_, serial_)) r->relative = relative;
  return *this;
}

Tween Tween::SetId(int64_t id) {
  if (Record* r = Find(slot_, serial_)) r->id = id;
  return *this;
}

Tween Tween::SetTarget(const Object* target) {
  if (Record* r = Find(slot_, serial_)) {
    if (r->transform) {
      Log::Warning("Tween: a transform tween keeps its transform as target");
    } else {
      r->target = target;
      // Passing null clears the target and this flag together.
      r->hasTarget = target != nullptr;
    }
  }
  return *this;
}

// Assigning replaces an earlier callback; on a dead handle the action is simply dropped.
Tween Tween::OnStart(Action a) {
  if (Record* r = Find(slot_, serial_)) r->onStart = std::move(a);
  return *this;
}

Tween Tween::OnUpdate(Action a) {
  if (Record* r = Find(slot_, serial_)) r->onUpdate = std::move(a);
  return *this;
}

Tween Tween::OnStepComplete(Action a) {
  if (Record* r = Find(slot_, serial_)) r->onStepComplete = std::move(a);
  return *this;
}

Tween Tween::OnComplete(Action a) {
  if (Record* r = Find(slot_, serial_)) r->onComplete = std::move(a);
  return *this;
}

Tween Tween::OnKill(Action a) {
  if (Record* r = Find(slot_, serial_)) r->onKill = std::move(a);
  return *this;
}

void Tween::Kill(bool complete) {
  // KillRecord gets only the slot, so the serial has to be checked first or another tween could be
  // killed.
  if (Find(slot_, serial_)) Sys()->KillRecord(slot_, complete);
}

void Tween::Pause() {
  // The null test must come before RefuseMember, which dereferences the record.
  if (Record* r = Find(slot_, serial_); r && !RefuseMember(r, "Pause")) r->paused = true;
}

void Tween::Play() {
  if (Record* r = Find(slot_, serial_); r && !RefuseMember(r, "Play")) r->paused = false;
}

bool Tween::IsPlaying() const {
  const Record* r = Find(slot_, serial_);
  // Only the pause flag counts, so a tween still waiting out its delay also reports true.
  return r && !r->paused;
}

float Tween::Elapsed(bool includeLoops) const {
  const Record* r = Find(slot_, serial_);
  if (!r) return 0.0f;
  // A zero duration leaves here, before the division below.
  if (includeLoops || r->duration <= 0.0) return float(r->elapsed);
  // Subtracts the whole loops already run: 2.5 s elapsed at 1 s per loop gives 0.5.
  return float(r->elapsed - std::floor(r->elapsed / r->duration) * r->duration);
}

float Tween::Duration(bool includeLoops) const {
  const Record* r = Find(slot_, serial_);
  if (!r) return 0.0f;
  if (!includeLoops) return float(r->duration);
  // Must precede the product, where a count of -1 would give a negative length.
  if (r->loops < 0) return std::numeric_limits<float>::infinity();
  return float(r->duration * r->loops);
}

int Tween::CompletedLoops() const {
  const Record* r = Find(slot_, serial_);
  return r ? int(r->completedLoops) : 0;
}

Sequence Sequence::Append(Tween t) {
  // Append and Join pass 0.0 as the time; only the Insert forms carry a caller's time.
  if (Find(slot_, serial_)) Sys()->AddToSequence(slot_, TweenSystem::Placement::Append, 0.0, t);
  return *this;
}

Sequence Sequence::Join(Tween t) {
  if (Find(slot_, serial_)) Sys()->AddToSequence(slot_, TweenSystem::Placement::Join, 0.0, t);
  return *this;
}

Sequence Sequence::Insert(float at, Tween t) {
  if (Find(slot_, serial_)) Sys()->AddToSequence(slot_, TweenSystem::Placement::Insert, at, t);
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
  if (Find(slot_, serial_)) Sys()->AddIntervalToSequence(slot_, seconds);
  return *this;
}

Sequence Sequence::AppendCallback(Action a) {
  // The action is moved only once the sequence is known to be alive.
  if (Find(slot_, serial_)) Sys()->AddCallbackToSequence(slot_, TweenSystem::Placement::Append, 0.0, std::move(a));
  return *this;
}

Sequence Sequence::InsertCallback(float at, Action a) {
  if (Find(slot_, serial_)) Sys()->AddCallbackToSequence(slot_, TweenSystem::Placement::Insert, at, std::move(a));
  return *this;
}

}  // namespace engine
