// The two advertising networks as local sandboxes that behave like their
// SDKs' test mode: adverts load after a delay, fill at a set rate, fail on
// demand, and show as a full-screen test advert with a countdown and a close
// button. Nothing leaves the machine.
//
// AdSandbox::first is shaped like a typical mobile ads SDK: ad objects per
// unit identifier (InterstitialAd, RewardedAd, BannerView) whose events are
// raised on the network's own thread, never on the game's. Callers must hand
// them over to the main thread before touching game state.
//
// AdSandbox::second is shaped like a placement-based video SDK: initialise
// with a game identifier, ask whether a placement is ready, show it with a
// result callback (Failed, Skipped or Finished), all on the main thread.
//
// Timing is on the engine's unscaled clock (adverts play while the game is
// paused, and headless runs play them on the virtual clock); whether a load
// fills is drawn from the sandbox's own seeded generator, so a run with the
// same settings gives the same adverts and the game's random draws are left
// alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/ui/BackHandler.h"

namespace engine {
class DataReader;
class Button;
class Image;
class Text;
}  // namespace engine

namespace AdSandbox {

/// What a tester can make a network do ("failure" in the data assets).
enum class Failure {
  None,  // adverts load (at the fill rate) and show
  Load,  // every load fails
  Show,  // adverts load but every show fails
};

/// Sandbox behaviour of one network, read from its data asset ("sandbox").
struct Settings {
  double loadDelay = 1.0;  // real seconds from a load request to its result
  double fillRate = 1.0;   // chance in [0, 1] that a load gets an advert
  Failure failure = Failure::None;
  double interstitialSeconds = 5.0;  // length of an interstitial's countdown
  double rewardedSeconds = 15.0;     // length of a rewarded video; the reward needs all of it
  uint32_t seed = 1;                 // seeds the fill draws
};
bool ReadData(engine::DataReader& r, Settings& out);

enum class AdKind { Banner, Interstitial, Rewarded };

/// How a test advert ended.
enum class AdvertEnd {
  Finished,  // the countdown ran out: watched to the end
  Closed,    // closed before the end (skipped), or torn down
};

/// The full-screen test advert: its own canvas above every screen, labelled
/// "Test advert" with the network's name, the kind, the unit, a countdown
/// ring and a close button. It ends itself when the countdown runs out, so a
/// run that nobody watches (the simulator, tests) plays through it. Back
/// (Escape, a phone's back button) closes it as its close button does, and
/// never reaches the screens under it.
class TestAdvert : public engine::Component, public engine::IBackHandler {
 public:
  /// Opens an advert; `onEnd` runs once, on the main thread, when it ends.
  static TestAdvert* Open(const std::string& network, AdKind kind, const std::string& unitId, double seconds,
                          std::function<void(AdvertEnd)> onEnd);
  /// The advert on screen, if any.
  static TestAdvert* Current();

  /// The close button: ends the advert now (as skipped unless it had finished).
  void Close();
  double remaining() const { return remaining_; }
  AdKind kind() const { return kind_; }

  engine::Ref<engine::Text> txtCountdown;
  engine::Ref<engine::Text> txtStatus;
  engine::Ref<engine::Image> imgRing;
  engine::Ref<engine::Button> btnClose;

  void Update() override;
  void OnDestroy() override;
  bool OnBack() override;
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  void Refresh();
  void End(AdvertEnd how);

  AdKind kind_ = AdKind::Interstitial;
  double seconds_ = 0.0;
  double remaining_ = 0.0;
  int shownSecond_ = -1;
  bool ended_ = false;
  std::function<void(AdvertEnd)> onEnd_;
};

/// Ticks both sandboxes at the start of each frame (load results fall due
/// here, on the main thread, so they happen on the same frame in every run).
class SandboxClock : public engine::System {
 public:
  int Order() const override { return -20; }
  void BeginFrame() override;
  void OnReset() override;
};

// ---------------------------------------------------------------------------
namespace first {

/// A listener list whose listeners run on the network's thread.
template <class... A>
class NetEvent {
 public:
  void operator+=(std::function<void(A...)> fn) {
    std::lock_guard lock(m_);
    fns_.push_back(std::move(fn));
  }
  void Raise(A... a) {
    std::vector<std::function<void(A...)>> fns;
    {
      std::lock_guard lock(m_);
      fns = fns_;
    }
    for (auto& f : fns) f(a...);
  }

