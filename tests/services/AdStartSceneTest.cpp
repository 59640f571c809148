// The ad adapters in the game itself: started by the start scene with the
// shipped settings, kept across scene loads as single copies, serving
// adverts, and saving the day's count when the app quits.
#include "AdFixture.h"
#include "content/Content.h"
#include "engine/platform/Application.h"
#include "game/GameManager.h"

using namespace adtest;

namespace {

struct AdStartScene : AdFixture {
  void SetUp() override {
    AdFixture::SetUp();
    engine::Assets::SetRoot(KORVANTA_ASSET_DIR);  // the shipped AdmodData and VideoAdsData
    engine::Application::Reset();
    content::RegisterContent();
  }
  void TearDown() override {
    engine::Application::Reset();
    AdFixture::TearDown();
  }
};

TEST_F(AdStartScene, AdaptersLiveForTheWholeRun) {
  engine::LogCapture log;
  engine::SceneManager::LoadScene(int(SceneId::Loading));
  Seconds(2.0);
  AdmodAdvertisement* admob = AdmodAdvertisement::Instance();
  VideoAdvertisement* video = VideoAdvertisement::Instance();
  ASSERT_TRUE(admob && video);
  EXPECT_EQ(AdmodAdvertisement::admob_Reward_id, AdSandbox::first::kTestRewardedId)
      << "the shipped asset is in test mode";
  EXPECT_TRUE(AdvertismentSynthetic::CheckHasVideo());

  // Watch one video, then the game scene reloads twice and the start scene once.
  int paid = 0;
  EXPECT_EQ(AdvertismentSynthetic::ShowVideoReward(
                TypeAds::VideoAds, [&] { ++paid; }, nullptr),
            TypeAds::VideoAds);
  Seconds(16.0);
  EXPECT_EQ(paid, 1);
  engine::SceneManager::LoadScene(int(SceneId::GameScene));
  Frames(2);
  engine::SceneManager::LoadScene(int(SceneId::StartScene));
  Frames(2);
  EXPECT_EQ(AdmodAdvertisement::Instance(), admob) << "the first copy stays";
  EXPECT_EQ(VideoAdvertisement::Instance(), video);
  for (const char* cls : {"AdmodAdvertisement", "VideoAdvertisement"})
    EXPECT_EQ(log.Count(std::string("[MonoSingleton] Class GameCommon.GameAdvertisment.") + cls +
                        " is initialized multiple times"),
              1)
        << "the second copy removed itself";
  EXPECT_EQ(CheckDay::NumInDay, 1) << "the second copies did not load the day again";

  int done = 0;
  EXPECT_EQ(AdvertismentSynthetic::ShowInterstitial(TypeAds::Admob, [&] { ++done; }), TypeAds::Admob);
  Seconds(6.0);
  EXPECT_EQ(done, 1);

  engine::Application::Quit();
  EXPECT_EQ(engine::Prefs::GetInt("countInDay"), 1);
}

}  // namespace
