/*
 * Turns a replay into a compact byte string and back. The layout is a four-byte mark, version,
 * flags, seed, level hash, three short texts, the rounds' run-length input and a checksum over all
 * of it. Encode and Decode must list the fields in the same order and widths, and a layout change
 * needs a new kVersion. Decode checks mark, version and checksum before it reads any other field,
 * and a Reader keeps the first error for the caller.
 */
#include "game/ReplayFile.h"

#include <cstring>

namespace {

void PutU8(std::string& out, uint8_t v) { out.push_back(char(v)); }
// Writes the low byte first whatever the machine's byte order: 0x0102 in two bytes becomes 02 01.
void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes AC
// 02. Zero still takes one byte.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(char((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(char(v));
}
// The length goes in one byte, so kMaxText must not exceed 255. Longer text is cut.
void PutText(std::string& out, const std::string& s) {
  const size_t n = std::min(s.size(), ReplayFile::kMaxText);
  PutU8(out, uint8_t(n));
  out.append(s, 0, n);
}

// Reads the file front to back; the first failure sticks and names what
// was being read.
struct Reader {
  explicit Reader(std::string_view bytes) : in(bytes) {}
  std::string_view in;
  size_t at = 0;
  std::string error;

  bool Fail(const std::string& what) {
    if (error.empty()) error = what;
    return false;
  }
  // The position moves only on success. Each char passes through uint8_t first, since a negative
  // char would otherwise fill the higher bits with ones.
  bool Le(uint64_t& v, int bytes, const char* what) {
    if (in.size() - at < size_t(bytes)) return Fail(std::string("the file ends inside ") + what);
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    at += size_t(bytes);
    return true;
  }
  // Undoes PutVarint: AC 02 gives 44 + (2 << 7) = 300. Ten bytes cover 64 bits, so a tenth that
  // still announces another is refused.
  bool Varint(uint64_t& v, const char* what) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= in.size()) return Fail(std::string("the file ends inside ") + what);
      const uint8_t b = uint8_t(in[at++]);
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return Fail(std::string(what) + " is not a number");
  }
  bool Text(std::string& s, const char* what) {
    uint64_t n = 0;
    if (!Le(n, 1, what)) return false;
    if (in.size() - at < n) return Fail(std::string("the file ends inside ") + what);
    s.assign(in.substr(at, size_t(n)));
    at += size_t(n);
    return true;
  }
};

}  // namespace

