// Keeps a windowed game to the display's refresh rate whether or not the
// swap waits for it. Without vsync (Xvfb, some drivers, SDL's offscreen
// driver) a light screen would otherwise render hundreds of frames a second
// and keep every core busy, which on a phone is a flat battery.
//
// Once per frame, after presenting, EndFrame measures how long the frame
// took since the previous EndFrame returned and sleeps what is left of one
// refresh period. A frame that already lasted (nearly) a whole period gets
// no sleep: either presenting waited for the display (vsync holds, and a
// second wait would halve the rate) or the frame is simply slow.
//
// The wait aims at a deadline that advances by exactly one period per
// frame, so a sleep that overshoots is taken off the next one and the rate
// does not drift below the refresh rate. A frame that ends past its
// deadline moves the deadline to now: late frames are not made up with a
// burst of short ones.
//
// Headless runs never use one: they keep their virtual clock.
#pragma once

#include <cstdint>

namespace engine {

class FramePacer {
 public:
  /// Where the pacer reads the time and waits. Tests pass one that waits on paper.
  class Clock {
   public:
    virtual ~Clock() = default;
    /// Seconds on a monotonic clock.
    virtual double Now() = 0;
    /// Blocks for about `seconds` (more is allowed, as real sleeps do).
    virtual void Sleep(double seconds) = 0;
  };
  /// The steady clock and the thread's sleep.
  static Clock& SteadyClock();

  /// The rate used when the display does not say (or says something unusable).
  static constexpr double kDefaultHz = 60.0;
  /// Reported rates below this are taken as unknown.
  static constexpr double kMinHz = 20.0;
  /// A frame that lasted this share of a period or more was paced by the
  /// display (or is slow) and gets no sleep. The margin absorbs the jitter
  /// of a swap that wakes at the display's refresh.
  static constexpr double kPacedShare = 0.9;

  explicit FramePacer(Clock& clock = SteadyClock(), double refreshHz = 0.0);

  /// The display's refresh rate in Hz; 0 (unknown) or below kMinHz gives kDefaultHz.
  void refreshRate(double hz);
  double refreshRate() const { return hz_; }
  /// Seconds per refresh.
  double period() const { return period_; }

  /// Call right after presenting a frame. Sleeps the rest of the frame's
  /// period; returns the seconds it asked the clock to sleep (0 on the first
  /// call, which only starts the count).
  double EndFrame();
  /// Forgets the schedule: the next EndFrame starts the count again (after
  /// a stall the pacer should not, e.g. a long load).
  void Restart() { started_ = false; }

  /// Frames that ended without a sleep because they already filled a period.
  uint64_t fullFrames() const { return fullFrames_; }
  /// Frames that slept.
  uint64_t sleptFrames() const { return sleptFrames_; }

 private:
  Clock* clock_;
  double hz_ = kDefaultHz;
  double period_ = 1.0 / kDefaultHz;
  bool started_ = false;
  double frameStart_ = 0.0;  // when the previous EndFrame returned
  double deadline_ = 0.0;    // when the previous frame was due to end
  uint64_t fullFrames_ = 0;
  uint64_t sleptFrames_ = 0;
};

}  // namespace engine