 private:
  std::mutex m_;
  std::vector<std::function<void(A...)>> fns_;
};

struct AdRequest {};

/// The network's process-wide state and its thread.
class MobileAds {
 public:
  /// Sandbox behaviour (from the adapter's data asset); before Initialize.
  static void Configure(const Settings& s);
  static const Settings& settings();
  /// Starts the network; `onInitComplete` runs on the network's thread.
  static void Initialize(std::function<void()> onInitComplete);
  static bool initialized();

  /// Events handed to the network's thread, and those it has finished
  /// raising (all listeners returned). Raised() reaches Posted() shortly.
  static uint64_t Posted();
  static uint64_t Raised();
  /// Waits until Raised() differs from `seen`; false after `timeoutSeconds`.
  static bool WaitRaised(uint64_t seen, double timeoutSeconds);
  /// The network's thread (a default id before it started).
  static std::thread::id ThreadId();
  /// On the network's thread, inside a listener: the number of the event
  /// being raised (events are numbered from 0 in posting order).
  static uint64_t CurrentEvent();

  /// Runs `task` on the network's thread (the sandbox's own use).
  static void Post(std::function<void()> task);
  /// Back to a network that was never started (also drops pending loads).
  static void Reset();
};

/// What interstitials and rewarded ads share: one load, one show.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  const std::string& unitId() const { return unitId_; }
  /// Starts loading; OnAdLoaded or OnAdFailedToLoad follow.
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return state_ == State::Loaded; }
  /// Shows a loaded ad; an ad that is not loaded raises OnAdFailedToShow.
  void Show();
  /// Drops the ad; a load in flight reports nothing more.
  void Destroy();

  NetEvent<> OnAdLoaded;
  NetEvent<std::string> OnAdFailedToLoad;
  NetEvent<> OnAdOpening;
  NetEvent<std::string> OnAdFailedToShow;
  NetEvent<> OnAdClosed;

  /// The sandbox's load result (main thread).
  void FinishLoad();

 protected:
  FullScreenAd(std::string unitId, AdKind kind) : unitId_(std::move(unitId)), kind_(kind) {}
  virtual void RaiseEarned() {}

 private:
  enum class State { Empty, Loading, Loaded, Showing, Used, Destroyed };
  std::string unitId_;
  AdKind kind_;
  State state_ = State::Empty;
};

class InterstitialAd : public FullScreenAd {
 public:
  explicit InterstitialAd(std::string unitId) : FullScreenAd(std::move(unitId), AdKind::Interstitial) {}
};

class RewardedAd : public FullScreenAd {
 public:
  explicit RewardedAd(std::string unitId) : FullScreenAd(std::move(unitId), AdKind::Rewarded) {}
  /// Raised (before OnAdClosed) only when the video was watched to the end.
  NetEvent<> OnUserEarnedReward;

 protected:
  void RaiseEarned() override { OnUserEarnedReward.Raise(); }
};

enum class AdPosition { Top, Bottom };

/// A standard-size banner strip labelled as a test banner.
class BannerView {
 public:
  BannerView(std::string unitId, AdPosition position) : unitId_(std::move(unitId)), position_(position) {}
  ~BannerView() { Destroy(); }
  void LoadAd(const AdRequest& request);
  void Destroy();
  bool IsShown() const;

 private:
  std::string unitId_;
  AdPosition position_;
  engine::Ref<engine::GameObject> strip_;
};

/// Identifiers the network publishes for test mode: any app may use them.
inline constexpr const char* kTestAppId = "sandbox-test~app";
inline constexpr const char* kTestBannerId = "sandbox-test/banner";
inline constexpr const char* kTestInterstitialId = "sandbox-test/interstitial";
inline constexpr const char* kTestRewardedId = "sandbox-test/rewarded";

}  // namespace first

// ---------------------------------------------------------------------------
namespace second {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

/// A placement the network's dashboard would hold: its id and what it shows.
struct Placement {
  std::string id;
  AdKind kind = AdKind::Interstitial;
};

class Advertisement {
 public:
  /// Sandbox behaviour and the placements of the game; before Initialize.
  static void Configure(const Settings& s, std::vector<Placement> placements);
  /// Starts the network for a game; every configured placement starts loading.
  static void Initialize(const std::string& gameId, bool testMode = false);
  static bool isInitialized();
  static const std::string& gameId();
  static bool IsReady(const std::string& placementId);
  /// Shows a ready placement. The callback runs when the advert ends, or at
  /// once with Failed when the placement is not ready or the show fails.
  static void Show(const std::string& placementId, const ShowOptions& options);
  /// Back to not initialised, keeping the configuration (as after a
  /// restart of the network's library).
  static void Uninitialize();
  /// Back to a network that was never configured nor initialised.
  static void Reset();
};

}  // namespace second

}  // namespace AdSandbox
