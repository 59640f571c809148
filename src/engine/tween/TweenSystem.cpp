// The tween player: time bookkeeping, loops, callbacks, sequences and the
// value each kind of tween writes.
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

using namespace tweening;

namespace {

// Sums of frame times drift in the last bits; a tween due within this many
// seconds counts as due now rather than one frame late.
constexpr double kEps = 1e-5;

// Serials are unique for the whole process rather than per system, so that a
// handle kept across Runtime::Reset never matches a record of the next system.
// The value never influences what a tween does.
uint64_t g_lastSerial = 0;

// Picking z evenly and then an angle around the z axis spreads directions evenly over the sphere,
// with no crowding at the poles. The max keeps rounding from handing sqrt a negative number.
Vec3 RandomUnit() {
  const float z = Random::Range(-1.0f, 1.0f);
  const float a = Random::Range(0.0f, 2.0f * kPi);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

Vec3 Masked(const Vec3& v, const bool m[3]) { return {m[0] ? v.x : 0.0f, m[1] ? v.y : 0.0f, m[2] ? v.z : 0.0f}; }

// Turning points of a shake: each heads roughly back the way the last came,
// straying by up to `randomness` degrees, scaled per axis by the strength so
// the offsets lie on the ellipsoid the strength spans. The last one is the
// origin itself.
void BuildShake(std::vector<Vec3>& out, double duration, const Vec3& strength, int vibrato, float randomness,
                bool fadeOut, bool snapping) {
  // Vibrato counts turning points per second: 10 over 0.5 s gives 5. The lower bound of 2 also
  // keeps the division by n - 1 below from dividing by zero.
  const int n = int(std::clamp<double>(std::lround(double(vibrato) * duration), 2.0, 10000.0));
  // The loop below stops one short of the end, so the last point keeps this zero and the shake
  // returns to its origin. With no strength on any axis, every point stays zero.
  out.assign(size_t(n), Vec3(0.0f));
  const bool m[3] = {strength.x != 0.0f, strength.y != 0.0f, strength.z != 0.0f};
  if (!m[0] && !m[1] && !m[2]) return;
  Vec3 dir = Masked(RandomUnit(), m);
  // Masking can leave almost nothing of the random direction, for instance when only x is shaken
  // and the vector points along y. Normalizing that would divide by nearly zero, so the first
  // shaken axis is used.
  if (glm::length(dir) < 1e-3f) dir = m[0] ? Vec3(1, 0, 0) : (m[1] ? Vec3(0, 1, 0) : Vec3(0, 0, 1));
  dir = glm::normalize(dir);
  for (int i = 0; i + 1 < n; ++i) {
    if (i > 0) {
      const Vec3 back = -dir;
      const Vec3 axis = RandomUnit();
      const float angle = Random::Range(-randomness, randomness) * kDeg2Rad;
      const Vec3 cand = Masked(glm::angleAxis(angle, axis) * back, m);
      const float len = glm::length(cand);
      // The mask may have cut the candidate's length, so it is scaled back to one. If hardly
      // anything is left, the plain reversal serves instead.
      dir = len > 1e-3f ? cand / len : back;
    }
    // With n = 5 the amplitudes are 1, 0.75, 0.5 and 0.25, and the untouched last point makes the
    // 0.
    const float amp = fadeOut ? 1.0f - float(i) / float(n - 1) : 1.0f;
    Vec3 off = dir * strength * amp;
    if (snapping) off = glm::round(off);
    out[size_t(i)] = off;
  }
}

// Walks in straight lines from zero through the points, each leg taking an equal share of the
// eased range. With 5 points and eased 0.5, s is 2.5, which is halfway from pts[1] to pts[2]. At
// eased 1 the min keeps seg at 4 with f = 1, so the result is the last point and not a read past
// the end.
Vec3 ShakeOffset(const std::vector<Vec3>& pts, float eased) {
  const int n = int(pts.size());
  if (n == 0) return Vec3(0.0f);
  const float s = Clamp01(eased) * float(n);
  const int seg = std::min(int(s), n - 1);
  const float f = s - float(seg);
  const Vec3 a = seg > 0 ? pts[size_t(seg - 1)] : Vec3(0.0f);
  return a + (pts[size_t(seg)] - a) * f;
}

// Infinity for endless tweens lets callers compare and clamp against the length without a special
// case. The delay is not included.
double LoopsLength(const Record& r) {
  return r.loops < 0 ? std::numeric_limits<double>::infinity() : r.duration * double(r.loops);
}

}  // namespace

TweenSystem::TweenSystem() {
  // Starting from the current clocks keeps the first update from taking all the time before this
  // system existed as one step.
  lastGameTime_ = Time::timeAsDouble();
  lastRealTime_ = Time::unscaledTimeAsDouble();
  WarmExtras(kWarmExtras);
}

TweenSystem::~TweenSystem() { Clear(); }

void TweenSystem::OnReset() {
  Clear();
  WarmExtras(kWarmExtras);
}

void TweenSystem::Clear() {
  // Nothing runs: the objects the callbacks would reach are gone. The pools
  // are emptied before the records die, so a capture's destructor that asks
  // for tweens finds an empty system.
  auto chunks = std::move(chunks_);
  auto extras = std::move(extras_);
  // A moved-from vector is only promised to be valid, not empty, so both are cleared explicitly.
  // The records and extras die with the two locals at the end of the function, after every list
  // here is empty.
  chunks_.clear();
  extras_.clear();
  slotCount_ = 0;
  free_.clear();
  active_.clear();
  freeExtras_.clear();
  dirty_ = false;
}

// ---------------------------------------------------------------- records

uint32_t TweenSystem::Create(Kind kind, double duration) {
  // Slots are reused, last freed first, so a slot number alone does not identify a tween; the new
  // serial tells it from the slot's earlier users.
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    // The high bits of a slot select its chunk, so with 256 records per chunk slot 256 is the
    // first to need a second one. Chunks are held by pointer, so adding one leaves references to
    // existing records valid.
    if ((slotCount_ >> kChunkBits) >= chunks_.size()) {
      chunks_.push_back(std::make_unique<Chunk>());
      // Room for every slot on the free and active lists, so that ending and
      // starting tweens while playing never grows them.
      const size_t slots = chunks_.size() << kChunkBits;
      free_.reserve(slots);
      active_.reserve(slots);
    }
    slot = slotCount_++;
  }
  Record& r = At(slot);
  r.serial = ++g_lastSerial;
  r.kind = kind;
  r.alive = true;
  // NaN, infinite and negative durations all become zero, and Playhead treats a zero-length tween
  // as complete at its first render.
  r.duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
  r.bornFrame = Time::frameCount();
  active_.push_back(slot);
  return slot;
}

