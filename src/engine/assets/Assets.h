// Data assets: JSON files under the asset folder, loaded by name into typed
// records. A name is a relative path without extension ("AssetDataCache",
// "levels/level_001"). A file that fails to load is logged once with its
// file and the offending field, and the caller gets none.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "engine/assets/DataReader.h"
#include "engine/core/Log.h"

namespace engine {

class Assets {
 public:
  /// The asset folder (defaults to the one the build was made from).
  static const std::string& Root();
  static void SetRoot(std::string dir);
  /// The file a name stands for; empty if the name is not a safe relative name.
  static std::string PathOf(const std::string& name);
  static bool Exists(const std::string& name);
  /// Parsed JSON, or none with the reason in `error`.
  static std::optional<nlohmann::json> LoadJson(const std::string& name, std::string* error = nullptr);

  /// Loads and reads a record through its ReadData(DataReader&, T&). On
  /// failure the reason (file and field) is logged and, when asked, kept in
  /// `error`.
  template <class T>
  static std::optional<T> Load(const std::string& name, std::string* error = nullptr) {
    std::string err;
    auto fail = [&](std::string why) -> std::optional<T> {
      Log::Error("{}", why);
      if (error) *error = std::move(why);
      return std::nullopt;
    };
    auto j = LoadJson(name, &err);
    if (!j) return fail(err);
    DataReader r(*j, PathOf(name));
    T out{};
    if (!ReadData(r, out) || !r.ok()) return fail(r.error().empty() ? PathOf(name) + ": invalid" : r.error());
    return out;
  }
};

}  // namespace engine
