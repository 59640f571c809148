// The first network's adapter: identifiers, what it requests and when,
// rewards, and the hand-over of the network's thread events to the main
// thread.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "AdFixture.h"

using namespace adtest;
namespace net = AdSandbox::first;

namespace {

using AdmodTest = AdFixture;

TEST_F(AdmodTest, TestIdentifiersWhenIsTest) {
  for (bool isTest : {true, false}) {
    SCOPED_TRACE(isTest);
    Fresh();
    AdmodAdvertisement* a = StartAdmob(AdmodAsset(Sandbox(), 5, isTest));
    if (isTest) {
      EXPECT_EQ(AdmodAdvertisement::admob_app_id, net::kTestAppId);
      EXPECT_EQ(AdmodAdvertisement::admob_Banner_id, net::kTestBannerId);
      EXPECT_EQ(AdmodAdvertisement::admob_Interstitial_id, net::kTestInterstitialId);
      EXPECT_EQ(AdmodAdvertisement::admob_Reward_id, net::kTestRewardedId);
    } else {
      EXPECT_EQ(AdmodAdvertisement::admob_app_id, "app-real");
      EXPECT_EQ(AdmodAdvertisement::admob_Banner_id, "banner-real");
      EXPECT_EQ(AdmodAdvertisement::admob_Interstitial_id, "inter-real");
      EXPECT_EQ(AdmodAdvertisement::admob_Reward_id, "reward-real");
    }
    ASSERT_TRUE(a->interstitial && a->rewardedAd);
    EXPECT_EQ(a->rewardedAd->unitId(), AdmodAdvertisement::admob_Reward_id) << "the units are requested with them";
    Seconds(1.0);
    a->ShowVideoReward([] {});
    ASSERT_NE(Advert(), nullptr);
    EXPECT_EQ(Advert()
                  ->gameObject()
                  ->transform()
                  ->Find("Card")
                  ->Find("Unit")
                  ->gameObject()
                  ->GetComponent<engine::Text>()
                  ->text(),
              "Unit: " + AdmodAdvertisement::admob_Reward_id);
  }
}

TEST_F(AdmodTest, UnitsNotEnabledAreRequestedByTheFirstCheck) {
  json asset = AdmodAsset();
  asset["interstitial"]["enble"] = false;
  asset["videoReward"]["enble"] = false;
  AdmodAdvertisement* a = StartAdmob(asset);
  EXPECT_FALSE(a->interstitial) << "nothing requested at start";
  EXPECT_FALSE(a->rewardedAd);
  EXPECT_FALSE(a->checkHasInterstitial()) << "just requested, not loaded yet";
  EXPECT_FALSE(a->checkHasVideo());
  ASSERT_TRUE(a->interstitial && a->rewardedAd);
  Seconds(1.0);
  EXPECT_TRUE(a->checkHasInterstitial());
  EXPECT_TRUE(a->checkHasVideo());
}

TEST_F(AdmodTest, RewardOnlyWhenWatchedToTheEnd) {
  AdmodAdvertisement* a = StartAdmob();
  Seconds(1.0);
  int rewarded = 0;
  engine::LogCapture log;
  a->ShowVideoReward([&] { ++rewarded; });
  ASSERT_NE(Advert(), nullptr);
  auto shown = a->rewardedAd;
  Seconds(1.0);
  Advert()->btnClose->Press();  // closed with two of three seconds to go
  Seconds(0.1);
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(CheckDay::NumInDay, 0);
  EXPECT_EQ(log.Count("HandleRewardedAdClosed event received"), 1);
  EXPECT_NE(a->rewardedAd, shown) << "the next one started loading";
  EXPECT_FALSE(a->rewardedAd->IsLoaded());
  Seconds(1.0);
  ASSERT_TRUE(a->rewardedAd->IsLoaded());

  a->ShowVideoReward([&] { ++rewarded; });
  Seconds(3.0);
  EXPECT_EQ(rewarded, 0) << "the reward comes with the frame after the end";
  Seconds(0.1);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(CheckDay::NumInDay, 1);
}

TEST_F(AdmodTest, LoadFailuresAreLoggedAndNothingShows) {
  struct Row {
    const char* why;
    json sandbox;
    const char* line;
  };
  const Row rows[] = {
      {"failure set to load", Sandbox("load"),
       "HandleRewardedAdFailedToLoad event received with message: Load failure set in the sandbox"},
      {"no fill", Sandbox("none", 0.0), "HandleRewardedAdFailedToLoad event received with message: No fill"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Fresh();
    engine::LogCapture log;
    AdmodAdvertisement* a = StartAdmob(AdmodAsset(r.sandbox));
    Seconds(1.0);
    EXPECT_EQ(log.Count(r.line), 1);
    EXPECT_FALSE(a->checkHasVideo());
    EXPECT_FALSE(a->checkHasInterstitial());
    a->ShowVideoReward([] {});
    EXPECT_EQ(Advert(), nullptr) << "a show without a loaded ad does nothing";
  }
}

TEST_F(AdmodTest, FillRateIsDrawnFromTheSandboxSeed) {
  // Half the loads fill; the same seed gives the same sequence.
  auto sequence = [&] {
    Fresh();
    AdmodAdvertisement* a = StartAdmob(AdmodAsset(Sandbox("none", 0.5, 0.0)));
    std::string s;
    for (int i = 0; i < 40; ++i) {
      a->checkHasVideo();
      Frames(1);
      s += a->rewardedAd->IsLoaded() ? '1' : '0';
      a->rewardedAd.reset();
    }
    return s;
  };
  const std::string first = sequence();
  EXPECT_EQ(sequence(), first);
  const auto fills = std::count(first.begin(), first.end(), '1');
  EXPECT_GT(fills, 5);
  EXPECT_LT(fills, 35);
}

// The network raises thousands of events on its own thread while the game
// keeps running frames; every one is handled, in the frame after it was
// raised, and only ever on the main thread.
TEST_F(AdmodTest, ThreadEventsAreAllHandledOnTheMainThread) {
  AdmodAdvertisement* a = StartAdmob(AdmodAsset(Sandbox("none", 1.0, 0.0)));
  const std::thread::id main = std::this_thread::get_id();
  std::mutex m;
  std::vector<std::thread::id> threads;
  std::atomic<int> loaded{0}, failed{0};
  a->onHandler = [&](const char* h) {
    {
      std::lock_guard lock(m);
      threads.push_back(std::this_thread::get_id());
    }
    if (std::string_view(h) == "HandleRewardedAdLoaded") ++loaded;
    if (std::string_view(h) == "HandleRewardedAdFailedToLoad") ++failed;
  };
  Frames(2);  // the loads requested at start are done
  const int startLoaded = loaded;
  constexpr int kRounds = 10, kPerRound = 300;
  for (int round = 0; round < kRounds; ++round) {
    // Every check finds no loaded ad and requests a new one, leaving the
    // last one to finish its load; all of them report.
    for (int i = 0; i < kPerRound; ++i) {
      a->rewardedAd.reset();
      a->checkHasVideo();
    }
    Frames(1);  // the loads finish: kPerRound events go to the network's thread
    Frames(1);  // and are handled at the start of this frame
    EXPECT_EQ(loaded - startLoaded, (round + 1) * kPerRound) << "round " << round;
  }
  // Some that fail, from a network told to fail its loads.
  AdSandbox::Settings failing;
  failing.loadDelay = 0.0;
  failing.failure = AdSandbox::Failure::Load;
  net::MobileAds::Configure(failing);
  for (int i = 0; i < kPerRound; ++i) {
    a->rewardedAd.reset();
    a->checkHasVideo();
  }
  Frames(2);
  EXPECT_EQ(failed.load(), kPerRound);
  EXPECT_EQ(loaded - startLoaded, kRounds * kPerRound);
  std::lock_guard lock(m);
  EXPECT_EQ(int(threads.size()), startLoaded + kRounds * kPerRound + kPerRound);
  EXPECT_EQ(std::count(threads.begin(), threads.end(), main), std::ptrdiff_t(threads.size()))
      << "no handler ran on the network's thread";
  EXPECT_NE(net::MobileAds::ThreadId(), main) << "the events did come from another thread";
}

}  // namespace
