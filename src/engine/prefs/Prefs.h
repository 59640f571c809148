// The game's settings store as a static service: one store for the process,
// opened on the player's data directory. Code that reads or writes before
// anything chose a directory gets the default one, opened on first use.
// Kept outside the runtime's systems on purpose: settings outlive scene
// loads and engine resets, as they outlive launches.
#pragma once

#include <climits>
#include <string>
#include <string_view>

#include "engine/prefs/SettingsStore.h"

namespace engine {

class Prefs {
 public:
  /// Opens the store in `dir` (see SettingsStore::Open), closing any open one.
  static bool Open(const std::string& dir);
  /// Closes the store; the next use opens the default directory again.
  static void Close();
  static bool IsOpen();

  /// `$XDG_DATA_HOME/korvanta/` (when set and absolute), else
  /// `$HOME/.local/share/korvanta/`; empty when neither is known. An
  /// override set below takes precedence.
  static std::string DefaultDirectory();
  /// Points first-use opening somewhere else (tests, tools); empty restores
  /// the environment's directory.
  static void DefaultDirectory(std::string dir);

  /// The open store, opening the default directory if none is open.
  static SettingsStore& Store();

  static int GetInt(std::string_view key, int def = 0) { return Store().GetInt(key, def); }
  static float GetFloat(std::string_view key, float def = 0.0f) { return Store().GetFloat(key, def); }
  static std::string GetString(std::string_view key, std::string_view def = {}) { return Store().GetString(key, def); }
  static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
  static int AddInt(std::string_view key, int delta, int lo = INT_MIN, int hi = INT_MAX) {
    return Store().AddInt(key, delta, lo, hi);
  }
  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static void Save() { Store().Save(); }
  /// See SettingsStore::Flush: true when nothing is held back from the file.
  static bool Flush() { return Store().Flush(); }

  /// Writes made while a Group lives reach the file together (see
  /// SettingsStore::BeginGroup): every change that spans several keys is
  /// made inside one, so a kill never leaves half of it saved.
  class Group {
   public:
    Group() { Store().BeginGroup(); }
    ~Group() { Store().EndGroup(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
  };
};

}  // namespace engine
