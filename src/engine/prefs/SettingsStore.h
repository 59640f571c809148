// The settings store: a small persistent key-value table of ints, floats and
// strings in one SQLite file (`prefs.db`) under a directory the caller picks.
//
// What it promises:
// - A write the file takes is committed durably before the call returns, so
//   a crash or a kill never loses it.
// - A write the file refuses (disk full, another process keeping the file
//   locked, a read-only folder) is never dropped: it is held in memory for
//   the run, reads (and HasKey) see it, and it is retried at later writes
//   and at Flush/Save/Close/destruction until the file takes it. Held
//   changes reach the file together in one transaction, with the same result
//   as making them one by one in order. One error is logged when holding
//   starts.
// - A run never writes over a save it has not read. A file that can be read
//   but not written (a full disk, a read-only folder) is opened read-only:
//   the saved values show, and this run's changes are held and later written
//   over them. A file that cannot even be read leaves the store in memory,
//   trying it again later; changes made meanwhile were made without seeing
//   the saved values, so once the file opens they fill in only keys it does
//   not hold, and only additions (AddInt) are applied to saved values.
// - Writes made inside a Group reach the file in one transaction: after a
//   kill at any moment the file holds all of them or none.
// - While the file keeps refusing, retries wait a few milliseconds at most
//   and back off, so a stuck file does not stall every frame that writes; a
//   write to a file that was fine waits out a briefly busy file as before.
// - Nothing already on disk is lost or damaged. A damaged file is moved
//   aside and a fresh store started.
// Main thread only; other processes may open the same file safely.
#pragma once

#include <climits>
#include <cstddef>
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
  /// then keeps values in memory, an error has been logged, and the file is
  /// tried again later (at reads and writes, backing off, and at Flush). An
  /// empty `dir` gives a store that lives in memory only.
  bool Open(const std::string& dir);
  /// Tries once more to save what is held in memory, then finalizes the
  /// connection; changes that still cannot be saved are logged as lost.
  /// Until the next Open, reads give defaults and writes are dropped.
  void Close();

  /// True when a file backs the store and takes writes (false when closed,
  /// in memory or read-only); some changes may still be held in memory, see
  /// pendingWrites().
  bool persistent() const;
  /// True while a save file is there that the store could not read: what it
  /// reads are this run's values and defaults, not the player's.
  bool unread() const;
  /// True when every change so far is in the file.
  bool saving() const;
  /// Why the file does not take changes now (empty while saving()).
  const std::string& problem() const;
  /// The database file, empty unless persistent.
  const std::string& path() const;

  /// A missing key, or a key holding another type, reads as `def`. An
  /// integer stored beyond the int range reads as the nearest int; a number
  /// stored as text (a hand edit) reads as that number. A value that cannot
  /// be read as its type reads as `def`, and one line names the key.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;

  /// Replaces the key's value and type. Floats round-trip bit for bit
  /// (NaN comes back as a NaN). A write the file refuses is held in memory
  /// (see above).
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  /// Adds `delta` to the int under `key` (missing: 0), held to [lo, hi],
  /// and returns the new value. Unlike a SetInt of a sum, an addition made
  /// before the file could be read is applied to the saved value.
  int AddInt(std::string_view key, int delta, int lo = INT_MIN, int hi = INT_MAX);

  /// True if the key holds a value of any type.
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  /// Tries now, whatever the back-off, to write what is held in memory (and,
  /// for a store that fell back to memory, to open its file first), waiting
  /// out a busy file as a normal write does. True when nothing is held back
  /// from a file; false when closed or with no file to write to.
  bool Flush();
  /// Tries the file again if the back-off allows, waiting a frame's worth at
  /// most: for a caller that watches saving() without writing. True while
  /// saving().
  bool Poll();
  /// The same as Flush, for callers that expect a flush point.
  void Save();
  /// Changes held in memory that the file has not taken yet (a DeleteAll
  /// counts as one; several writes to one key count once).
  size_t pendingWrites() const;

  /// Starts a group of writes; groups nest, and the outermost EndGroup
  /// writes the whole group in one transaction (or holds it whole in memory
  /// when the file refuses it). Reads inside the group see its writes.
  void BeginGroup();
  void EndGroup();

  /// A group for one scope.
  class Group {
   public:
    explicit Group(SettingsStore& store) : store_(&store) { store_->BeginGroup(); }
    ~Group() { store_->EndGroup(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

   private:
    SettingsStore* store_;
  };

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
