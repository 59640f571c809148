/*
 * Turns a finished run into a replay file, and such a file back into the options that play the
 * race again. Both ways go through the level file's own bytes: writing stores their hash beside
 * the level's name, and reading hashes the file found now and refuses a mismatch. Reading fills
 * the caller's options only after its last check, so a refusal leaves them untouched.
 */
#include "app/SimReplay.h"

#include <fstream>

#include "engine/assets/Assets.h"
#include "game/ReplayFile.h"
#include "world/LevelData.h"

namespace sim {

const char* const kBuildVersion = KORVANTA_VERSION;

namespace {

// The level file's bytes as the list names it; false with the reason.
bool LevelBytes(const std::string& name, std::string& bytes, std::string& error) {
  const std::string path = engine::Assets::PathOf(name);
  auto text = path.empty() ? std::nullopt : engine::Assets::ReadFile(path, &error);
  if (!text) {
    // A name without a path never reaches the read, so no reason has been set yet; one set by a
    // failed read is kept.
    if (error.empty()) error = "'" + name + "' is not a level name";
    return false;
  }
  bytes = std::move(*text);
  return true;
}

}  // namespace

std::string WriteReplay(const std::string& path, const Options& o, const Result& r) {
  if (!o.trapCourse.empty()) return "a replay records a level of the list, not a --traps course";
  if (o.runSeconds > 0.0) return "a replay records a whole race, not one timed with --for";
  if (!r.ok) return "the run did not complete: " + r.error;
  ReplayFile f;
  f.levelName = r.levelName;
  std::string bytes, error;
  if (!LevelBytes(r.levelName, bytes, error)) return error;
  f.levelHash = ContentHash(bytes);
  f.seed = o.seed;
  f.build = kBuildVersion;
  f.policy = PolicyName(o.player);
  f.rounds = o.rounds;
  f.alone = o.alone;
  f.input = r.input;
  if (f.input.empty() || f.input.size() > size_t(ReplayFile::kMaxRounds)) return "the run has no round to record";
  const std::string out = f.Encode();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), std::streamsize(out.size()));
  // Closing flushes the buffer, so the test below also catches a write that fails late, for
  // instance on a full disk.
  file.close();
  if (!file) return "cannot write " + path;
  return {};
}

bool ReadReplay(const std::string& path, Options& o, std::string& error) {
  std::string why;
  auto bytes = engine::Assets::ReadFile(path, &why);
  if (!bytes) {
    error = "cannot read the replay: " + why;
    return false;
  }
  ReplayFile f;
  if (!ReplayFile::Decode(*bytes, f, why)) {
    error = path + ": " + why;
    return false;
  }
  const int count = LevelCount();
  const AssetDataCache* list = AssetDataCache::Instance();
  int level = 0;
  // Levels count from 1: a match at index 4 gives 5, and 0 is left to mean not found. Without a
  // list the loop does not run, and a name listed twice takes its later place.
  for (int i = 0; list && i < int(list->levelNames.size()); ++i)
    if (list->levelNames[size_t(i)] == f.levelName) level = i + 1;
  if (level == 0 || level > count) {
    error = path + ": the replay is of level '" + f.levelName + "', which the level list does not hold";
    return false;
  }
  std::string content;
  if (!LevelBytes(f.levelName, content, why)) {
    error = path + ": " + why;
    return false;
  }
  if (ContentHash(content) != f.levelHash) {
    error = path + ": the replay was recorded on another version of level '" + f.levelName +
            "' (its content differs), so it would not replay the same race";
    return false;
  }
  Policy policy = Policy::Bot;
  if (!ParsePolicy(f.policy, policy)) {
    error = path + ": the replay names an unknown player policy";
    return false;
  }
  o.level = level;
  o.seed = f.seed;
  o.rounds = f.rounds;
  o.alone = f.alone;
  o.player = policy;
  o.lateSeconds = 0.0;
  o.replay = std::move(f.input);
  return true;
}

}  // namespace sim