// Returns null for a stale handle: a recycled slot carries another serial, and an ended tween has
// alive cleared even before Sweep releases it. The slotCount_ test keeps At from indexing past the
// chunks.
Record* TweenSystem::Find(uint32_t slot, uint64_t serial) {
  if (serial == 0 || slot >= slotCount_) return nullptr;
  Record& r = At(slot);
  return (r.serial == serial && r.alive) ? &r : nullptr;
}

const Record* TweenSystem::Find(uint32_t slot, uint64_t serial) const {
  return const_cast<TweenSystem*>(this)->Find(slot, serial);
}

Extra& TweenSystem::ExtraOf(Record& r) {
  if (r.extra == kNoExtra) {
    // Each new batch is as large as all extras so far, giving totals of 32, 64, 128 and so on.
    // Extras are held by pointer, so references to them survive the growth.
    if (freeExtras_.empty()) WarmExtras(std::max(kWarmExtras, extras_.size()));
    r.extra = freeExtras_.back();
    freeExtras_.pop_back();
  }
  return *extras_[r.extra];
}

void TweenSystem::WarmExtras(size_t count) {
  // Made in batches with room for the usual path, shake and sequence, so a
  // race that starts one more shake or path than before allocates nothing
  // until it needs a whole new batch.
  extras_.reserve(extras_.size() + count);
  // Reserving for every extra, not just the free ones, means Release can hand one back without
  // allocating.
  freeExtras_.reserve(extras_.size() + count);
  for (size_t i = 0; i < count; ++i) {
    auto x = std::make_unique<Extra>();
    x->points.reserve(kWarmPoints);
    x->path.Reserve(kWarmPoints, kWarmResolution);
    x->entries.reserve(8);
    freeExtras_.push_back(uint32_t(extras_.size()));
    extras_.push_back(std::move(x));
  }
}

void TweenSystem::Release(uint32_t slot) {
  Record& r = At(slot);
  // Members are released along with their sequence, and this has to happen before the entries are
  // cleared below. The serial test skips a slot that no longer holds the member.
  if (r.kind == Kind::Sequence && r.extra != kNoExtra) {
    for (const SequenceEntry& e : extras_[r.extra]->entries)
      if (!e.callback && At(e.slot).serial == e.serial) Release(e.slot);
  }
  if (r.extra != kNoExtra) {
    Extra& x = *extras_[r.extra];
    x.points.clear();
    x.entries.clear();
    freeExtras_.push_back(r.extra);
  }
  // Resetting the record destroys its callbacks with their captures and sets the serial to 0, so
  // old handles stop matching before the slot can be handed out again.
  r = Record{};
  free_.push_back(slot);
}

