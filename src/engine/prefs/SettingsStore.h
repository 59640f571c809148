// The settings store: a small persistent key-value table of ints, floats and
// strings in one SQLite file (`prefs.db`) under a directory the caller picks.
// Every write is committed durably before the call returns, so a crash or a
// kill never loses a write that had returned. A damaged file is moved aside
// and a fresh store started; a store that cannot be opened at all keeps its
// values in memory for the run, so the game always has somewhere to write.
// Main thread only; other processes may open the same file safely.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
 public:
  /// The file name inside the store's directory.
  static constexpr const char* kFileName = "prefs.db";

  SettingsStore();
  ~SettingsStore();
  SettingsStore(SettingsStore&&) noexcept;
  SettingsStore& operator=(SettingsStore&&) noexcept;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// Opens `dir`/prefs.db, creating the directory and the file if missing.
  /// Closes whatever was open before. A damaged file is renamed to
  /// `prefs.db.damaged-<UTC time>` (with its -wal and -shm) and one error is
  /// logged. Returns false when the store could not be backed by a file; it
  /// then keeps values in memory until closed, and an error has been logged.
  bool Open(const std::string& dir);
  /// Finalizes the connection. Until the next Open, reads give defaults and
  /// writes are dropped.
  void Close();

  /// True when values go to a file (false when closed or in memory).
  bool persistent() const;
  /// The database file, empty unless persistent.
  const std::string& path() const;

  /// A missing key, or a key holding another type, reads as `def`.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;

  /// Replaces the key's value and type. Floats round-trip bit for bit
  /// (NaN comes back as a NaN). A failed write is logged with its key.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  /// True if the key holds a value of any type.
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  /// A flush point for callers that expect one; writes are already durable.
  void Save();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
