// The second advertising network's adapter: loads "VideoAdsData", starts the
// network with the game's identifier, answers whether its interstitial and
// rewarded placements are ready, shows them and runs the stored completion
// from the show result. The network calls back on the main thread.
#pragma once

#include <string>

#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "services/AdSandbox.h"
#include "services/AdsData.h"

namespace GameCommon::GameAdvertisment {

class VideoAdvertisement : public SingletonBindAlive<VideoAdvertisement> {
 public:
  std::string id;
  engine::Action rewardCompleteAction;
  engine::Action callBackInterstitial;
  /// What runs instead of the completion when the placement fails to show
  /// (the orchestrator's fallback to the next network); empty: nothing for
  /// the rewarded placement, the completion for the interstitial one.
  engine::Action rewardFailedAction;
  engine::Action interstitialFailedAction;
  VideoAdsData adsData;

  bool CheckHasVideoReward();
  bool CheckHasInterstitial();
  /// Stores the completion (runs only for a video watched to the end) and
  /// the failure handler, and shows.
  void ShowVideoReward(engine::Action completeAction, engine::Action failedToShow = nullptr);
  /// Stores the completion (runs once the interstitial is over) and the
  /// failure handler, and shows.
  void ShowInterstitial(engine::Action completeAction, engine::Action failedToShow = nullptr);

  void HandleRewardShowResult(AdSandbox::second::ShowResult result);
  void HandleVideoShowResult(AdSandbox::second::ShowResult result);

 protected:
  void OnAwake() override;

 private:
  void ActiveVideoAds();
  bool CheckReady(const std::string& placement);
  void ShowRewardedAd();
  void ShowInterstitialAd();
};

}  // namespace GameCommon::GameAdvertisment