void TweenSystem::Sweep() {
  if (!dirty_) return;
  dirty_ = false;
  // Compacts the list in place. j never passes i, so unread entries are not overwritten and the
  // creation order is kept.
  size_t j = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    const uint32_t slot = active_[i];
    Record& r = At(slot);
    if (r.serial == 0) continue;  // released with its sequence above
    // A dead member matches neither branch: it leaves the list here, and Release of its sequence
    // frees the slot.
    if (r.alive && !r.nested)
      active_[j++] = slot;
    else if (!r.alive && !r.nested)
      Release(slot);
    // A live member has left the list: its sequence plays it now.
  }
  active_.resize(j);
}

// ---------------------------------------------------------------- frame

void TweenSystem::AfterUpdate() {
  const double game = Time::timeAsDouble();
  const double real = Time::unscaledTimeAsDouble();
  // A clock that has gone backwards gives a step of zero instead of a negative one.
  const double gameDt = std::max(0.0, game - lastGameTime_);
  const double realDt = std::max(0.0, real - lastRealTime_);
  lastGameTime_ = game;
  lastRealTime_ = real;
  const uint64_t frame = Time::frameCount();
  // Serials only grow, so a record above this mark was created while the loop is running.
  const uint64_t newest = g_lastSerial;

  // Tweens made by the callbacks below are appended and wait for the next frame.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t slot = active_[i];
    Record& r = At(slot);
    if (!r.alive || r.nested || r.serial > newest) continue;
    // Tested before the pause check, so a paused tween whose target has died is dropped too.
    if (TargetLost(r)) {
      Drop(slot);
      continue;
    }
    if (r.paused) continue;
    const bool born = r.bornFrame == frame;
    // A newborn gets no time, because this frame's step passed before it existed. One created
    // after this update has an older birth frame by the next update and gets the full step.
    const double dt = born ? 0.0 : (r.ignoreTimeScale ? realDt : gameDt);
    // Nothing moves without time, except a newborn tween, which starts.
    if (dt <= 0.0 && !born) continue;
    Advance(slot, dt);
  }
  Sweep();
}

void TweenSystem::Advance(uint32_t slot, double dt) {
  Record& r = At(slot);
  if (!r.delayDone) {
    r.delayElapsed += dt;
    if (r.delayElapsed + kEps < r.delay) return;
    // Time beyond the delay goes to the tween itself: a delay of 0.5 reached at 0.51 starts it
    // 0.01 in. The max covers a delay accepted up to kEps early, where the difference is negative.
    dt = std::max(0.0, r.delayElapsed - r.delay);
    r.delayDone = true;
  }
  if (!r.started && !StartRecord(slot)) return;
  r.elapsed += dt;
  RenderSlot(slot, false);
}

bool TweenSystem::StartRecord(uint32_t slot) {
  Record& r = At(slot);
  // Set before onStart runs, so a completion asked for from inside it does not start the tween a
  // second time.
  r.started = true;
  r.delayDone = true;
  // Start values are read now rather than at creation, so a delayed tween sets off from wherever
  // the property stands when the delay ends.
  Setup(r);
  if (r.onStart) {
    r.onStart();
    if (!StillRunning(slot)) return false;
  }
  return true;
}

// Not a pure test: if the callback destroyed the target, the tween is dropped here. Reading the
// record is valid even after a kill, since slots are released only in Sweep.
bool TweenSystem::StillRunning(uint32_t slot) {
  Record& r = At(slot);
  if (!r.alive) return false;
  if (TargetLost(r)) {
    Drop(slot);
    return false;
  }
  return true;
}

// Ends a tween silently: no onKill for it or its members. Marking the system dirty is what makes
// the next Sweep release the slot.
void TweenSystem::Drop(uint32_t slot) {
  Record& r = At(slot);
  if (!r.alive) return;
  r.alive = false;
  dirty_ = true;
  if (r.kind == Kind::Sequence && r.extra != kNoExtra) {
    for (const SequenceEntry& e : extras_[r.extra]->entries)
      if (!e.callback && At(e.slot).serial == e.serial) At(e.slot).alive = false;
  }
}

