// Data assets: JSON files under the asset folder, loaded by name into typed
// records. A name is a relative path without extension ("AssetDataCache",
// "levels/level_001"). A file that fails to load is logged once with its
// file and the offending field, and the caller gets none.
//
// Files are read at bounded cost: only regular files (a named pipe or a
// device never blocks or floods the game), at most kMaxFileBytes, in one
// read into one buffer that the parser reads in place.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/DataReader.h"
#include "engine/core/Log.h"

namespace engine {

class Assets {
 public:
  /// The largest data asset read. The largest real asset is a level (a
  /// pretty-printed bonus level with a few hundred coins is about 50 KB; a
  /// course of ~40 roads and ~60 traps about 20 KB), so 1 MiB leaves room
  /// many times over while keeping the parsed tree (several times the text)
  /// to tens of megabytes at worst.
  static constexpr size_t kMaxFileBytes = size_t(1) << 20;
  /// JSON nested deeper than this is refused while parsing (real assets
  /// nest four levels).
  static constexpr int kMaxDepth = 64;

  /// The asset folder: the one given to SetRoot, else the environment
  /// variable KORVANTA_ASSETS (a relative value is taken from the working
  /// directory), else the one the build was made from.
  static const std::string& Root();
  /// Points the game at another asset folder; an empty value goes back to
  /// KORVANTA_ASSETS or the build's folder.
  static void SetRoot(std::string dir);
  /// The file a name stands for; empty if the name is not a safe relative name.
  static std::string PathOf(const std::string& name);
  /// True when the name stands for a regular file (never opens it, so a
  /// named pipe cannot block the caller).
  static bool Exists(const std::string& name);
  /// Parsed JSON, or none with the reason in `error`.
  static std::optional<nlohmann::json> LoadJson(const std::string& name, std::string* error = nullptr);

  /// The whole of a regular file of at most kMaxFileBytes, or none with
  /// "<path>: <reason>" in `error` (missing, a symlink loop, not a regular
  /// file, too large, unreadable).
  static std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);
  /// Parses JSON text held in memory; a failure gives
  /// "<file>: not valid JSON at line L, column C: <reason>".
  static std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& file,
                                                 std::string* error = nullptr);

  /// Reads a parsed value through ReadData(DataReader&, T&) without logging;
  /// the reason (file and field) goes to `error`.
  template <class T>
  static std::optional<T> Read(const nlohmann::json& j, const std::string& file, std::string* error = nullptr) {
    DataReader r(j, file);
    T out{};
    if (!ReadData(r, out) || !r.ok()) {
      if (error) *error = r.error().empty() ? file + ": invalid" : r.error();
      return std::nullopt;
    }
    return out;
  }

  /// Loads and reads a record through its ReadData(DataReader&, T&). On
  /// failure the reason (file and field) is logged and, when asked, kept in
  /// `error`.
  template <class T>
  static std::optional<T> Load(const std::string& name, std::string* error = nullptr) {
    std::string err;
    std::optional<T> out;
    if (auto j = LoadJson(name, &err)) out = Read<T>(*j, PathOf(name), &err);
    if (!out) {
      Log::Error("{}", err);
      if (error) *error = std::move(err);
    }
    return out;
  }
};

}  // namespace engine
