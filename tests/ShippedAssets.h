// Tests that boot the whole game on levels of their own: a fresh folder per
// test with a copy of the shipped settings assets (catalogues, service
// settings) and no level list, which the test then writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testassets {

/// `<test-tmp>/<prefix>-<test name>`, emptied, with `assets/levels/` inside
/// and every shipped top-level asset but the level list copied into `assets/`.
inline std::string FreshGameFolder(const std::string& prefix, const std::string& shippedRoot) {
  namespace fs = std::filesystem;
  const std::string dir = std::string(KORVANTA_TEST_TMP) + "/" + prefix + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(dir);
  fs::create_directories(dir + "/assets/levels");
  for (const auto& e : fs::directory_iterator(shippedRoot))
    if (e.is_regular_file() && e.path().extension() == ".json" && e.path().stem() != "AssetDataCache")
      fs::copy_file(e.path(), dir + "/assets/" + e.path().filename().string());
  return dir;
}

}  // namespace testassets
