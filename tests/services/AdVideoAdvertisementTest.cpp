// The second network's adapter: which show results run which completion,
// readiness, and starting the network on demand.
#include "AdFixture.h"

using namespace adtest;
namespace net = AdSandbox::second;

namespace {

using VideoAdsTest = AdFixture;

// Checks the second network's adapter from two sides. One test hands show results straight to its
// completion handlers; the others go through the public show and readiness calls and let game time
// run, so that loading, showing and the next load follow one another. Readiness and rewards
// therefore depend on the order of the Seconds calls. The daily count in CheckDay is shared static
// state, and a rewarded completion raises it together with the callback.
TEST_F(VideoAdsTest, CompletionsByShowResult) {
  struct Row {
    net::ShowResult result;
    int reward, interstitial;
    const char* line;
  };
  // Rewards only for finished videos; interstitials complete in every case.
  const Row rows[] = {
      {net::ShowResult::Finished, 1, 1, "The ad was successfully shown."},
      {net::ShowResult::Skipped, 0, 1, "The ad was skipped before reaching the end."},
      {net::ShowResult::Failed, 0, 1, "The ad failed to be shown."},
  };
  VideoAdvertisement* v = StartVideo();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    // The adapter is started once for the whole table and the count is static. Without this reset
    // the Finished row would leave 1 behind and the Skipped row, which expects 0, would fail.
    CheckDay::NumInDay = 0;
    int reward = 0, interstitial = 0;
    engine::LogCapture log;
    v->rewardCompleteAction = [&] { ++reward; };
    v->HandleRewardShowResult(r.result);
    v->callBackInterstitial = [&] { ++interstitial; };
    v->HandleVideoShowResult(r.result);
    EXPECT_EQ(reward, r.reward);
    EXPECT_EQ(CheckDay::NumInDay, r.reward);
    EXPECT_EQ(interstitial, r.interstitial);
    // Two, because the reward handler and the interstitial handler both log the line for the
    // result they were given.
    EXPECT_EQ(log.Count(r.line), 2);
    EXPECT_EQ(log.lines().front().level,
              r.result == net::ShowResult::Failed ? engine::LogLevel::Error : engine::LogLevel::Info);
  }
}

TEST_F(VideoAdsTest, WatchedSkippedAndNotReady) {
  VideoAdvertisement* v = StartVideo();
  EXPECT_EQ(v->id, "game-42");
  EXPECT_EQ(net::Advertisement::gameId(), "game-42");
  EXPECT_FALSE(v->CheckHasVideoReward()) << "still loading";
  engine::LogCapture log;
  int reward = 0;
  // A refused show must also drop its callback. If it were kept for later, the total at the end
  // would be more than 1.
  v->ShowVideoReward([&] { ++reward; });
  EXPECT_EQ(log.Count("Ads not ready for placement 'rewardedVideo'"), 1);
  EXPECT_EQ(Advert(), nullptr);

  Seconds(1.0);
  ASSERT_TRUE(v->CheckHasVideoReward());
  ASSERT_TRUE(v->CheckHasInterstitial());
  v->ShowVideoReward([&] { ++reward; });
  ASSERT_NE(Advert(), nullptr);
  EXPECT_EQ(Advert()->kind(), AdSandbox::AdKind::Rewarded);
  EXPECT_FALSE(v->CheckHasVideoReward()) << "showing, not ready";
  Seconds(2.0);
  // Two of the three seconds have played, so this counts as a skip and gives no reward.
  Advert()->btnClose->Press();
  EXPECT_EQ(reward, 0) << "skipped a second before the end";
  Seconds(1.0);
  ASSERT_TRUE(v->CheckHasVideoReward()) << "the placement loaded its next video";
  v->ShowVideoReward([&] { ++reward; });
  Seconds(3.1);
  EXPECT_EQ(reward, 1);
  EXPECT_EQ(CheckDay::NumInDay, 1);
}

TEST_F(VideoAdsTest, ReadinessCheckStartsTheNetworkFirst) {
  VideoAdvertisement* v = StartVideo();
  // StartVideo has already started the network, so it is shut down again to reach the state under
  // test. The next check answers false because loading has only just begun, but the call itself
  // starts the network with the adapter's stored id.
  net::Advertisement::Uninitialize();
  ASSERT_FALSE(net::Advertisement::isInitialized());
  EXPECT_FALSE(v->CheckHasInterstitial());
  EXPECT_TRUE(net::Advertisement::isInitialized());
  EXPECT_EQ(net::Advertisement::gameId(), "game-42");
  Seconds(1.0);
  EXPECT_TRUE(v->CheckHasInterstitial());
}

}  // namespace