void TweenSystem::Finish(uint32_t slot) {
  Record& r = At(slot);
  if (!r.alive) return;
  // Cleared before any callback runs, so an onKill that kills this same tween returns at once
  // instead of recursing. Members' onKill callbacks run first, in entry order, then the sequence's
  // own.
  r.alive = false;
  dirty_ = true;
  if (r.kind == Kind::Sequence && r.extra != kNoExtra) {
    // Members end with their sequence; entries cannot change once it has started.
    Extra& x = *extras_[r.extra];
    for (size_t i = 0; i < x.entries.size(); ++i) {
      const SequenceEntry& e = x.entries[i];
      if (e.callback || At(e.slot).serial != e.serial) continue;
      Record& m = At(e.slot);
      if (!m.alive) continue;
      m.alive = false;
      if (m.onKill && !TargetLost(m)) m.onKill();
    }
  }
  if (r.onKill && !TargetLost(r)) r.onKill();
}

void TweenSystem::KillRecord(uint32_t slot, bool complete) {
  Record& r = At(slot);
  if (!r.alive) return;
  if (r.nested) {
    Log::Warning("Tween: a sequence member cannot be killed or completed on its own; control its sequence");
    return;
  }
  if (TargetLost(r)) {
    Drop(slot);
    return;
  }
  // A completing kill issued from within onComplete ends up here, so onComplete does not run
  // twice.
  if (!complete || r.completeFired) {
    Finish(slot);
    return;
  }
  // From inside its own update callbacks: finish once the callback returns.
  if (r.rendering) {
    // Rendering again now would nest one round of callbacks inside another. RenderSlot or
    // RenderSequence picks the request up after its step callbacks.
    r.pendingComplete = true;
    return;
  }
  // A tween still waiting or in its delay must be set up first, otherwise there would be no end
  // value to write.
  if (!r.started && !StartRecord(slot)) return;
  RenderSlot(slot, true);
}

// ---------------------------------------------------------------- values

void TweenSystem::Setup(Record& r) {
  Transform* tr = r.transform;
  // For most kinds: read the start, fix the end, and the change is the difference.
  auto fromTo = [&r](const Vec4& s) {
    r.start = s;
    // From 2 with goal 3, a relative tween ends at 5 with a change of 3; an absolute one ends at 3
    // with a change of 1.
    r.end = r.relative ? s + r.goal : r.goal;
    r.change = r.end - s;
  };
  switch (r.kind) {
    case Kind::Callback:
    case Kind::Sequence: break;
    case Kind::Float:
    case Kind::Fill:
      fromTo(Vec4(r.hasFrom ? r.start.x : (r.getFloat ? r.getFloat() : 0.0f), 0, 0, 0));
      // Only the end is clamped; change keeps the full distance and Apply clamps each write. From
      // 0.5 to a goal of 2 the linear fill is therefore full after a third of the way.
      if (r.kind == Kind::Fill) r.end.x = Clamp01(r.end.x);
      break;
    case Kind::Vector3: fromTo(Vec4(r.getVec3 ? r.getVec3() : Vec3(0.0f), 0.0f)); break;
    case Kind::Vector4: fromTo(r.getVec4 ? r.getVec4() : Vec4(0.0f)); break;
    case Kind::Alpha: fromTo(Vec4(r.getVec4 ? r.getVec4().w : 1.0f, 0, 0, 0)); break;
    case Kind::Move: {
      fromTo(Vec4(r.local ? tr->localPosition() : tr->position(), 0.0f));
      // Axes the tween does not drive are read anew at every update.
      for (int i = 0; i < 3; ++i)
        if (!(r.axisMask & (1u << i))) r.change[i] = 0.0f;
      break;
    }
    case Kind::Rotate: {
      r.origin = r.local ? tr->localRotation() : tr->rotation();
      const Vec3 s = EulerOf(r.origin);
      fromTo(Vec4(s, 0.0f));
      if (r.rotateMode == RotateMode::LocalAxisAdd) {
        r.change = r.goal;  // always an amount, applied about the object's own axes
      } else if (r.rotateMode == RotateMode::Fast && !r.relative) {
        const Vec3 g(r.goal);
        // A plain difference would take 350 to 10 as -340, so DeltaAngle supplies the change for
        // each axis. The end keeps the goal as given, and that is what Apply writes on landing.
        r.change = Vec4(DeltaAngle(s.x, g.x), DeltaAngle(s.y, g.y), DeltaAngle(s.z, g.z), 0.0f);
      }
      break;
    }
    case Kind::Scale: fromTo(Vec4(tr->localScale(), 0.0f)); break;
    case Kind::ShakePosition:
    case Kind::ShakeRotation: {
      const bool rot = r.kind == Kind::ShakeRotation;
      r.origin = tr->localRotation();
      // A shake ends where it began, so start and end are equal and change is zero. The goal holds
      // the strength, not a destination.
      r.start = r.end = Vec4(rot ? EulerOf(r.origin) : tr->localPosition(), 0.0f);
      r.change = Vec4(0.0f);
      BuildShake(ExtraOf(r).points, r.duration, Vec3(r.goal), r.vibrato, r.randomness, r.fadeOut, r.snapping && !rot);
      break;
    }
    case Kind::Path: {
      const Vec3 s = r.local ? tr->localPosition() : tr->position();
      Extra& x = ExtraOf(r);
      // The path begins at the object's current position, followed by the given waypoints. It must
      // be built before its end point is asked for below.
      x.path.Build(&s, x.points, r.closed, r.resolution);
      r.start = Vec4(s, 0.0f);
      r.end = Vec4(x.path.PointAtPercent(1.0f), 0.0f);
      r.change = r.end - r.start;  // how far an incremental loop carries on
      break;
    }
  }
}

