#include "services/VideoAdvertisement.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "services/CheckDay.h"

using engine::Log;
namespace net = AdSandbox::second;

namespace GameCommon::GameAdvertisment {

void VideoAdvertisement::OnAwake() {
  if (auto data = engine::Assets::Load<VideoAdsData>("VideoAdsData"))
    adsData = *data;
  else
    Log::Info("VideoAdsData could not be loaded: the second network runs with its default placements");
  ActiveVideoAds();
}

void VideoAdvertisement::ActiveVideoAds() {
  id = adsData.idAndroid;
  net::Advertisement::Configure(adsData.sandbox, {{adsData.placementVideo, AdSandbox::AdKind::Interstitial},
                                                  {adsData.placementVideoReward, AdSandbox::AdKind::Rewarded}});
  net::Advertisement::Initialize(id);
}

bool VideoAdvertisement::CheckReady(const std::string& placement) {
  if (!net::Advertisement::isInitialized()) net::Advertisement::Initialize(id);
  return net::Advertisement::IsReady(placement);
}

bool VideoAdvertisement::CheckHasVideoReward() { return CheckReady(adsData.placementVideoReward); }
bool VideoAdvertisement::CheckHasInterstitial() { return CheckReady(adsData.placementVideo); }

void VideoAdvertisement::ShowVideoReward(engine::Action completeAction, engine::Action failedToShow) {
  rewardCompleteAction = std::move(completeAction);
  rewardFailedAction = std::move(failedToShow);
  ShowRewardedAd();
}

void VideoAdvertisement::ShowInterstitial(engine::Action completeAction, engine::Action failedToShow) {
  callBackInterstitial = std::move(completeAction);
  interstitialFailedAction = std::move(failedToShow);
  ShowInterstitialAd();
}

// The result may come after this adapter is gone (an engine reset under a
// showing advert); it is then dropped.
void VideoAdvertisement::ShowRewardedAd() {
  const std::string& placement = adsData.placementVideoReward;
  if (!net::Advertisement::IsReady(placement)) {
    Log::Info("Ads not ready for placement '{}'", placement);
    return;
  }
  net::Advertisement::Show(placement, {[self = engine::Ref<VideoAdvertisement>(this)](net::ShowResult r) {
                             if (self) self->HandleRewardShowResult(r);
                           }});
}

void VideoAdvertisement::ShowInterstitialAd() {
  const std::string& placement = adsData.placementVideo;
  if (!net::Advertisement::IsReady(placement)) {
    Log::Info("Ads not ready for placement '{}'", placement);
    return;
  }
  net::Advertisement::Show(placement, {[self = engine::Ref<VideoAdvertisement>(this)](net::ShowResult r) {
                             if (self) self->HandleVideoShowResult(r);
                           }});
}

// A completion is taken out before it runs, so it runs at most once. A
// failure handler given with the show takes a failed request over (it passes
// the completion on to another network): the completion held here is dropped.
void VideoAdvertisement::HandleRewardShowResult(net::ShowResult result) {
  engine::Action failed = std::exchange(rewardFailedAction, nullptr);
  switch (result) {
    case net::ShowResult::Failed:
      Log::Error("The ad failed to be shown.");
      if (failed) {
        rewardCompleteAction = nullptr;
        failed();
      }
      break;
    case net::ShowResult::Skipped: Log::Info("The ad was skipped before reaching the end."); break;
    case net::ShowResult::Finished:
      Log::Info("The ad was successfully shown.");
      CheckDay::NumInDay += 1;
      engine::Invoke(std::exchange(rewardCompleteAction, nullptr));
      break;
  }
}

// An interstitial is over whether it was watched, skipped or could not be
// shown at all: the caller's completion runs in every case (for a failed
// show through the failure handler, when one was given), so the screen that
// asked for it always moves on.
void VideoAdvertisement::HandleVideoShowResult(net::ShowResult result) {
  engine::Action failed = std::exchange(interstitialFailedAction, nullptr);
  switch (result) {
    case net::ShowResult::Failed: Log::Error("The ad failed to be shown."); break;
    case net::ShowResult::Skipped: Log::Info("The ad was skipped before reaching the end."); break;
    case net::ShowResult::Finished: Log::Info("The ad was successfully shown."); break;
  }
  if (result == net::ShowResult::Failed && failed) {
    callBackInterstitial = nullptr;
    failed();
    return;
  }
  engine::Invoke(std::exchange(callBackInterstitial, nullptr));
}

}  // namespace GameCommon::GameAdvertisment
