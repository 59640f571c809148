/*
 * Routes each request for an advert to one of two networks and reports which one took it. Serve
 * holds the order of trying; the two Show methods give it one closure per network, which checks
 * that the adapter exists and has an advert ready before it hands over the callback and starts the
 * show. A closure that returns false has started nothing, so the other network can be tried.
 */
#include "services/AdvertismentSynthetic.h"

#include "services/AdmodAdvertisement.h"
#include "services/VideoAdvertisement.h"

namespace GameCommon::GameAdvertisment {

namespace {

// Tries the preferred network, then the other; false when neither took it.
template <class First, class Second>
TypeAds Serve(TypeAds preferred, First tryFirst, Second trySecond) {
  if (preferred == TypeAds::VideoAds) {
    if (trySecond()) return TypeAds::VideoAds;
    if (tryFirst()) return TypeAds::Admob;
  } else if (preferred == TypeAds::Admob) {
    if (tryFirst()) return TypeAds::Admob;
    if (trySecond()) return TypeAds::VideoAds;
  }
  // Also reached when `preferred` names neither network; then neither is tried.
  return TypeAds::Null;
}

}  // namespace

TypeAds AdvertismentSynthetic::ShowVideoReward(TypeAds typeAds, engine::Action actionComplete,
                                               engine::Action adsNotAvailable) {
  // The closures capture by reference, which holds because Serve calls them before it returns.
  const TypeAds served = Serve(
      typeAds,
      [&] {
        AdmodAdvertisement* admob = AdmodAdvertisement::Instance();
        if (!admob || !admob->checkHasVideo()) return false;
        admob->ShowVideoReward(actionComplete);
        return true;
      },
      [&] {
        VideoAdvertisement* video = VideoAdvertisement::Instance();
        if (!video || !video->CheckHasVideoReward()) return false;
        // ShowRewardedAd takes no callback, so the action has to be in place before the show
        // starts.
        video->rewardCompleteAction = actionComplete;
        video->ShowRewardedAd();
        return true;
      });
  if (served == TypeAds::Null) engine::Invoke(adsNotAvailable);
  return served;
}

TypeAds AdvertismentSynthetic::ShowInterstitial(TypeAds typeAds, engine::Action actionComplete) {
  const TypeAds served = Serve(
      typeAds,
      [&] {
        AdmodAdvertisement* admob = AdmodAdvertisement::Instance();
        if (!admob || !admob->checkHasInterstitial()) return false;
        admob->ShowInterstitial(actionComplete);
        return true;
      },
      [&] {
        VideoAdvertisement* video = VideoAdvertisement::Instance();
        if (!video || !video->CheckHasInterstitial()) return false;
        video->callBackInterstitial = actionComplete;
        video->ShowInterstitialAd();
        return true;
      });
  // With no advert to wait for, the completion runs here, so a caller that continues its flow from
  // it is not left hanging.
  if (served == TypeAds::Null) engine::Invoke(actionComplete);
  return served;
}

bool AdvertismentSynthetic::CheckHasVideo() {
  if (AdmodAdvertisement* admob = AdmodAdvertisement::Instance(); admob && admob->checkHasVideo()) return true;
  VideoAdvertisement* video = VideoAdvertisement::Instance();
  return video && video->CheckHasVideoReward();
}

// Only the first network's adapter is asked; without it the answer is false.
bool AdvertismentSynthetic::CheckHasVideoOnDay() {
  AdmodAdvertisement* admob = AdmodAdvertisement::Instance();
  return admob && admob->CheckLimitVideo();
}

}  // namespace GameCommon::GameAdvertisment