void TweenSystem::Apply(Record& r, int64_t loop, float eased, bool atEnd) {
  const float k = r.loopType == LoopType::Incremental ? float(loop) : 0.0f;
  const float f = k + eased;
  // On the first pass the exact ends are used, since start + change * 1 can miss the goal by a
  // rounding error. Incremental loops add whole changes: loop 2 at eased 0.25 gives f = 2.25, so a
  // tween from 0 by 10 stands at 22.5.
  const Vec4 v = k == 0.0f && eased == 1.0f ? r.end : (k == 0.0f && eased == 0.0f ? r.start : r.start + r.change * f);
  Transform* tr = r.transform;
  switch (r.kind) {
    case Kind::Callback:
    case Kind::Sequence: break;
    case Kind::Float:
      if (r.setFloat) r.setFloat(v.x);
      break;
    case Kind::Fill:
      if (r.setFloat) r.setFloat(Clamp01(v.x));
      break;
    case Kind::Vector3:
      if (r.setVec3) r.setVec3(Vec3(v));
      break;
    case Kind::Vector4:
      if (r.setVec4) r.setVec4(v);
      break;
    case Kind::Alpha:
      if (r.getVec4 && r.setVec4) {
        // The whole value is read anew and only w replaced, so changes made elsewhere to the other
        // channels survive.
        Vec4 c = r.getVec4();
        c.w = v.x;
        r.setVec4(c);
      }
      break;
    case Kind::Move: {
      Vec3 p(v);
      if (r.axisMask != 7) {
        // With mask 2 only y comes from the tween, while x and z are copied back, so tweens on
        // different axes can share one transform.
        const Vec3 cur = r.local ? tr->localPosition() : tr->position();
        for (int i = 0; i < 3; ++i)
          if (!(r.axisMask & (1u << i))) p[i] = cur[i];
      }
      if (r.local)
        tr->localPosition(p);
      else
        tr->position(p);
      break;
    }
    case Kind::Rotate: {
      // Multiplying on the right turns about the object's own axes, and working from the stored
      // origin instead of the current rotation keeps errors from piling up.
      const Quat q = r.rotateMode == RotateMode::LocalAxisAdd ? r.origin * Euler(Vec3(r.change) * f)
                     : (k == 0.0f && eased == 0.0f)           ? r.origin
                                                              : Euler(Vec3(v));
      if (r.local)
        tr->localRotation(q);
      else
        tr->rotation(q);
      break;
    }
    case Kind::Scale: tr->localScale(Vec3(v)); break;
    case Kind::ShakePosition: {
      const Vec3 o(r.start);
      // The end writes the stored position itself, whatever value the ease returns there.
      tr->localPosition(atEnd ? o : o + ShakeOffset(extras_[r.extra]->points, eased));
      break;
    }
    case Kind::ShakeRotation:
      if (atEnd)
        tr->localRotation(r.origin);
      else
        tr->localRotation(Euler(Vec3(r.start) + ShakeOffset(extras_[r.extra]->points, eased)));
      break;
    case Kind::Path: {
      const TweenPath& path = extras_[r.extra]->path;
      // Easing acts on the distance travelled, not on the waypoint index, so unevenly spaced
      // waypoints do not change the speed.
      const float d = eased * path.Length();
      Vec3 p = path.PointAtDistance(d);
      if (r.loopType == LoopType::Incremental) p += Vec3(r.change) * float(loop);
      if (r.local)
        tr->localPosition(p);
      else
        tr->position(p);
      if (r.orient && path.Length() > 0.0f) {
        Vec3 dir = path.TangentAtDistance(d);
        if (r.loopType == LoopType::Yoyo && (loop & 1)) dir = -dir;  // coming back: face the way it goes
        // The tangent of a local path lies in the parent's space, but LookAt is given a world
        // point, so the direction is turned by the parent first.
        if (r.local && tr->parent()) dir = tr->parent()->rotation() * dir;
        tr->LookAt(tr->position() + dir);
      }
      break;
    }
  }
}

