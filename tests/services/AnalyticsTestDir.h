// A fresh folder per test for the analytics tests, and the shared fixture
// that leaves the process-wide service closed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/AnalyticsService.h"

namespace analytics_test {

inline std::string FreshDir() {
  namespace fs = std::filesystem;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir =
      fs::path(KORVANTA_TEST_TMP) / "analytics" / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

inline std::vector<std::string> Names(const EventLog& log) {
  std::vector<std::string> out;
  for (const auto& r : log.ReadAll()) out.push_back(r.name);
  return out;
}

struct Analytics : ::testing::Test {
  std::string dir = FreshDir();
  void TearDown() override { AnalyticsService::Shutdown(); }
};

}  // namespace analytics_test
