// The one builder of the levels tests write: a straight road, the racers,
// the target, and whatever else a test adds. Knows nothing of the game.
#pragma once

#include <sstream>
#include <string>

namespace testgame {

/// A level on one straight road. Units are metres along +z.
struct LevelSpec {
  int racers = 2;
  bool bonus = false;
  float target = 28.0f;     // the target's z
  float startRoad = -4.0f;  // the start platform's z
  float startPos = 0.1f;    // the player's start, percent of the first road; < 0 leaves the format's default
  std::string roads = R"({"idRoad":0,"position":[0,0,0]})";
  std::string extra;  // further top-level fields, each after a comma: ,"traps":[...]
};

inline std::string LevelJson(const LevelSpec& s) {
  std::ostringstream o;
  o << R"({"numCharacter":)" << s.racers << R"(,"isLevelBonus":)" << (s.bonus ? "true" : "false");
  if (s.startPos >= 0.0f) o << R"(,"startPosPlayer":)" << s.startPos;
  o << R"(,"target":{"position":[0,0,)" << s.target << R"(]},"startRoad":{"position":[0,0,)" << s.startRoad
    << R"(]},"roadFollows":[)" << s.roads << "]" << s.extra << "}";
  return o.str();
}

/// The screens' course: a 90 m road the player rarely finishes by accident.
inline std::string ScreenLevel(int racers, bool bonus = false) {
  LevelSpec s;
  s.racers = racers;
  s.bonus = bonus;
  s.target = 90.0f;
  s.startRoad = 0.0f;
  s.startPos = -1.0f;
  return LevelJson(s);
}

/// A short race: 28 m (or `length`) from a start a little way in.
inline std::string StraightLevel(int racers, float length = 28.0f, bool bonus = false, const std::string& extra = "") {
  LevelSpec s;
  s.racers = racers;
  s.bonus = bonus;
  s.target = length;
  s.extra = extra;
  return LevelJson(s);
}

}  // namespace testgame
