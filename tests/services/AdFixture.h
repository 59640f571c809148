// A fresh engine with its own settings store, its own asset folder holding
// the two ad networks' assets (written per test, so a test sets the
// sandbox's delay, fill and failure), a fixed calendar day, and helpers to
// start the adapters and watch adverts.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/AdSandbox.h"
#include "services/AdmodAdvertisement.h"
#include "services/AdvertismentSynthetic.h"
#include "services/CheckDay.h"
#include "services/VideoAdvertisement.h"

namespace adtest {

using GameCommon::GameAdvertisment::AdmodAdvertisement;
using GameCommon::GameAdvertisment::AdvertismentSynthetic;
using GameCommon::GameAdvertisment::TypeAds;
using GameCommon::GameAdvertisment::VideoAdvertisement;
using nlohmann::json;

/// Noon on a day of December 2026 (local time), so that neighbouring days
/// stay neighbouring calendar days in every time zone.
inline std::chrono::system_clock::time_point Day(int dayOfMonth) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = dayOfMonth;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

/// Sandbox settings short enough for tests: loads in 0.5 s, adverts of 2 s and 3 s.
inline json Sandbox(const std::string& failure = "none", double fillRate = 1.0, double loadDelay = 0.5) {
  return {{"loadDelay", loadDelay},   {"fillRate", fillRate}, {"failure", failure},
          {"interstitialSeconds", 2}, {"rewardedSeconds", 3}, {"seed", 7}};
}

inline json AdmodAsset(json sandbox = Sandbox(), int cap = 5, bool isTest = false) {
  return {{"isTest", isTest},
          {"idAndroid", "app-real"},
          {"idIos", "app-ios"},
          {"banner", {{"enble", false}, {"idAndroid", "banner-real"}, {"idIos", ""}}},
          {"interstitial", {{"enble", true}, {"idAndroid", "inter-real"}, {"idIos", ""}}},
          {"limitVideoEnable", true},
          {"limitVideoReward", cap},
          {"videoReward", {{"enble", true}, {"idAndroid", "reward-real"}, {"idIos", ""}}},
          {"sandbox", std::move(sandbox)}};
}

inline json VideoAsset(json sandbox = Sandbox()) {
  return {{"idAndroid", "game-42"},
          {"placementVideo", "video"},
          {"placementVideoReward", "rewardedVideo"},
          {"sandbox", std::move(sandbox)}};
}

struct AdFixture : ::testing::Test {
  std::string dir;

  void SetUp() override {
    dir = std::string(KORVANTA_TEST_TMP) + "/ads-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/assets");
    ASSERT_TRUE(engine::Prefs::Open(dir + "/prefs"));
    engine::Assets::SetRoot(dir + "/assets");
    SetDay(24);
    Fresh();
  }
  void TearDown() override {
    engine::Runtime::Reset();
    engine::Assets::SetRoot("");
    engine::Prefs::Close();
    CheckDay::SetClock({});
    CheckDay::ResetForTest();
  }

  /// A new process: a fresh engine, and CheckDay's in-memory count forgotten.
  void Fresh() {
    engine::Runtime::Reset();
    CheckDay::ResetForTest();
  }
  void SetDay(int dayOfMonth) {
    CheckDay::SetClock([t = Day(dayOfMonth)] { return t; });
  }

  void Write(const std::string& name, const json& j) { std::ofstream(dir + "/assets/" + name + ".json") << j.dump(2); }
  AdmodAdvertisement* StartAdmob(const json& asset = AdmodAsset()) {
    Write("AdmodData", asset);
    return engine::GameObject::Create("AdmodAdvertisement")->AddComponent<AdmodAdvertisement>();
  }
  VideoAdvertisement* StartVideo(const json& asset = VideoAsset()) {
    Write("VideoAdsData", asset);
    return engine::GameObject::Create("VideoAdvertisement")->AddComponent<VideoAdvertisement>();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Runtime::Frame(engine::Time::kHeadlessFrame);
  }
  void Seconds(double s) { Frames(int(std::ceil(s / engine::Time::kHeadlessFrame - 1e-6))); }
  static AdSandbox::TestAdvert* Advert() { return AdSandbox::TestAdvert::Current(); }
  /// The network named on the advert on screen; empty when none is up.
  static std::string AdvertNetwork() {
    engine::Transform* label = Advert() ? Advert()->transform()->Find("Network") : nullptr;
    auto* text = label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string();
  }
};

}  // namespace adtest