bool TweenSystem::Playhead(const Record& r, bool force, int64_t& loop, double& local) const {
  const double d = r.duration;
  // A zero duration counts as complete, which also keeps the divisions by d below from dividing by
  // zero.
  bool complete = force || d <= 0.0 || (r.loops >= 0 && r.elapsed + kEps >= LoopsLength(r));
  if (complete) {
    if (r.loops >= 0)
      loop = std::max(0, r.loops - 1);
    else
      loop = d > 0.0 ? int64_t(std::floor(r.elapsed / d)) : 0;
    local = d;
    return true;
  }
  loop = int64_t(std::floor(r.elapsed / d));
  local = r.elapsed - double(loop) * d;
  return false;
}

float TweenSystem::Eased(const Record& r, int64_t loop, double local) const {
  float t = r.duration > 0.0 ? float(local / r.duration) : 1.0f;
  // Time is mirrored before easing, so the way back retraces the same curve: a quarter into an odd
  // loop reads the curve at 0.75. A yoyo with an even number of loops thus ends on its start
  // value.
  if (r.loopType == LoopType::Yoyo && (loop & 1)) t = 1.0f - t;
  return EaseValue(r.ease, t, r.easeParams);
}

void TweenSystem::RenderSlot(uint32_t slot, bool force) {
  Record& r = At(slot);
  if (r.kind == Kind::Sequence) {
    RenderSequence(slot, force);
    return;
  }
  int64_t loop;
  double local;
  const bool complete = Playhead(r, force, loop, local);
  if (complete) r.elapsed = r.loops >= 0 ? LoopsLength(r) : r.duration * double(loop + 1);
  // The value is written before any callback, so callbacks see this update's state.
  Apply(r, loop, Eased(r, loop, local), complete);

  r.rendering = true;
  if (r.onUpdate) {
    r.onUpdate();
    if (!StillRunning(slot)) return;
  }
  const int64_t done = complete ? (r.loops >= 0 ? int64_t(r.loops) : loop + 1) : loop;
  // A long step can cross several loops: 0.35 s into a 0.1 s loop calls onStepComplete three
  // times, though the value was written only once.
  while (r.completedLoops < done) {
    r.completedLoops++;
    if (r.onStepComplete) {
      r.onStepComplete();
      if (!StillRunning(slot)) return;
    }
  }
  r.rendering = false;
  if (!complete) {
    if (r.pendingComplete) {
      r.pendingComplete = false;
      // The forced render is a full one, so onUpdate runs again with the final value.
      RenderSlot(slot, true);
    }
    return;
  }
  // Set before onComplete, so KillRecord called from inside it goes straight to Finish.
  r.completeFired = true;
  if (r.onComplete) {
    r.onComplete();
    if (!StillRunning(slot)) return;
  }
  Finish(slot);
}

// ---------------------------------------------------------------- sequences

bool TweenSystem::SequenceRefuses(uint32_t seq, const char* what) {
  Record& s = At(seq);
  if (s.kind != Kind::Sequence) return true;
  if (s.started) {
    Log::Warning("Sequence: {} refused, the sequence has already started", what);
    return true;
  }
  return false;
}

void TweenSystem::AddToSequence(uint32_t seq, Placement where, double at, const Tween& member) {
  if (SequenceRefuses(seq, "adding a tween")) return;
  Record* m = Find(member.slot_, member.serial_);
  if (!m) return;
  // Since sequences are refused as members, nesting is one level deep. Tweens already started are
  // refused because their start values have been read.
  if (m->kind == Kind::Sequence || m->nested || m->started || member.slot_ == seq) {
    Log::Warning("Sequence: a tween that is a sequence, already in one, or already playing cannot be added");
    return;
  }
  if (m->loops < 0) {
    Log::Warning("Sequence: a member cannot loop for ever; it plays once");
    m->loops = 1;
  }
  Record& s = At(seq);
  // Appending a 2 s tween puts it at 0; joining a 3 s one also starts it at 0 and stretches the
  // sequence to 3, where the next append goes. Callbacks and intervals leave seqLastAt alone, so a
  // join after them still lines up with the last tween added.
  if (where == Placement::Append) at = s.duration;
  if (where == Placement::Join) at = s.seqLastAt;
  at = std::max(0.0, at);
  s.seqLastAt = at;
  m->nested = true;
  m->parentSerial = s.serial;
  // No clamped member time equals -1, so SequenceMoveTo cannot skip the member's first render as
  // unmoved.
  m->seqPos = -1.0;
  dirty_ = true;
  ExtraOf(s).entries.push_back(SequenceEntry{at, member.slot_, member.serial_, {}});
  s.duration = std::max(s.duration, at + m->delay + LoopsLength(*m));
}

