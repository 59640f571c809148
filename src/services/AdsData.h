// The two networks' settings, data assets set by the designer: "AdmodData"
// for the first network and "VideoAdsData" for the second. Beside the
// network's own fields each holds the published test identifiers (used when
// `isTest`) and the sandbox's behaviour ("sandbox": load delay, fill rate,
// failure mode, advert lengths), so testers can make a network fail without
// touching code.
#pragma once

#include <string>

#include "services/AdSandbox.h"

namespace engine {
class DataReader;
}

namespace GameCommon::GameAdvertisment {

/// One ad unit of the first network.
struct AdsInfor {
  bool enble = false;     // request this unit as soon as the adapter starts
  std::string idAndroid;  // the unit's identifier
  std::string idIos;      // not used
};

/// The first network's published test identifiers.
struct AdsTestIds {
  std::string app = AdSandbox::first::kTestAppId;
  std::string banner = AdSandbox::first::kTestBannerId;
  std::string interstitial = AdSandbox::first::kTestInterstitialId;
  std::string videoReward = AdSandbox::first::kTestRewardedId;
};

/// Asset "AdmodData".
struct AdsData {
  bool isTest = false;
  std::string idAndroid;
  std::string idIos;
  AdsInfor banner;
  AdsInfor interstitial;
  bool limitVideoEnable = false;  // not read by any operation
  int limitVideoReward = 0;       // daily cap of reward videos
  AdsInfor videoReward;
  AdsTestIds testIds;
  AdSandbox::Settings sandbox;
};

/// Asset "VideoAdsData".
struct VideoAdsData {
  std::string idAndroid;
  std::string idIos;
  std::string placementBanner = "myBanner";
  std::string placementVideo = "video";
  std::string placementVideoReward = "rewardedVideo";
  AdSandbox::Settings sandbox;
};

bool ReadData(engine::DataReader& r, AdsInfor& out);
bool ReadData(engine::DataReader& r, AdsTestIds& out);
bool ReadData(engine::DataReader& r, AdsData& out);
bool ReadData(engine::DataReader& r, VideoAdsData& out);

}  // namespace GameCommon::GameAdvertisment
