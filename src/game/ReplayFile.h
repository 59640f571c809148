// A recorded race: the level (by its name in the list and a hash of its
// file's bytes), the seed of the game's random draws, the build that made
// it, and the player's finger, down or up, at every frame of each round,
// run-length encoded. The game is deterministic, so that is all it takes to
// play the race again exactly.
//
// The file (little-endian; "varint" is LEB128, 7 bits a byte):
//   "KVRP"                      magic
//   u16 version                 kVersion; another version is refused
//   u16 flags                   bit 0: both rounds; bit 1: the player raced alone
//   u64 seed
//   u64 levelHash               ContentHash of the level file's bytes
//   u8 n, n bytes               the level's name in the list ("levels/level_002")
//   u8 n, n bytes               the build's version
//   u8 n, n bytes               the policy that played it ("bot", "hold", ...)
//   u8 rounds                   1 to kMaxRounds
//   per round: u8 firstDown (0 or 1), varint runCount, runCount varints
//              (frames in each run, at least 1; the finger changes state
//              between runs)
//   u64 checksum                ContentHash of every byte before it
// A round holds at most kMaxFrames frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The finger over one round: down or up at each frame, as runs.
struct ReplayInput {
  bool firstDown = false;
  /// Frames in each run; the state flips from one run to the next.
  std::vector<uint32_t> runs;

  /// Appends one frame's state.
  void Add(bool down);
  /// Frames recorded.
  uint64_t frames() const;
  /// The state frame by frame.
  std::vector<bool> Expand() const;
};

struct ReplayFile {
  static constexpr uint16_t kVersion = 1;
  static constexpr int kMaxRounds = 2;
  /// An hour at 60 frames a second.
  static constexpr uint64_t kMaxFrames = 60ull * 3600ull;
  static constexpr size_t kMaxText = 255;

  std::string levelName;
  uint64_t levelHash = 0;
  uint64_t seed = 0;
  std::string build;
  std::string policy;
  bool rounds = false;
  bool alone = false;
  std::vector<ReplayInput> input;

  /// The file's bytes.
  std::string Encode() const;
  /// Reads `bytes` into `out`; false with a message for the player when
  /// they are not a replay this build can play (another format version,
  /// cut short, damaged, sizes past the limits).
  static bool Decode(std::string_view bytes, ReplayFile& out, std::string& error);
};

/// FNV-1a, 64 bits: the level's content hash and the file's checksum.
uint64_t ContentHash(std::string_view bytes);
