// The tween system's bookkeeping for one tween. Internal to the tween module:
// game code holds Tween handles and never sees a record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPath.h"

namespace engine {

class Transform;

namespace tweening {

enum class Kind : uint8_t {
  Callback,  // a delayed call: nothing but time
  Float,
  Vector3,
  Vector4,
  Alpha,  // the alpha of a colour read and written through a getter/setter
  Fill,   // a float kept in [0, 1]
  Move,
  Rotate,
  Scale,
  ShakePosition,
  ShakeRotation,
  Path,
  Sequence,
};

struct SequenceEntry {
  double at = 0.0;
  uint32_t slot = 0;  // member tween, when callback is empty
  uint64_t serial = 0;
  Action callback;
};

/// Variable-size data of a tween, kept in a pool so that its vectors keep
/// their capacity from one tween to the next.
struct Extra {
  std::vector<Vec3> points;  // path waypoints as given; shake turning points
  TweenPath path;
  std::vector<SequenceEntry> entries;
};

inline constexpr uint32_t kNoExtra = 0xffffffffu;

struct Record {
  // Identity and state.
  uint64_t serial = 0;  // 0: the slot is free
  uint64_t bornFrame = 0;
  Kind kind = Kind::Callback;
  bool alive = false;
  bool started = false;
  bool delayDone = false;
  bool paused = false;
  bool completeFired = false;
  bool nested = false;  // a member of a sequence, played by it
  bool hasTarget = false;
  bool ignoreTimeScale = false;
  bool relative = false;
  bool hasFrom = false;
  bool local = false;
  bool snapping = false;
  bool fadeOut = true;
  bool closed = false;
  bool orient = false;
  RotateMode rotateMode = RotateMode::Fast;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  uint8_t axisMask = 7;  // move tweens: bit i set = axis i is driven
  int vibrato = 10;
  int resolution = 10;
  int loops = 1;  // -1: endless
  int64_t completedLoops = 0;
  int64_t id = 0;
  EaseParams easeParams = DefaultEaseParams(kDefaultEase);
  bool rendering = false;        // inside its own update callbacks
  bool pendingComplete = false;  // Complete() was asked for from inside them
  float randomness = 90.0f;

  // Time, in seconds of the tween's clock.
  double duration = 0.0;
  double delay = 0.0;
  double delayElapsed = 0.0;
  double elapsed = 0.0;
  // Sequences: playhead within the current pass and the pass it is in.
  double seqPos = -1.0;
  int64_t seqPass = 0;
  double seqLastAt = 0.0;
  uint64_t parentSerial = 0;

  // Values. Every kind packs its values into four floats.
  Vec4 start{0.0f};
  Vec4 change{0.0f};
  Vec4 goal{0.0f};           // as given: absolute, or an offset when relative
  Vec4 end{0.0f};            // written exactly at the end, so a tween lands on its goal to the bit
  Quat origin = Identity();  // rotation kinds: the rotation at the start

  Ref<Object> target;
  Transform* transform = nullptr;  // valid while target lives (transform kinds)
  uint32_t extra = kNoExtra;

  Action onStart, onUpdate, onStepComplete, onComplete, onKill;
  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  std::function<Vec3()> getVec3;
  std::function<void(const Vec3&)> setVec3;
  std::function<Vec4()> getVec4;
  std::function<void(const Vec4&)> setVec4;
};

}  // namespace tweening
}  // namespace engine
