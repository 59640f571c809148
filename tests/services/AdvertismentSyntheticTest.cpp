// The ad entry point: preferred network then fallback, Null when neither can
// show, and how often each completion runs.
#include "AdFixture.h"

using namespace adtest;

namespace {

struct Orchestration : AdFixture {
  // Both adapters started; a network that should not be ready fails its loads.
  void Boot(bool admobReady, bool videoReady) { Boot(admobReady ? "none" : "load", videoReady ? "none" : "load"); }
  // Both adapters started with these sandbox failures ("none", "load", "show").
  void Boot(const char* admobFailure, const char* videoFailure) {
    Fresh();
    StartAdmob(AdmodAsset(Sandbox(admobFailure)));
    StartVideo(VideoAsset(Sandbox(videoFailure)));
    Seconds(1.0);  // past both load delays
  }
};

// The two requests report a miss differently: a video has a separate callback for it, an
// interstitial has just its completion.
enum class Kind { Video, Interstitial };

TEST_F(Orchestration, PreferredNetworkThenFallback) {
  struct Row {
    const char* why;
    Kind kind;
    TypeAds preferred;
    bool admobReady, videoReady;
    TypeAds served;
  };
  const Row rows[] = {
      {"preferred first network ready", Kind::Video, TypeAds::Admob, true, true, TypeAds::Admob},
      {"preferred second network ready", Kind::Video, TypeAds::VideoAds, true, true, TypeAds::VideoAds},
      {"first preferred, only the second ready", Kind::Video, TypeAds::Admob, false, true, TypeAds::VideoAds},
      {"second preferred, only the first ready", Kind::Video, TypeAds::VideoAds, true, false, TypeAds::Admob},
      {"neither ready", Kind::Video, TypeAds::Admob, false, false, TypeAds::Null},
      {"Null tries nothing", Kind::Video, TypeAds::Null, true, true, TypeAds::Null},
      {"interstitial: first preferred, only the second ready", Kind::Interstitial, TypeAds::Admob, false, true,
       TypeAds::VideoAds},
      {"interstitial: second preferred, only the first ready", Kind::Interstitial, TypeAds::VideoAds, true, false,
       TypeAds::Admob},
      {"interstitial: preferred first network ready", Kind::Interstitial, TypeAds::Admob, true, true, TypeAds::Admob},
      {"interstitial: neither ready", Kind::Interstitial, TypeAds::VideoAds, false, false, TypeAds::Null},
      {"interstitial: Null tries nothing", Kind::Interstitial, TypeAds::Null, true, true, TypeAds::Null},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Boot(r.admobReady, r.videoReady);
    int completed = 0, notAvailable = 0;
    TypeAds served{};
    if (r.kind == Kind::Video)
      served = AdvertismentSynthetic::ShowVideoReward(
          r.preferred, [&] { ++completed; }, [&] { ++notAvailable; });
    else
      served = AdvertismentSynthetic::ShowInterstitial(r.preferred, [&] { ++completed; });
    EXPECT_EQ(served, r.served);
    if (r.served == TypeAds::Null) {
      EXPECT_EQ(Advert(), nullptr) << "nothing is shown";
      // A missing video says so at once; a missing interstitial completes at once.
      EXPECT_EQ(notAvailable, r.kind == Kind::Video ? 1 : 0);
      EXPECT_EQ(completed, r.kind == Kind::Interstitial ? 1 : 0) << "before the call returned";
    } else {
      ASSERT_NE(Advert(), nullptr);
      EXPECT_EQ(completed, 0) << "nothing completes while the advert is up";
    }
    Seconds(4.0);  // the advert plays to its end by itself
    EXPECT_EQ(Advert(), nullptr);
    EXPECT_EQ(completed, r.served == TypeAds::Null && r.kind == Kind::Video ? 0 : 1);
    EXPECT_EQ(notAvailable, r.served == TypeAds::Null && r.kind == Kind::Video ? 1 : 0);
    EXPECT_EQ(CheckDay::NumInDay, r.kind == Kind::Video && r.served != TypeAds::Null ? 1 : 0);
  }
}

TEST_F(Orchestration, NullWithNothingGivenIsHarmless) {
  Boot(false, false);
  // With neither network ready, the video request would report through its second callback and the
  // interstitial through its completion. Both are null here, so both paths have to cope with an
  // empty function.
  EXPECT_EQ(AdvertismentSynthetic::ShowVideoReward(TypeAds::Admob, nullptr, nullptr), TypeAds::Null);
  EXPECT_EQ(AdvertismentSynthetic::ShowInterstitial(TypeAds::Admob, nullptr), TypeAds::Null);
  // Gives a call deferred to a later frame the chance to run while the test is still watching.
  Seconds(1.0);
}

// However an interstitial ends, the screen that asked moves on exactly once.
TEST_F(Orchestration, InterstitialCompletesExactlyOnceHoweverItEnds) {
  enum class End { Watched, Skipped, FailsToShow };
  struct Row {
    const char* why;
    TypeAds network;
    End end;
    TypeAds returned;  // the first network reports a failed show a frame later, the second at once
  };
  const Row rows[] = {
      {"first network, watched", TypeAds::Admob, End::Watched, TypeAds::Admob},
      {"first network, closed early", TypeAds::Admob, End::Skipped, TypeAds::Admob},
      {"first network, fails to show", TypeAds::Admob, End::FailsToShow, TypeAds::Admob},
      {"second network, watched", TypeAds::VideoAds, End::Watched, TypeAds::VideoAds},
      {"second network, closed early", TypeAds::VideoAds, End::Skipped, TypeAds::VideoAds},
      {"second network, fails to show", TypeAds::VideoAds, End::FailsToShow, TypeAds::Null},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Fresh();
    const std::string failure = r.end == End::FailsToShow ? "show" : "none";
    // Only the network under test can serve.
    StartAdmob(AdmodAsset(Sandbox(r.network == TypeAds::Admob ? failure : "load")));
    StartVideo(VideoAsset(Sandbox(r.network == TypeAds::VideoAds ? failure : "load")));
    Seconds(1.0);
    int completed = 0;
    EXPECT_EQ(AdvertismentSynthetic::ShowInterstitial(r.network, [&] { ++completed; }), r.returned);
    if (r.end == End::Skipped) {
      Seconds(0.5);
      ASSERT_NE(Advert(), nullptr);
      Advert()->btnClose->Press();
    }
    Seconds(4.0);
    EXPECT_EQ(completed, 1);
    // A later interstitial from the same network has its own completion; the
    // first one never runs again.
    Seconds(1.0);
    int second = 0;
    AdvertismentSynthetic::ShowInterstitial(r.network, [&] { ++second; });
    Seconds(4.0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(second, 1);
  }
}

// An advert that fails to show is passed over like a network without one:
// the other network shows the request if it has an advert ready; only when
// none could show does the request end as if nothing was there (the
// not-available action for a video, the completion for an interstitial).
TEST_F(Orchestration, AShowThatFailsGoesOnToTheOtherNetwork) {
  struct Row {
    const char* why;
    Kind kind;
    TypeAds preferred;
    const char* admobFailure;
    const char* videoFailure;
    TypeAds returned;     // showing when the call returns
    const char* shownBy;  // the network whose advert plays; empty: none
  };
  const Row rows[] = {
      {"video: first fails to show, second ready", Kind::Video, TypeAds::Admob, "show", "none", TypeAds::Admob,
       "VideoAds"},
      {"video: second fails to show, first ready", Kind::Video, TypeAds::VideoAds, "none", "show", TypeAds::Admob,
       "Admob"},
      {"video: first fails to show, second has none", Kind::Video, TypeAds::Admob, "show", "load", TypeAds::Admob, ""},
      {"video: both fail to show, first preferred", Kind::Video, TypeAds::Admob, "show", "show", TypeAds::Admob, ""},
      {"video: both fail to show, second preferred", Kind::Video, TypeAds::VideoAds, "show", "show", TypeAds::Admob,
       ""},
      {"interstitial: first fails to show, second ready", Kind::Interstitial, TypeAds::Admob, "show", "none",
       TypeAds::Admob, "VideoAds"},
      {"interstitial: second fails to show, first ready", Kind::Interstitial, TypeAds::VideoAds, "none", "show",
       TypeAds::Admob, "Admob"},
      {"interstitial: first fails to show, second has none", Kind::Interstitial, TypeAds::Admob, "show", "load",
       TypeAds::Admob, ""},
      {"interstitial: both fail to show", Kind::Interstitial, TypeAds::VideoAds, "show", "show", TypeAds::Admob, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Boot(r.admobFailure, r.videoFailure);
    const bool shown = *r.shownBy != '\0';
    int completed = 0, notAvailable = 0;
    TypeAds returned{};
    if (r.kind == Kind::Video)
      returned = AdvertismentSynthetic::ShowVideoReward(
          r.preferred, [&] { ++completed; }, [&] { ++notAvailable; });
    else
      returned = AdvertismentSynthetic::ShowInterstitial(r.preferred, [&] { ++completed; });
    EXPECT_EQ(returned, r.returned);
    Frames(2);  // the first network's failure is handled on the frame after the show
    EXPECT_EQ(AdvertNetwork(), shown ? std::string(r.shownBy) + " sandbox network" : "");
    EXPECT_EQ(notAvailable, r.kind == Kind::Video && !shown ? 1 : 0) << "said as soon as the last show failed";
    EXPECT_EQ(completed, r.kind == Kind::Interstitial && !shown ? 1 : 0);
    Seconds(4.0);  // the advert plays to its end by itself
    EXPECT_EQ(Advert(), nullptr);
    EXPECT_EQ(completed, r.kind == Kind::Video && !shown ? 0 : 1);
    EXPECT_EQ(notAvailable, r.kind == Kind::Video && !shown ? 1 : 0);
    EXPECT_EQ(CheckDay::NumInDay, r.kind == Kind::Video && shown ? 1 : 0);
  }
}

TEST_F(Orchestration, CheckHasVideoAsksTheFirstNetworkFirst) {
  Boot(false, true);
  AdmodAdvertisement* admob = AdmodAdvertisement::Instance();
  // The failed load leaves an ad object that is not loaded. Holding a copy keeps that object
  // alive, so a new one cannot reuse its address and the comparison below is meaningful.
  auto before = admob->rewardedAd;
  EXPECT_TRUE(AdvertismentSynthetic::CheckHasVideo()) << "the second network has one";
  EXPECT_NE(admob->rewardedAd, before) << "the first network was asked and started a new load";
  Boot(false, false);
  EXPECT_FALSE(AdvertismentSynthetic::CheckHasVideo());
}

TEST_F(Orchestration, DailyCapIsStrictlyLess) {
  for (int cap : {0, 2}) {
    SCOPED_TRACE(cap);
    Fresh();
    StartAdmob(AdmodAsset(Sandbox(), cap));
    StartVideo();
    Seconds(1.0);
    engine::LogCapture log;
    EXPECT_EQ(AdvertismentSynthetic::CheckHasVideoOnDay(), cap > 0);
    EXPECT_EQ(log.Count("video in day = 0    limitvideo = " + std::to_string(cap)), 1);
    // Two videos watched to the end, one on each network.
    for (TypeAds t : {TypeAds::Admob, TypeAds::VideoAds}) {
      EXPECT_EQ(AdvertismentSynthetic::ShowVideoReward(
                    t, [] {}, nullptr),
                t);
      Seconds(4.0);
      Seconds(1.0);  // the next one loads
    }
    EXPECT_EQ(CheckDay::NumInDay, 2);
    EXPECT_FALSE(AdvertismentSynthetic::CheckHasVideoOnDay());
  }
}

}  // namespace
