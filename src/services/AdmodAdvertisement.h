// The first advertising network's adapter: loads "AdmodData", starts the
// network, keeps one interstitial and one rewarded ad in flight, shows them
// and turns the network's events into the completions the orchestrator
// hands in. The network raises its events on a thread of its own; each is
// queued and handled on the main thread at the start of the next frame, so
// completions, settings writes and screen changes only ever happen there.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Runtime.h"
#include "services/AdSandbox.h"
#include "services/AdsData.h"

namespace GameCommon::GameAdvertisment {

class AdvertismentSynthetic;

/// Events from the network's thread, waiting for the main thread.
class AdEventQueue {
 public:
  enum class Kind {
    InterstitialClosed,
    InterstitialFailedToShow,
    RewardedLoaded,
    RewardedFailedToLoad,
    RewardedOpening,
    RewardedFailedToShow,
    UserEarnedReward,
    RewardedClosed,
  };
  struct Item {
    uint64_t number;  // the network's event number
    Kind kind;
    std::string message;
  };
  /// From a listener, on the network's thread.
  void Push(Kind kind, std::string message = {});
  /// The queued items of events numbered below `end`, in order; later ones stay.
  std::vector<Item> TakeBefore(uint64_t end);

 private:
  std::mutex m_;
  std::deque<Item> items_;
};

class AdmodAdvertisement : public SingletonBindAlive<AdmodAdvertisement> {
 public:
  static inline std::string admob_app_id;
  static inline std::string admob_Banner_id;
  static inline std::string admob_Interstitial_id;
  static inline std::string admob_Reward_id;

  std::shared_ptr<AdSandbox::first::InterstitialAd> interstitial;
  std::shared_ptr<AdSandbox::first::RewardedAd> rewardedAd;
  std::unique_ptr<AdSandbox::first::BannerView> bannerView;
  engine::Action completeVideoReward;
  engine::Action closeInterstial;
  /// What runs instead of the completion when the shown ad fails to show
  /// (the orchestrator's fallback to the next network); empty: nothing for a
  /// rewarded ad, the completion for an interstitial.
  engine::Action failVideoReward;
  engine::Action failInterstitial;
  AdsData adsData;

  /// Called at the start of each handler with its name, on the thread the
  /// handler runs on (for tools and tests that watch the hand-over).
  std::function<void(const char* handler)> onHandler;

  void ActivateAdmob();
  void ShowBanner(AdSandbox::first::AdPosition adPosition);
  void RemoveBanner();
  /// Shows the loaded interstitial; `closeAction` runs once it is over
  /// (watched or closed early), and when it fails to show unless
  /// `failedToShow` is given, which then runs instead. Nothing if none is loaded.
  void ShowInterstitial(engine::Action closeAction, engine::Action failedToShow = nullptr);
  /// Shows the loaded rewarded ad; `complete` runs only when the reward is
  /// earned, `failedToShow` (if given) when the ad fails to show. Nothing if
  /// none is loaded.
  void ShowVideoReward(engine::Action complete, engine::Action failedToShow = nullptr);
  bool checkHasInterstitial();
  bool checkHasVideo();
  bool CheckLimitVideo();

  void HandleOnAdLoaded();
  void HandleInterstitialFailedToShow(const std::string& message);
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void HandleUserEarnedReward();
  void HandleRewardedAdClosed();

  /// Runs the handlers of every event the network raised before this frame
  /// (the pump calls it at the start of each frame).
  void DrainEvents();

  void OnApplicationQuit() override;

 protected:
  void OnAwake() override;

 private:
  void SetupIdAdmob();
  void RequestInterstitial();
  void RequestVideoReward();
  void RequestBanner(AdSandbox::first::AdPosition adPosition);
  void Dispatch(const AdEventQueue::Item& item);
  void Observe(const char* handler) {
    if (onHandler) onHandler(handler);
  }

  std::shared_ptr<AdEventQueue> events_ = std::make_shared<AdEventQueue>();
};

/// Drains the first network's events at the start of each frame, before any
/// component runs.
class AdmodEventPump : public engine::System {
 public:
  int Order() const override { return -10; }
  void BeginFrame() override;
  engine::Ref<AdmodAdvertisement> adapter;
};

}  // namespace GameCommon::GameAdvertisment
