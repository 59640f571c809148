// The replay file: what goes in comes back, and bad or foreign bytes are
// refused with a reason before anything could be played from them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/ReplayFile.h"

namespace {

// Takes a replay through Encode and Decode, then damages it in one way per case and checks the
// reason given for the refusal. Sample supplies a file with two rounds; some cases change its
// fields before encoding, others change the encoded bytes. A byte change meant to reach a check
// other than the checksum has to pass through Resealed, while the checksum cases leave the old sum
// in place. FirstRound tells the byte cases where the round data begin.
ReplayFile Sample() {
  ReplayFile f;
  f.levelName = "levels/level_007";
  f.levelHash = 0x0123456789ABCDEFull;
  f.seed = 42;
  f.build = "1.0.0";
  f.policy = "bot";
  f.rounds = true;
  ReplayInput a, b;
  // Runs of 60 held and 37 lifted frames: 500 frames give five such pairs and a last run of 15,
  // eleven runs in all.
  for (int i = 0; i < 500; ++i) a.Add(i % 97 < 60);  // held, lifted, held...
  // This round begins lifted for 10 frames, so the two rounds cover both first states.
  for (int i = 0; i < 300; ++i) b.Add(i >= 10);
  f.input = {a, b};
  return f;
}

// Rewrites the checksum after a deliberate change, so the change itself is what is read.
std::string Resealed(std::string bytes) {
  // The last eight bytes are the old checksum; the new one covers all that comes before them.
  bytes.resize(bytes.size() - 8);
  const uint64_t h = ContentHash(bytes);
  // The low byte goes first whatever the byte order of the machine.
  for (int i = 0; i < 8; ++i) bytes.push_back(char((h >> (8 * i)) & 0xFF));
  return bytes;
}

// The byte offset where the first round starts (after the three texts).
size_t FirstRound(const ReplayFile& f) {
  // For Sample this gives 24 + 17 + 6 + 4 + 1 = 52. It mirrors the encoder's layout, so a change
  // to the fields before the rounds must be made here too.
  return 4 + 2 + 2 + 8 + 8 + 1 + f.levelName.size() + 1 + f.build.size() + 1 + f.policy.size() + 1;
}

}  // namespace

TEST(ReplayFile, RoundTripsEveryFieldAndTheFingerFrameByFrame) {
  const ReplayFile f = Sample();
  const std::string bytes = f.Encode();
  ReplayFile back;
  std::string error;
  ASSERT_TRUE(ReplayFile::Decode(bytes, back, error)) << error;
  EXPECT_EQ(back.levelName, f.levelName);
  EXPECT_EQ(back.levelHash, f.levelHash);
  EXPECT_EQ(back.seed, f.seed);
  EXPECT_EQ(back.build, f.build);
  EXPECT_EQ(back.policy, f.policy);
  EXPECT_TRUE(back.rounds);
  EXPECT_FALSE(back.alone);
  ASSERT_EQ(back.input.size(), 2u);
  for (size_t r = 0; r < 2; ++r) EXPECT_EQ(back.input[r].Expand(), f.input[r].Expand()) << "round " << r;
  EXPECT_EQ(back.input[0].frames(), 500u);
  // The 52 bytes before the rounds and 8 of checksum leave under 60 for 800 frames, where even one
  // bit per frame would need 100.
  EXPECT_LT(bytes.size(), 120u) << "runs, not frames";
}

TEST(ReplayFile, RunsStartWithTheFirstStateAndFlip) {
  ReplayInput in;
  for (bool d : {false, false, true, true, true, false}) in.Add(d);
  EXPECT_FALSE(in.firstDown);
  EXPECT_EQ(in.runs, (std::vector<uint32_t>{2, 3, 1}));
  EXPECT_EQ(in.Expand(), (std::vector<bool>{false, false, true, true, true, false}));
}

TEST(ReplayFile, BadOrForeignBytesAreRefusedWithAReason) {
  const ReplayFile f = Sample();
  const std::string good = f.Encode();
  const size_t round = FirstRound(f);
  const struct {
    const char* why;
    std::function<std::string()> bytes;
    const char* says;
  } cases[] = {
      {"not a replay", [] { return std::string("PK\x03\x04 a zip file"); }, "not a Korvanta replay"},
      {"empty", [] { return std::string(); }, "not a Korvanta replay"},
      {"another format version",
       [&] {
         std::string b = good;
         b[4] = 2;
         return Resealed(b);
       },
       "format version 2"},
      {"cut short", [&] { return good.substr(0, good.size() - 5); }, "checksum"},
      {"one byte changed",
       [&] {
         std::string b = good;
         b[round + 3] ^= 0x04;
         return b;
       },
       "checksum"},
      {"a run count past the file",
       [&] {
         std::string b = good;
         b[round + 1] = char(0xFF), b[round + 2] = char(0xFF);  // a varint of 16383 and more
         return Resealed(b);
       },
       "run count"},
      {"a run of no frames",
       [&] {
         ReplayFile g = f;
         // Encode writes the empty run as it stands; the rule is enforced when the file is read.
         g.input[0].runs[1] = 0;
         return g.Encode();
       },
       "no frames"},
      {"a round longer than an hour",
       [&] {
         ReplayFile g = f;
         // Neither run is over the limit by itself. Their sum is, by one frame, so the check has
         // to add the runs up.
         g.input[0].runs = {uint32_t(ReplayFile::kMaxFrames), 1};
         return g.Encode();
       },
       "longer than an hour"},
      {"three rounds",
       [&] {
         ReplayFile g = f;
         g.input.push_back(g.input[0]);
         return g.Encode();
       },
       "3 rounds"},
      {"no round",
       [&] {
         ReplayFile g = f;
         g.input.clear();
         return g.Encode();
       },
       "0 rounds"},
      {"bytes after the last round",
       [&] {
         std::string b = good.substr(0, good.size() - 8) + "xx";
         // The eight digits only fill the checksum's place: Resealed cuts them off and signs the
         // rest, with the extra "xx" inside it.
         return Resealed(b + "12345678");
       },
       "after its last round"},
      {"unknown flags",
       [&] {
         std::string b = good;
         b[6] = 8;
         return Resealed(b);
       },
       "flags"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ReplayFile out;
    // Different from the sample's 42, so a seed copied before the refusal would be noticed.
    out.seed = 99;
    std::string error;
    EXPECT_FALSE(ReplayFile::Decode(c.bytes(), out, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(out.seed, 99u) << "nothing of a refused file is kept";
  }
}
