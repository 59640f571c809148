#include "services/AdmodAdvertisement.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "services/CheckDay.h"

using engine::Log;
namespace net = AdSandbox::first;

namespace GameCommon::GameAdvertisment {

void AdEventQueue::Push(Kind kind, std::string message) {
  const uint64_t number = net::MobileAds::CurrentEvent();
  std::lock_guard lock(m_);
  items_.push_back({number, kind, std::move(message)});
}

std::vector<AdEventQueue::Item> AdEventQueue::TakeBefore(uint64_t end) {
  std::vector<Item> out;
  std::lock_guard lock(m_);
  while (!items_.empty() && items_.front().number < end) {
    out.push_back(std::move(items_.front()));
    items_.pop_front();
  }
  return out;
}

void AdmodAdvertisement::OnAwake() {
  if (auto data = engine::Assets::Load<AdsData>("AdmodData"))
    adsData = *data;
  else
    Log::Info("AdmodData could not be loaded: the first network runs without its units");
  engine::Runtime::GetSystem<AdmodEventPump>().adapter = this;
  ActivateAdmob();
}

void AdmodAdvertisement::ActivateAdmob() {
  SetupIdAdmob();
  net::MobileAds::Configure(adsData.sandbox);
  net::MobileAds::Initialize([] {});
  if (adsData.interstitial.enble) RequestInterstitial();
  if (adsData.videoReward.enble) RequestVideoReward();
  CheckDay::LoadData();
}

void AdmodAdvertisement::SetupIdAdmob() {
  if (adsData.isTest) {
    admob_app_id = adsData.testIds.app;
    admob_Banner_id = adsData.testIds.banner;
    admob_Interstitial_id = adsData.testIds.interstitial;
    admob_Reward_id = adsData.testIds.videoReward;
  } else {
    admob_app_id = adsData.idAndroid;
    admob_Banner_id = adsData.banner.idAndroid;
    admob_Interstitial_id = adsData.interstitial.idAndroid;
    admob_Reward_id = adsData.videoReward.idAndroid;
  }
}

// The listeners run on the network's thread: they only queue. The queue is
// shared, so an ad object that outlives this adapter still has somewhere to
// put its events.
void AdmodAdvertisement::RequestInterstitial() {
  using K = AdEventQueue::Kind;
  interstitial = std::make_shared<net::InterstitialAd>(admob_Interstitial_id);
  auto q = events_;
  interstitial->OnAdClosed += [q] { q->Push(K::InterstitialClosed); };
  // Not only closing ends an interstitial: one that fails to show must
  // complete as well, or the screen that asked would wait for ever.
  interstitial->OnAdFailedToShow += [q](std::string m) { q->Push(K::InterstitialFailedToShow, std::move(m)); };
  interstitial->LoadAd(net::AdRequest{});
}

void AdmodAdvertisement::RequestVideoReward() {
  using K = AdEventQueue::Kind;
  rewardedAd = std::make_shared<net::RewardedAd>(admob_Reward_id);
  auto q = events_;
  rewardedAd->OnAdLoaded += [q] { q->Push(K::RewardedLoaded); };
  rewardedAd->OnAdFailedToLoad += [q](std::string m) { q->Push(K::RewardedFailedToLoad, std::move(m)); };
  rewardedAd->OnAdOpening += [q] { q->Push(K::RewardedOpening); };
  rewardedAd->OnAdFailedToShow += [q](std::string m) { q->Push(K::RewardedFailedToShow, std::move(m)); };
  rewardedAd->OnUserEarnedReward += [q] { q->Push(K::UserEarnedReward); };
  rewardedAd->OnAdClosed += [q] { q->Push(K::RewardedClosed); };
  rewardedAd->LoadAd(net::AdRequest{});
}

void AdmodAdvertisement::RequestBanner(net::AdPosition adPosition) {
  bannerView.reset();
  bannerView = std::make_unique<net::BannerView>(admob_Banner_id, adPosition);
  bannerView->LoadAd(net::AdRequest{});
}

void AdmodAdvertisement::ShowBanner(net::AdPosition adPosition) { RequestBanner(adPosition); }
void AdmodAdvertisement::RemoveBanner() { bannerView.reset(); }

void AdmodAdvertisement::ShowInterstitial(engine::Action closeAction, engine::Action failedToShow) {
  if (!interstitial || !interstitial->IsLoaded()) return;
  closeInterstial = std::move(closeAction);
  failInterstitial = std::move(failedToShow);
  interstitial->Show();
}

void AdmodAdvertisement::ShowVideoReward(engine::Action complete, engine::Action failedToShow) {
  if (!rewardedAd || !rewardedAd->IsLoaded()) return;
  completeVideoReward = std::move(complete);
  failVideoReward = std::move(failedToShow);
  rewardedAd->Show();
}

bool AdmodAdvertisement::checkHasInterstitial() {
  if (!interstitial || !interstitial->IsLoaded()) RequestInterstitial();
  return interstitial->IsLoaded();
}

bool AdmodAdvertisement::checkHasVideo() {
  if (!rewardedAd || !rewardedAd->IsLoaded()) RequestVideoReward();
  return rewardedAd->IsLoaded();
}

bool AdmodAdvertisement::CheckLimitVideo() {
  Log::Info("video in day = {}    limitvideo = {}", CheckDay::NumInDay, adsData.limitVideoReward);
  return CheckDay::NumInDay < adsData.limitVideoReward;
}

// A completion is taken out before it runs, so no later event (a stray
// close, a failure after a close) can run it a second time.
void AdmodAdvertisement::HandleOnAdLoaded() {
  Observe("HandleOnAdLoaded");
  Log::Info("HandleAdLoaded event received");
  RequestInterstitial();
  failInterstitial = nullptr;
  engine::Invoke(std::exchange(closeInterstial, nullptr));
}

// A failure handler given with the show takes the request over (it passes
// the completion on to another network, or runs it): the completion held
// here is dropped, so it still runs exactly once.
void AdmodAdvertisement::HandleInterstitialFailedToShow(const std::string& message) {
  Observe("HandleInterstitialFailedToShow");
  Log::Info("HandleInterstitialFailedToShow event received with message: {}", message);
  RequestInterstitial();
  if (engine::Action failed = std::exchange(failInterstitial, nullptr)) {
    closeInterstial = nullptr;
    failed();
    return;
  }
  engine::Invoke(std::exchange(closeInterstial, nullptr));
}

void AdmodAdvertisement::HandleRewardedAdLoaded() {
  Observe("HandleRewardedAdLoaded");
  Log::Info("HandleRewardedAdLoaded event received");
}

void AdmodAdvertisement::HandleRewardedAdFailedToLoad(const std::string& message) {
  Observe("HandleRewardedAdFailedToLoad");
  Log::Info("HandleRewardedAdFailedToLoad event received with message: {}", message);
}

void AdmodAdvertisement::HandleRewardedAdOpening() {
  Observe("HandleRewardedAdOpening");
  Log::Info("HandleRewardedAdOpening event received");
}

void AdmodAdvertisement::HandleRewardedAdFailedToShow(const std::string& message) {
  Observe("HandleRewardedAdFailedToShow");
  Log::Info("HandleRewardedAdFailedToShow event received with message: {}", message);
  if (engine::Action failed = std::exchange(failVideoReward, nullptr)) {
    completeVideoReward = nullptr;
    failed();
  }
}

void AdmodAdvertisement::HandleUserEarnedReward() {
  Observe("HandleUserEarnedReward");
  CheckDay::NumInDay += 1;
  engine::Invoke(std::exchange(completeVideoReward, nullptr));
}

void AdmodAdvertisement::HandleRewardedAdClosed() {
  Observe("HandleRewardedAdClosed");
  Log::Info("HandleRewardedAdClosed event received");
  failVideoReward = nullptr;
  RequestVideoReward();
}

void AdmodAdvertisement::Dispatch(const AdEventQueue::Item& item) {
  using K = AdEventQueue::Kind;
  switch (item.kind) {
    case K::InterstitialClosed: return HandleOnAdLoaded();
    case K::InterstitialFailedToShow: return HandleInterstitialFailedToShow(item.message);
    case K::RewardedLoaded: return HandleRewardedAdLoaded();
    case K::RewardedFailedToLoad: return HandleRewardedAdFailedToLoad(item.message);
    case K::RewardedOpening: return HandleRewardedAdOpening();
    case K::RewardedFailedToShow: return HandleRewardedAdFailedToShow(item.message);
    case K::UserEarnedReward: return HandleUserEarnedReward();
    case K::RewardedClosed: return HandleRewardedAdClosed();
  }
}

// Exactly the events the network was given before this frame are handled
// in this frame, whatever the thread's timing: handling goes on while the
// thread is still raising and stops once it has raised all of them; events
// given during the frame wait for the next one. So a run with the same inputs
// sees the same completions on the same frames.
void AdmodAdvertisement::DrainEvents() {
  const uint64_t end = net::MobileAds::Posted();
  for (;;) {
    const uint64_t raised = net::MobileAds::Raised();
    for (const auto& item : events_->TakeBefore(end)) {
      if (!alive()) return;  // a completion may have torn the adapter down
      Dispatch(item);
    }
    if (raised >= end) return;
    if (!net::MobileAds::WaitRaised(raised, 2.0)) {
      Log::Info("The first ad network's thread did not answer; its events wait for the next frame");
      return;
    }
  }
}

void AdmodAdvertisement::OnApplicationQuit() { CheckDay::SaveData(); }

void AdmodEventPump::BeginFrame() {
  if (adapter) adapter->DrainEvents();
}

}  // namespace GameCommon::GameAdvertisment
