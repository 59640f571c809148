/*
 * Fills the two networks' settings structs from a data reader, with one ReadData overload per
 * struct. Each overload chains its reads with &&, so the first read that returns false ends the
 * chain and the fields after it keep the values they had before the call.
 */
#include "services/AdsData.h"

#include "engine/assets/DataReader.h"

namespace GameCommon::GameAdvertisment {

bool ReadData(engine::DataReader& r, AdsInfor& out) {
  return r.Opt("enble", out.enble) && r.Opt("idAndroid", out.idAndroid) && r.Opt("idIos", out.idIos);
}

bool ReadData(engine::DataReader& r, AdsTestIds& out) {
  return r.Opt("app", out.app) && r.Opt("banner", out.banner) && r.Opt("interstitial", out.interstitial) &&
         r.Opt("videoReward", out.videoReward);
}

bool ReadData(engine::DataReader& r, AdsData& out) {
  // limitVideoReward is the one field read with Get, which also takes the bounds 0 and 1000000;
  // videoReward, testIds and sandbox come after it.
  return r.Opt("isTest", out.isTest) && r.Opt("idAndroid", out.idAndroid) && r.Opt("idIos", out.idIos) &&
         r.Opt("banner", out.banner) && r.Opt("interstitial", out.interstitial) &&
         r.Opt("limitVideoEnable", out.limitVideoEnable) &&
         r.Get("limitVideoReward", out.limitVideoReward, 0, 1000000) && r.Opt("videoReward", out.videoReward) &&
         r.Opt("testIds", out.testIds) && r.Opt("sandbox", out.sandbox);
}

bool ReadData(engine::DataReader& r, VideoAdsData& out) {
  return r.Opt("idAndroid", out.idAndroid) && r.Opt("idIos", out.idIos) &&
         r.Opt("placementBanner", out.placementBanner) && r.Opt("placementVideo", out.placementVideo) &&
         r.Opt("placementVideoReward", out.placementVideoReward) && r.Opt("sandbox", out.sandbox);
}

}  // namespace GameCommon::GameAdvertisment
