// Which advertising network serves a request. The names double as the text
// of the ad analytics events ("Admob", "VideoAds").
#pragma once

#include <cstdint>
#include <string>

namespace GameCommon::GameAdvertisment {

enum class TypeAds : int32_t {
  Null = 0,      // no network: nothing could be shown
  Admob = 1,     // the first network
  VideoAds = 2,  // the second network
};

inline std::string ToString(TypeAds t) {
  switch (t) {
    case TypeAds::Admob: return "Admob";
    case TypeAds::VideoAds: return "VideoAds";
    case TypeAds::Null: break;
  }
  return "Null";
}

}  // namespace GameCommon::GameAdvertisment