void TweenSystem::AddCallbackToSequence(uint32_t seq, Placement where, double at, Action a) {
  // An empty callback must be refused, because an entry without one is read as a member tween.
  if (SequenceRefuses(seq, "adding a callback") || !a) return;
  Record& s = At(seq);
  if (where == Placement::Append) at = s.duration;
  ExtraOf(s).entries.push_back(SequenceEntry{std::max(0.0, at), 0, 0, std::move(a)});
  s.duration = std::max(s.duration, at);
}

void TweenSystem::AddIntervalToSequence(uint32_t seq, double seconds) {
  if (SequenceRefuses(seq, "adding an interval")) return;
  // Moves the place of the next append; with nothing after it, the interval holds back the
  // sequence's completion.
  At(seq).duration += std::max(0.0, seconds);
}

bool TweenSystem::RenderMember(uint32_t seqSlot, uint32_t slot, double local, bool forward) {
  Record& m = At(slot);
  m.elapsed = local;
  m.seqPos = local;
  int64_t loop;
  double within;
  const bool atEnd = Playhead(m, false, loop, within);
  Apply(m, loop, Eased(m, loop, within), atEnd);
  auto call = [&](const Action& a) {
    // A member whose target is gone loses its callbacks, but the sequence plays on. What is
    // checked after a call is the sequence, since the callback may have killed it.
    if (!a || TargetLost(m)) return true;
    a();
    return StillRunning(seqSlot);
  };
  if (!call(m.onUpdate)) return false;
  const int64_t done = atEnd ? int64_t(m.loops) : loop;
  if (!forward) {
    // Playing backwards calls onUpdate only. Lowering the loop count and clearing completeFired
    // lets the step and complete callbacks fire again on the next forward pass.
    m.completedLoops = std::min(m.completedLoops, done);
    if (!atEnd) m.completeFired = false;
    return true;
  }
  while (m.completedLoops < done) {
    m.completedLoops++;
    if (!call(m.onStepComplete)) return false;
  }
  if (atEnd && !m.completeFired) {
    m.completeFired = true;
    if (!call(m.onComplete)) return false;
  }
  return true;
}

bool TweenSystem::SequenceMoveTo(uint32_t slot, double pos) {
  Record& s = At(slot);
  const double from = s.seqPos;
  const bool forward = pos >= from;
  Extra& x = *extras_[s.extra];
  const size_t n = x.entries.size();
  for (size_t k = 0; k < n; ++k) {
    // Entries are visited in the order they were added, not by time, and in reverse when going
    // back.
    const SequenceEntry& e = x.entries[forward ? k : n - 1 - k];
    if (e.callback) {
      // The window excludes the old position and includes the new one, so a callback at 1.0 fires
      // on the move from 0.9 to 1.1 and not on the one after. A fresh pass starts at -1, which
      // lets a callback at 0 fire.
      if (forward && from + kEps < e.at && e.at <= pos + kEps) {
        e.callback();
        if (!StillRunning(slot)) return false;
      }
      continue;
    }
    Record& m = At(e.slot);
    if (m.serial != e.serial || TargetLost(m)) continue;
    const double t = pos - e.at;  // the member's own clock, its delay included
    if (!m.started) {
      if (!forward || t + kEps < m.delay) continue;
      m.started = true;
      m.delayDone = true;
      // Set up only when the playhead arrives, so a member starts from the values left by those
      // played before it.
      Setup(m);
      if (m.onStart) {
        m.onStart();
        if (!StillRunning(slot)) return false;
        if (TargetLost(m)) continue;
      }
    }
    const double local = std::clamp(t - m.delay, 0.0, LoopsLength(m));
    // A member that has not moved is not written again, so a finished one does not fight a later
    // member over the same property.
    if (local == m.seqPos) continue;
    if (!RenderMember(slot, e.slot, local, forward)) return false;
  }
  s.seqPos = pos;
  return true;
}

