#include "services/AdvertismentSynthetic.h"

#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "services/AdmodAdvertisement.h"
#include "services/VideoAdvertisement.h"

namespace GameCommon::GameAdvertisment {

namespace {

enum class Kind { Video, Interstitial };

// One request on its way from network to network.
struct Request {
  Kind kind;
  engine::Action complete;      // the video watched to its reward, or the interstitial over
  engine::Action nothingShown;  // no network could show it
};

bool Ready(Kind kind, TypeAds network) {
  if (network == TypeAds::Admob) {
    AdmodAdvertisement* admob = AdmodAdvertisement::Instance();
    return admob && (kind == Kind::Video ? admob->checkHasVideo() : admob->checkHasInterstitial());
  }
  VideoAdvertisement* video = VideoAdvertisement::Instance();
  return video && (kind == Kind::Video ? video->CheckHasVideoReward() : video->CheckHasInterstitial());
}

void Show(const Request& r, TypeAds network, engine::Action failedToShow) {
  if (network == TypeAds::Admob) {
    AdmodAdvertisement* admob = AdmodAdvertisement::Instance();
    if (r.kind == Kind::Video)
      admob->ShowVideoReward(r.complete, std::move(failedToShow));
    else
      admob->ShowInterstitial(r.complete, std::move(failedToShow));
  } else {
    VideoAdvertisement* video = VideoAdvertisement::Instance();
    if (r.kind == Kind::Video)
      video->ShowVideoReward(r.complete, std::move(failedToShow));
    else
      video->ShowInterstitial(r.complete, std::move(failedToShow));
  }
}

// Offers the request to the networks in `order`: the first that is ready
// shows it. An advert that then fails to show is treated like a network
// without one: the request goes on to the networks after it (the first
// network reports the failure on the frame after the show, the second before
// Show returns), and when none is left `nothingShown` runs. Returns the
// network showing the advert now, Null when none is.
TypeAds Offer(const std::shared_ptr<const Request>& r, std::vector<TypeAds> order) {
  while (!order.empty()) {
    const TypeAds network = order.front();
    order.erase(order.begin());
    if (!Ready(r->kind, network)) continue;
    struct Attempt {
      bool inShowCall = true;
      TypeAds showing;
    };
    auto attempt = std::make_shared<Attempt>(Attempt{true, network});
    Show(*r, network, [r, order, attempt] {
      const TypeAds next = Offer(r, order);
      if (attempt->inShowCall) attempt->showing = next;
    });
    attempt->inShowCall = false;
    return attempt->showing;
  }
  engine::Invoke(r->nothingShown);
  return TypeAds::Null;
}

// The preferred network first, the other one second; Null offers to none.
std::vector<TypeAds> Order(TypeAds preferred) {
  if (preferred == TypeAds::Admob) return {TypeAds::Admob, TypeAds::VideoAds};
  if (preferred == TypeAds::VideoAds) return {TypeAds::VideoAds, TypeAds::Admob};
  return {};
}

}  // namespace

TypeAds AdvertismentSynthetic::ShowVideoReward(TypeAds typeAds, engine::Action actionComplete,
                                               engine::Action adsNotAvailable) {
  auto r = std::make_shared<const Request>(Request{Kind::Video, std::move(actionComplete), std::move(adsNotAvailable)});
  return Offer(r, Order(typeAds));
}

TypeAds AdvertismentSynthetic::ShowInterstitial(TypeAds typeAds, engine::Action actionComplete) {
  // The caller always moves on: with no interstitial shown the completion runs by itself.
  auto r = std::make_shared<const Request>(Request{Kind::Interstitial, actionComplete, std::move(actionComplete)});
  return Offer(r, Order(typeAds));
}

TypeAds AdvertismentSynthetic::DrawNetwork() {
  return engine::Random::Range(0, 2) == 1 ? TypeAds::VideoAds : TypeAds::Admob;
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
