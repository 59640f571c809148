// The one entry point the screens use for advertising. The caller names the
// network it prefers; the other one is the fallback; the return value says
// which network took the request (Null: none could).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "services/TypeAds.h"

namespace GameCommon::GameAdvertisment {

class AdvertismentSynthetic : public engine::Component {
 public:
  /// `actionComplete` runs later, once the video was watched to its reward;
  /// `adsNotAvailable` (may be empty) runs at once when no network has one.
  static TypeAds ShowVideoReward(TypeAds typeAds, engine::Action actionComplete, engine::Action adsNotAvailable);
  /// `actionComplete` runs exactly once: after the interstitial, or at once
  /// (before the call returns) when no network has one.
  static TypeAds ShowInterstitial(TypeAds typeAds, engine::Action actionComplete);
  /// Either network has a reward video ready (the first is asked first).
  static bool CheckHasVideo();
  /// Fewer reward videos than the daily cap were completed today.
  static bool CheckHasVideoOnDay();
};

}  // namespace GameCommon::GameAdvertisment