void TweenSystem::SequenceRewind(Record& s) {
  // Back to the start without callbacks; the earliest member is written
  // last, so its start value wins where members share a property.
  Extra& x = *extras_[s.extra];
  for (size_t k = x.entries.size(); k-- > 0;) {
    const SequenceEntry& e = x.entries[k];
    if (e.callback) continue;
    Record& m = At(e.slot);
    if (m.serial != e.serial || !m.started || TargetLost(m)) continue;
    Apply(m, 0, Eased(m, 0, 0.0), false);
    m.elapsed = 0.0;
    // Members stay started, so later passes reuse the first pass's start values and do not repeat
    // onStart.
    m.seqPos = 0.0;
    m.completedLoops = 0;
    m.completeFired = false;
  }
  // Back before zero, so callbacks at time 0 fire again in the next pass.
  s.seqPos = -1.0;
}

void TweenSystem::RenderSequence(uint32_t slot, bool force) {
  Record& s = At(slot);
  int64_t loop;
  double local;
  const bool complete = Playhead(s, force, loop, local);
  if (complete) s.elapsed = s.loops >= 0 ? LoopsLength(s) : s.duration * double(loop + 1);
  const bool yoyo = s.loopType == LoopType::Yoyo;
  s.rendering = true;
  // Every pass crossed in this update is played to its end, so each member
  // and callback sees it.
  while (s.seqPass < loop) {
    const bool passForward = !(yoyo && (s.seqPass & 1));
    // For a restarting 1 s sequence going from 0.9 to 2.2 in one update, passes 0 and 1 are both
    // played to 1 and rewound, then pass 2 is placed at 0.2 below.
    if (!SequenceMoveTo(slot, passForward ? s.duration : 0.0)) return;
    s.seqPass++;
    // A yoyo needs no rewind, as its return pass plays the members back.
    if (!yoyo) SequenceRewind(s);
    s.completedLoops++;
    if (s.onStepComplete) {
      s.onStepComplete();
      if (!StillRunning(slot)) return;
    }
  }
  const bool forward = !(yoyo && (loop & 1));
  if (!SequenceMoveTo(slot, forward ? local : s.duration - local)) return;
  if (s.onUpdate) {
    s.onUpdate();
    if (!StillRunning(slot)) return;
  }
  if (complete) {
    // The loop above counts only the passes before the last, so the final one is counted here.
    s.completedLoops++;
    if (s.onStepComplete) {
      s.onStepComplete();
      if (!StillRunning(slot)) return;
    }
  }
  s.rendering = false;
  if (!complete) {
    if (s.pendingComplete) {
      s.pendingComplete = false;
      RenderSequence(slot, true);
    }
    return;
  }
  s.completeFired = true;
  if (s.onComplete) {
    s.onComplete();
    if (!StillRunning(slot)) return;
  }
  Finish(slot);
}

// ---------------------------------------------------------------- queries

int TweenSystem::KillTweensOf(const Object* target, bool complete) {
  if (!target) return 0;
  const uint64_t id = target->id();
  int count = 0;
  // Tweens made by the completions run here are not the ones asked about.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t slot = active_[i];
    Record& r = At(slot);
    // Members are passed over because KillRecord would refuse them with a warning. Indexing
    // matters here: completions may append to active_ and move its storage.
    if (!r.alive || r.nested || !r.hasTarget || r.target.id() != id) continue;
    ++count;
    KillRecord(slot, complete);
  }
  return count;
}

int TweenSystem::Kill(int64_t id, bool complete) {
  // Zero is the id of a record that was given none, so it must not match.
  if (id == 0) return 0;
  int count = 0;
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t slot = active_[i];
    Record& r = At(slot);
    if (!r.alive || r.nested || r.id != id) continue;
    ++count;
    KillRecord(slot, complete);
  }
  return count;
}

int TweenSystem::KillAll(bool complete) {
  int count = 0;
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t slot = active_[i];
    Record& r = At(slot);
    if (!r.alive || r.nested) continue;
    // Counts tweens asked to end, including one whose completion waits for its running callback to
    // return.
    ++count;
    KillRecord(slot, complete);
  }
  return count;
}

bool TweenSystem::IsTweening(const Object* target) const {
  if (!target) return false;
  const uint64_t id = target->id();
  for (const uint32_t slot : active_) {
    const Record& r = At(slot);
    // A tween with a dead target stays in the list until an update drops it, so the target is
    // checked here as well.
    if (r.alive && !r.nested && r.hasTarget && r.target.id() == id && !TargetLost(r)) return true;
  }
  return false;
}

int TweenSystem::activeCount() const {
  // The list's size would be too high between sweeps, when it still holds ended tweens and members
  // newly taken by a sequence.
  int count = 0;
  for (const uint32_t slot : active_) {
    const Record& r = At(slot);
    if (r.alive && !r.nested) ++count;
  }
  return count;
}

}  // namespace engine
