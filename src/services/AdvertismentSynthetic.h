// The one entry point the screens use for advertising. The caller names the
// network it prefers; the other one is the fallback, for a network with no
// advert ready as for one whose advert fails to show; the return value says
// which network is showing the advert when the call returns (Null: none).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "services/TypeAds.h"

namespace GameCommon::GameAdvertisment {

class AdvertismentSynthetic : public engine::Component {
 public:
  /// `actionComplete` runs later, once the video was watched to its reward;
  /// `adsNotAvailable` (may be empty) runs when no network could show one:
  /// at once when none has one ready, or later when the video that was
  /// shown failed and no other network had one.
  static TypeAds ShowVideoReward(TypeAds typeAds, engine::Action actionComplete, engine::Action adsNotAvailable);
  /// `actionComplete` runs exactly once: after the interstitial, or when no
  /// network could show one (at once, before the call returns, when none has
  /// one ready).
  static TypeAds ShowInterstitial(TypeAds typeAds, engine::Action actionComplete);
  /// The network a screen asks first: either, with even odds (the game's
  /// random source, so a seeded run draws the same).
  static TypeAds DrawNetwork();
  /// Either network has a reward video ready (the first is asked first).
  static bool CheckHasVideo();
  /// Fewer reward videos than the daily cap were completed today.
  static bool CheckHasVideoOnDay();
};

}  // namespace GameCommon::GameAdvertisment