// The 64-bit FNV-1a hash. The cast to uint8_t keeps the result the same whether char is signed or
// not. Changing the hash would make Decode refuse replays already saved.
uint64_t ContentHash(std::string_view bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : bytes) {
    h ^= uint8_t(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

// Stores the length of each stretch of equal frames, with only the first state kept: down, down,
// up gives firstDown true and runs 2, 1.
void ReplayInput::Add(bool down) {
  if (runs.empty()) {
    firstDown = down;
    runs.push_back(1);
    return;
  }
  // States alternate from run to run, so an odd number of runs means the current one has the first
  // run's state.
  const bool last = (runs.size() % 2 == 1) ? firstDown : !firstDown;
  if (last == down)
    ++runs.back();
  else
    runs.push_back(1);
}

uint64_t ReplayInput::frames() const {
  uint64_t n = 0;
  for (uint32_t r : runs) n += r;
  return n;
}

// The reverse of Add: 2, 1 with firstDown true gives down, down, up.
std::vector<bool> ReplayInput::Expand() const {
  std::vector<bool> out;
  out.reserve(size_t(frames()));
  bool state = firstDown;
  for (uint32_t r : runs) {
    out.insert(out.end(), r, state);
    state = !state;
  }
  return out;
}

// The round count takes one byte. A replay without rounds can be encoded, but Decode refuses it.
std::string ReplayFile::Encode() const {
  std::string out = "KVRP";
  PutLe(out, kVersion, 2);
  PutLe(out, (rounds ? 1u : 0u) | (alone ? 2u : 0u), 2);
  PutLe(out, seed, 8);
  PutLe(out, levelHash, 8);
  PutText(out, levelName);
  PutText(out, build);
  PutText(out, policy);
  PutU8(out, uint8_t(input.size()));
  for (const ReplayInput& round : input) {
    PutU8(out, round.firstDown ? 1 : 0);
    PutVarint(out, round.runs.size());
    for (uint32_t r : round.runs) PutVarint(out, r);
  }
  // The hash is taken before its own bytes are appended, so it covers everything from the mark to
  // the last run.
  PutLe(out, ContentHash(out), 8);
  return out;
}

// Fills a local replay and moves it to out at the very end, so a failure leaves out unchanged and
// sets only error.
bool ReplayFile::Decode(std::string_view bytes, ReplayFile& out, std::string& error) {
  Reader r(bytes);
  auto done = [&](bool ok) {
    error = ok ? "" : r.error;
    return ok;
  };
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "KVRP", 4) != 0)
    return done(r.Fail("this is not a Korvanta replay"));
  r.at = 4;
  uint64_t version = 0, flags = 0;
  if (!r.Le(version, 2, "the format version")) return done(false);
  // Tested ahead of the checksum, so a replay of another format is reported as that and not as
  // damaged.
  if (version != kVersion)
    return done(r.Fail("the replay is of format version " + std::to_string(version) + "; this build plays version " +
                       std::to_string(kVersion)));
  // The checksum is known once the version is: it covers every byte before it.
  if (bytes.size() < 12) return done(r.Fail("the file ends inside its header"));
  uint64_t stored = 0;
  Reader tail(bytes.substr(bytes.size() - 8));
  tail.Le(stored, 8, "the checksum");
  if (ContentHash(bytes.substr(0, bytes.size() - 8)) != stored)
    return done(r.Fail("the replay is damaged or cut short (its checksum does not match)"));
  // The checksum is cut off the readable range, so no field can run into it and the last test can
  // demand that every byte was used.
  r.in = bytes.substr(0, bytes.size() - 8);

  ReplayFile f;
  uint64_t count = 0;
  // The reads stop at the first failure and follow the order in which Encode writes.
  if (!r.Le(flags, 2, "the flags") || !r.Le(f.seed, 8, "the seed") || !r.Le(f.levelHash, 8, "the level's hash") ||
      !r.Text(f.levelName, "the level's name") || !r.Text(f.build, "the build's version") ||
      !r.Text(f.policy, "the player's policy") || !r.Le(count, 1, "the round count"))
    return done(false);
  // Only the two lowest bits have a meaning, so 3, both set, is the largest value accepted.
  if (flags > 3) return done(r.Fail("the replay sets flags this build does not know"));
  f.rounds = flags & 1;
  f.alone = flags & 2;
  if (count < 1 || count > uint64_t(kMaxRounds))
    return done(r.Fail("the replay holds " + std::to_string(count) + " rounds (1 to " + std::to_string(kMaxRounds) +
                       " are possible)"));
  for (uint64_t k = 0; k < count; ++k) {
    ReplayInput round;
    uint64_t first = 0, runs = 0, frames = 0;
    if (!r.Le(first, 1, "a round's first state") || !r.Varint(runs, "a round's run count")) return done(false);
    if (first > 1) return done(r.Fail("a round's first state is neither down nor up"));
    // Each run takes at least a byte: a count past what is left is a lie.
    if (runs == 0 || runs > r.in.size() - r.at) return done(r.Fail("a round's run count does not fit the file"));
    round.firstDown = first == 1;
    round.runs.reserve(size_t(runs));
    for (uint64_t i = 0; i < runs; ++i) {
      uint64_t n = 0;
      if (!r.Varint(n, "a run's length")) return done(false);
      frames += n;
      // Add never makes an empty run, and one would flip the state without taking a frame. The
      // total is tested after each run, so an overlong round stops early.
      if (n == 0 || frames > kMaxFrames)
        return done(r.Fail(n == 0 ? "a run of no frames" : "a round longer than an hour"));
      round.runs.push_back(uint32_t(n));
    }
    f.input.push_back(std::move(round));
  }
  if (r.at != r.in.size()) return done(r.Fail("the replay has bytes after its last round"));
  out = std::move(f);
  return done(true);
}
