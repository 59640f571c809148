#include "app/LevelTool.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/Course.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/spline/SplinePath.h"
#include "game/GameDefine.h"
#include "racers/CharacterController.h"
#include "world/CameraInfo.h"
#include "world/FadeObstacle.h"
#include "world/TriggerProps.h"

using namespace engine;

namespace levels {

namespace {

constexpr float kJoinTolerance = 0.05f;  // world units between one piece's exit and the next's entry
constexpr float kTurnTolerance = 1.0f;   // degrees
constexpr float kJunctionReach = 1.0f;   // a road-change trigger this close to a joint serves it
constexpr float kBesideRoad = 1.5f;      // how far past the road's edge a trap may stand
constexpr float kOnRoad = 1.5f;          // a checkpoint or the target this close to its road's path

float Wrap(float deg) {
  deg = std::fmod(deg, 360.0f);
  if (deg > 180.0f) deg -= 360.0f;
  if (deg <= -180.0f) deg += 360.0f;
  return deg;
}

Vec3 Place(const Vec3& local, const Vec3& pos, const Vec3& rot, const Vec3& scale) {
  return pos + Euler(rot) * (local * scale);
}

// The colliders' box in the template's space (the template root stands at the origin).
void Grow(Vec3& lo, Vec3& hi, bool& any, const Transform* t, Vec3 center, Vec3 half) {
  for (int i = 0; i < 8; ++i) {
    const Vec3 c = center + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    const Vec3 p = t->TransformPoint(c);
    lo = any ? glm::min(lo, p) : p;
    hi = any ? glm::max(hi, p) : p;
    any = true;
  }
}

bool Footprint(GameObject* root, bool trapsOnly, Vec3& lo, Vec3& hi) {
  std::vector<Collider*> colliders;
  root->GetComponentsInChildren<Collider>(colliders, true);
  bool any = false;
  for (Collider* c : colliders) {
    if (trapsOnly && c->gameObject()->layer() != int(LayerInGame::Trap)) continue;
    const Transform* t = c->transform();
    if (auto* b = dynamic_cast<BoxCollider*>(c))
      Grow(lo, hi, any, t, b->center(), b->size() * 0.5f);
    else if (auto* s = dynamic_cast<SphereCollider*>(c))
      Grow(lo, hi, any, t, s->center(), Vec3(s->radius()));
    else if (auto* k = dynamic_cast<CapsuleCollider*>(c))
      Grow(lo, hi, any, t, k->center(), Vec3(k->radius(), std::max(k->radius(), k->height() * 0.5f), k->radius()));
  }
  return any;
}

bool IsBehaviour(Component* c) {
  return !(dynamic_cast<Transform*>(c) || dynamic_cast<Collider*>(c) || dynamic_cast<MeshRenderer*>(c) ||
           dynamic_cast<SpriteRenderer*>(c) || dynamic_cast<BlobShadow*>(c) || dynamic_cast<Light*>(c) ||
           dynamic_cast<ParticleSystem*>(c) || dynamic_cast<TrapId*>(c) || dynamic_cast<Rigidbody*>(c) ||
           dynamic_cast<FadeObstacle*>(c));
}

std::string Family(const std::string& name) {
  if (name.rfind("Trap", 0) != 0) return "";
  size_t end = 5;
  while (end < name.size() && !std::isupper(static_cast<unsigned char>(name[end]))) ++end;
  return name.substr(4, end - 4);
}

std::string Vec(const Vec3& v) { return fmt::format("[{:.2f}, {:.2f}, {:.2f}]", v.x, v.y, v.z); }

// Distance from `p` to the polyline, and the fraction along it of the nearest point.
float NearestOnPath(const std::vector<Vec3>& path, const Vec3& p, float* fraction = nullptr, bool flat = false) {
  float best = 1e30f, bestAt = 0.0f, walked = 0.0f, total = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) total += glm::length(path[i] - path[i - 1]);
  for (size_t i = 1; i < path.size(); ++i) {
    Vec3 a = path[i - 1], b = path[i], q = p;
    if (flat) a.y = b.y = q.y = 0.0f;
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float u = len2 > 0.0f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const float d = glm::length(q - (a + ab * u));
    const float seg = glm::length(path[i] - path[i - 1]);
    if (d < best) {
      best = d;
      bestAt = walked + seg * u;
    }
    walked += seg;
  }
  if (fraction) *fraction = total > 0.0f ? bestAt / total : 0.0f;
  return best;
}

}  // namespace

// The player's racer as the catalogue's readers measure it.
constexpr const char* kRacerTemplate = "RacerPlayer";

Catalogue ReadCatalogue(const PrefabsCache& prefabs) {
  Catalogue cat;
  cat.ok = true;
  for (size_t i = 0; i < prefabs.roads.size(); ++i) {
    PieceShape p;
    p.name = prefabs.roads[i];
    GameObject* t = prefabs.Road(int(i));
    SplinePath* path = t ? t->GetComponent<SplinePath>() : nullptr;
    if (!path) {
      cat.ok = false;
      cat.problem = fmt::format("PrefabsCache.json entry 'roads[{}]' (\"{}\") has no spline path", i, p.name);
      cat.roads.push_back(p);
      continue;
    }
    const int n = std::max(2, int(std::ceil(path->Length())) + 1);
    for (int k = 0; k < n; ++k) p.path.push_back(path->EvaluateLocal(double(k) / double(n - 1)).position);
    p.length = float(path->Length());
    const Vec3 dir = path->EvaluateLocal(1.0).forward;
    p.exit = p.path.back();
    p.turn = Wrap(glm::degrees(std::atan2(dir.x, dir.z)));
    if (Transform* e = t->transform()->Find("Exit")) {
      p.exit = e->localPosition();
      p.turn = Wrap(e->localEulerAngles().y);
    }
    std::vector<Collider*> colliders;
    t->GetComponentsInChildren<Collider>(colliders, true);
    std::vector<std::pair<float, std::string>> states;
    bool triggers = false;
    for (Collider* c : colliders) {
      if (!c->isTrigger()) continue;
      GameObject* g = c->gameObject();
      const std::string& tag = g->tag();
      triggers = true;
      switch (LayerInGame(g->layer())) {
        case LayerInGame::ChangeState:
          if (tag != TagName(TagInGame::Normal)) states.emplace_back(g->transform()->localPosition().z, tag);
          break;
        case LayerInGame::ChangeRoadFollow:
          if (tag == TagName(TagInGame::UnfollowRoad)) p.leavesRoad = true;
          break;
        case LayerInGame::ChangceParent:
          if (tag == TagName(TagInGame::SetParent)) p.ridesObject = true;
          break;
        case LayerInGame::ChangceStateOffset: p.shiftsLane = true; break;
        default: break;
      }
    }
    std::sort(states.begin(), states.end());
    for (auto& s : states) p.states.push_back(s.second);
    bool straight = std::abs(p.turn) < 0.5f;
    for (const Vec3& q : p.path) straight = straight && std::abs(q.x) < 0.01f && std::abs(q.y) < 0.01f;
    p.plain = straight && !triggers && !t->transform()->Find("Exit");
    cat.roads.push_back(std::move(p));
  }
  if (GameObject* racer = Templates::Find(kRacerTemplate)) cat.racerHeight = RenderedBounds(racer, true).size().y;
  for (size_t i = 0; i < prefabs.traps.size(); ++i) {
    TrapShape s;
    s.name = prefabs.traps[i];
    s.isTrap = s.name.rfind("Trap", 0) == 0;
    s.family = Family(s.name);
    GameObject* t = prefabs.Trap(int(i));
    if (!t) {
      cat.ok = false;
      cat.problem = fmt::format("PrefabsCache.json entry 'traps[{}]' (\"{}\") is not a registered template", i, s.name);
      cat.traps.push_back(s);
      continue;
    }
    s.layer = t->layer();
    s.tag = t->tag();
    if (!Footprint(t, true, s.min, s.max)) Footprint(t, false, s.min, s.max);
    std::vector<Component*> parts;
    t->GetComponentsInChildren<Component>(parts, true);
    s.moves = std::any_of(parts.begin(), parts.end(), IsBehaviour);
    if (const CourseGap* g = t->GetComponent<CourseGap>()) s.gap = std::max(0.0f, g->length);
    if (cat.nextRoad < 0 && s.layer == int(LayerInGame::ChangeRoadFollow) && s.tag == TagName(TagInGame::FollowNewRoad))
      cat.nextRoad = int(i);
    cat.traps.push_back(std::move(s));
  }
  return cat;
}

std::vector<Vec3> WorldPath(const PieceShape& piece, const RoadInfor& r) {
  std::vector<Vec3> out;
  out.reserve(piece.path.size());
  for (const Vec3& p : piece.path) out.push_back(Place(p, r.position, r.rotation, r.scale));
  return out;
}

Pose WorldExit(const PieceShape& piece, const RoadInfor& r) {
  return {Place(piece.exit, r.position, r.rotation, r.scale), Wrap(EulerOf(Euler(r.rotation)).y + piece.turn)};
}

namespace {

void Report(std::vector<Fault>& faults, std::string field, std::string reason) {
  faults.push_back({std::move(field), std::move(reason)});
}

// The first record naming a road or trap the catalogue lacks, or an empty
// chain: nothing else can be checked then.
std::vector<Fault> UnknownRecords(const LevelData& level, const Catalogue& cat) {
  const auto& roads = level.roadFollows;
  for (size_t i = 0; i < roads.size(); ++i)
    if (roads[i].idRoad < 0 || size_t(roads[i].idRoad) >= cat.roads.size() ||
        cat.roads[size_t(roads[i].idRoad)].path.empty())
      return {{fmt::format("roadFollows[{}].idRoad", i),
               fmt::format("road {} is not a road of the catalogue", roads[i].idRoad)}};
  for (size_t i = 0; i < level.traps.size(); ++i)
    if (level.traps[i].idTrap < 0 || size_t(level.traps[i].idTrap) >= cat.traps.size())
      return {
          {fmt::format("traps[{}].idTrap", i), fmt::format("trap {} is not in the catalogue", level.traps[i].idTrap)}};
  if (roads.empty()) return {{"roadFollows", "the chain holds no road"}};
  return {};
}

// The chain's roads in world space, with where along the chain each starts.
struct Chain {
  std::vector<std::vector<Vec3>> paths;
  std::vector<float> starts;  // chain distance at each road's start
  float total = 0.0f;

  float LengthOf(size_t k) const { return (k + 1 < starts.size() ? starts[k + 1] : total) - starts[k]; }
};

Chain ChainOf(const LevelData& level, const Catalogue& cat) {
  Chain chain;
  for (const RoadInfor& r : level.roadFollows) {
    const PieceShape& p = cat.roads[size_t(r.idRoad)];
    chain.paths.push_back(WorldPath(p, r));
    chain.starts.push_back(chain.total);
    float len = 0.0f;
    for (size_t k = 1; k < chain.paths.back().size(); ++k)
      len += glm::length(chain.paths.back()[k] - chain.paths.back()[k - 1]);
    chain.total += len;
  }
  return chain;
}

// The chain joins end to start, and a road-change trigger serves every joint.
void CheckJoints(const LevelData& level, const Catalogue& cat, std::vector<Fault>& faults) {
  const auto& roads = level.roadFollows;
  for (size_t i = 1; i < roads.size(); ++i) {
    Pose exit = WorldExit(cat.roads[size_t(roads[i - 1].idRoad)], roads[i - 1]);
    // A trap that takes the place of road (the ferry's water) stands at the
    // exit and hands racers on to the next road, which starts past its gap.
    bool bridged = false;
    for (const TrapInfor& t : level.traps) {
      const float span = cat.traps[size_t(t.idTrap)].gap;
      if (span <= 0.0f || glm::length(t.position - exit.position) > kJoinTolerance) continue;
      const float rad = glm::radians(exit.yaw);
      exit.position += Vec3(std::sin(rad), 0.0f, std::cos(rad)) * span;
      bridged = true;
      break;
    }
    const float gap = glm::length(exit.position - roads[i].position);
    const float yaw = EulerOf(Euler(roads[i].rotation)).y;
    if (gap > kJoinTolerance)
      Report(faults, fmt::format("roadFollows[{}].position", i),
             fmt::format("starts {:.2f} away from where road {} ends ({})", gap, i - 1, Vec(exit.position)));
    else if (std::abs(Wrap(yaw - exit.yaw)) > kTurnTolerance)
      Report(faults, fmt::format("roadFollows[{}].rotation", i),
             fmt::format("heads {:.1f} degrees, road {} ends heading {:.1f}", Wrap(yaw), i - 1, exit.yaw));
    bool served = bridged;
    for (const TrapInfor& t : level.traps)
      served = served || (t.idTrap == cat.nextRoad && glm::length(t.position - roads[i].position) <= kJunctionReach);
    if (!served)
      Report(faults, fmt::format("roadFollows[{}]", i),
             "no road-change trigger (FollowNewRoad) at its start: racers stay on road " + std::to_string(i - 1));
  }
}

// Off the road racers move along world +z; riding an object, the road
// drives only their world z. Either way the piece must head along +z.
void CheckPlusZPieces(const LevelData& level, const Catalogue& cat, std::vector<Fault>& faults) {
  const auto& roads = level.roadFollows;
  for (size_t i = 0; i < roads.size(); ++i) {
    const PieceShape& p = cat.roads[size_t(roads[i].idRoad)];
    if ((p.leavesRoad || p.ridesObject) && std::abs(Wrap(EulerOf(Euler(roads[i].rotation)).y)) > kTurnTolerance)
      Report(
          faults, fmt::format("roadFollows[{}].rotation", i),
          p.name +
              (p.leavesRoad ? " sends racers off the road along world +z" : " hands racers' x and height to physics") +
              ": it must head 0 degrees, not " + fmt::format("{:.1f}", Wrap(EulerOf(Euler(roads[i].rotation)).y)));
  }
}

// A trap that takes road's place hands racers on to the next road: in the
// middle of a road it would move them on to the following one early.
void CheckGapsAtJoints(const LevelData& level, const Catalogue& cat, std::vector<Fault>& faults) {
  const auto& roads = level.roadFollows;
  for (size_t i = 0; i < level.traps.size(); ++i) {
    const TrapInfor& t = level.traps[i];
    if (cat.traps[size_t(t.idTrap)].gap <= 0.0f) continue;
    bool atJoint = false;
    for (size_t k = 0; k + 1 < roads.size() && !atJoint; ++k)
      atJoint =
          glm::length(WorldExit(cat.roads[size_t(roads[k].idRoad)], roads[k]).position - t.position) <= kJoinTolerance;
    if (!atJoint)
      Report(faults, fmt::format("traps[{}].position", i),
             cat.traps[size_t(t.idTrap)].name +
                 " takes the place of road: it must stand at the end of a road with the next one past its gap");
  }
}

void CheckTrapsByRoad(const LevelData& level, const Catalogue& cat, const Chain& chain, std::vector<Fault>& faults) {
  for (size_t i = 0; i < level.traps.size(); ++i) {
    const TrapInfor& t = level.traps[i];
    const TrapShape& s = cat.traps[size_t(t.idTrap)];
    if (t.idTrap == cat.nextRoad) continue;
    float best = 1e30f;
    for (const auto& path : chain.paths) best = std::min(best, NearestOnPath(path, t.position, nullptr, true));
    if (best > content::kRoadWidth * 0.5f + kBesideRoad)
      Report(
          faults, fmt::format("traps[{}].position", i),
          fmt::format("{} stands {:.1f} from the nearest road's centre line: not on or beside a road", s.name, best));
  }
}

// Chain distance of the first trap (an obstacle, not a trigger piece); 1e30 when none.
float FirstTrapAlong(const LevelData& level, const Catalogue& cat, const Chain& chain) {
  float firstTrap = 1e30f;
  for (size_t i = 0; i < level.traps.size(); ++i) {
    const TrapInfor& t = level.traps[i];
    if (!cat.traps[size_t(t.idTrap)].isTrap) continue;
    float bestD = 1e30f, at = 0.0f;
    for (size_t k = 0; k < chain.paths.size(); ++k) {
      float f = 0.0f;
      const float d = NearestOnPath(chain.paths[k], t.position, &f, true);
      if (d < bestD) bestD = d, at = chain.starts[k] + f * chain.LengthOf(k);
    }
    firstTrap = std::min(firstTrap, at);
  }
  return firstTrap;
}

// A checkpoint before the first trap, each checkpoint where it says it is.
void CheckCheckpoints(const LevelData& level, const Catalogue& cat, const Chain& chain, std::vector<Fault>& faults) {
  const float firstTrap = FirstTrapAlong(level, cat, chain);
  float firstCheckpoint = 1e30f;
  for (size_t i = 0; i < level.revivePos.size(); ++i) {
    const ReviveInfor& c = level.revivePos[i];
    if (c.indexRoad < 0 || size_t(c.indexRoad) >= level.roadFollows.size()) continue;  // the reader reports it
    const size_t k = size_t(c.indexRoad);
    firstCheckpoint = std::min(firstCheckpoint, chain.starts[k] + c.rangeRevive * chain.LengthOf(k));
    const float d = NearestOnPath(chain.paths[k], c.position, nullptr, false);
    if (d > kOnRoad)
      Report(faults, fmt::format("revivePos[{}].position", i),
             fmt::format("is {:.1f} from road {}, where its racers come back", d, c.indexRoad));
  }
  if (firstTrap < 1e29f && firstCheckpoint > firstTrap)
    Report(faults, "revivePos",
           firstCheckpoint > 1e29f ? std::string("no checkpoint, and the course has traps")
                                   : fmt::format("the first checkpoint ({:.1f} along the chain) comes after the "
                                                 "first trap ({:.1f})",
                                                 firstCheckpoint, firstTrap));
}

// The target stands on the chain's last road, where racers get to.
void CheckTarget(const LevelData& level, const Chain& chain, std::vector<Fault>& faults) {
  const auto& paths = chain.paths;
  const float toTarget = NearestOnPath(paths.back(), level.target.position, nullptr, false);
  if (toTarget > kOnRoad)
    Report(faults, "target.position",
           fmt::format("is {:.1f} from the last road of the chain: racers never reach it", toTarget));
  for (size_t i = 0; i + 1 < paths.size(); ++i)
    if (NearestOnPath(paths[i], level.target.position) <= kOnRoad && i + 2 < paths.size()) {
      Report(faults, "target.position", fmt::format("stands on road {}, before the end of the chain", i));
      break;
    }
}

}  // namespace

std::vector<Fault> CheckFraming(const LevelData& level, const Catalogue& cat) {
  std::vector<Fault> faults;
  if (cat.racerHeight <= 0.0f) return faults;
  for (size_t i = 0; i < level.cameraStates.size(); ++i) {
    const float d = level.cameraStates[i].distance;
    const float share = CameraInfo::ScreenShare(cat.racerHeight, d, CameraInfo::LensFor(cat.racerHeight, d));
    // A little slack for the float round trip of the lens.
    if (share < CameraInfo::kMinRacerShare * 0.999f || share > CameraInfo::kMaxRacerShare * 1.001f)
      Report(faults, fmt::format("cameraStates[{}].distance", i),
             fmt::format("frames the racer at {:.1f} % of the screen's height, past what the lens can keep "
                         "within {:.0f} to {:.0f} %",
                         share * 100.0f, CameraInfo::kMinRacerShare * 100.0f, CameraInfo::kMaxRacerShare * 100.0f));
  }
  return faults;
}

std::string CheckStartFraming(const Catalogue& cat) {
  if (cat.racerHeight <= 0.0f) return fmt::format("the racer template '{}' has no visible parts", kRacerTemplate);
  CameraPreset normal;
  CameraInfo::Preset(StateCamera::normal, normal);
  const float share = CameraInfo::ScreenShare(cat.racerHeight, normal.distance);
  if (share < CameraInfo::kStartShareMin || share > CameraInfo::kStartShareMax)
    return fmt::format("the start framing holds the racer at {:.1f} % of the screen's height ({:.0f} to {:.0f} %)",
                       share * 100.0f, CameraInfo::kStartShareMin * 100.0f, CameraInfo::kStartShareMax * 100.0f);
  return {};
}

std::vector<Fault> CheckLevel(const LevelData& level, const Catalogue& cat) {
  if (std::vector<Fault> unknown = UnknownRecords(level, cat); !unknown.empty()) return unknown;
  const Chain chain = ChainOf(level, cat);
  std::vector<Fault> faults;
  CheckJoints(level, cat, faults);
  CheckPlusZPieces(level, cat, faults);
  CheckGapsAtJoints(level, cat, faults);
  CheckTrapsByRoad(level, cat, chain, faults);
  CheckCheckpoints(level, cat, chain, faults);
  CheckTarget(level, chain, faults);
  for (Fault& f : CheckFraming(level, cat)) faults.push_back(std::move(f));
  return faults;
}

Contents Describe(const LevelData& level, const Catalogue& cat) {
  Contents c;
  c.bonus = level.isLevelBonus;
  c.racers = level.isLevelBonus ? 1 : level.numCharacter == 3 ? 3 : 2;
  std::set<std::string> states;
  for (const RoadInfor& r : level.roadFollows) {
    if (r.idRoad < 0 || size_t(r.idRoad) >= cat.roads.size()) continue;
    const PieceShape& p = cat.roads[size_t(r.idRoad)];
    for (const std::string& s : p.states) states.insert(s);
    if (p.ridesObject) states.insert("SetParent");
    if (p.shiftsLane) states.insert("ChangeOffset");
    const auto path = WorldPath(p, r);
    for (size_t k = 1; k < path.size(); ++k) c.length += glm::length(path[k] - path[k - 1]);
  }
  for (const TrapInfor& t : level.traps) {
    if (t.idTrap < 0 || size_t(t.idTrap) >= cat.traps.size()) continue;
    const TrapShape& s = cat.traps[size_t(t.idTrap)];
    if (s.isTrap) {
      c.trapFamilies[s.family]++;
      c.trapNames[s.name]++;
    } else if (s.layer == int(LayerInGame::ChangeState) && s.tag != TagName(TagInGame::Normal)) {
      states.insert(s.tag);
    }
  }
  c.states.assign(states.begin(), states.end());
  c.coins = int(level.coinInfos.size());
  return c;
}

// ---------------------------------------------------------------------------
// Difficulty data.

namespace {
// Knock-downs of the careless `hold` player in 120 s on the trap course with
// one template (korvanta-sim --traps NAME --player hold --alone --for 120),
// measured on the templates as they stood when the table was made. Measure
// again and update after retuning a trap; a template missing here ranks in
// the middle until it is measured.
const std::map<std::string, int, std::less<>> kHoldDowns = {
    {"TrapHammer", 31},        {"TrapHammerNoForce", 31}, {"TrapCrusherRow", 29},     {"TrapRollerSwing", 27},
    {"TrapTurntable", 22},     {"TrapStampHammers", 21},  {"TrapSinkingPillars", 21}, {"TrapRattleSpikes", 20},
    {"TrapClosingDoors", 20},  {"TrapSpringPusher", 19},  {"TrapFerry", 19},          {"TrapSlidingWalls", 17},
    {"TrapSinkingBlocks", 17}, {"TrapShakeHammer", 17},   {"TrapHammerLift", 17},     {"TrapCrusherBlock", 16},
    {"TrapBarrierGates", 16},  {"TrapWheelRamp", 10},     {"TrapCarousel", 10},       {"TrapSnakeStrike", 7},
    {"TrapPendulumRow", 7},    {"TrapSwingHammer", 5},    {"TrapSpinBar", 4},         {"TrapSawPatrol", 4},
    {"TrapBoomGate", 4},       {"TrapWheelBat", 2},       {"TrapBallLauncher", 2},    {"TrapPendulumShake", 1},
};

// Head room over the shortest allowed race: the careful bot's waits can only
// lengthen a race, but the AI may win it at its own pace.
constexpr float kRaceMargin = 1.2f;
}  // namespace

int TrapHardness(const std::string& name) {
  const auto it = kHoldDowns.find(name);
  return it == kHoldDowns.end() ? -1 : it->second;
}

std::vector<std::string> FamilyRanking(const Catalogue& cat) {
  std::vector<int> known;
  known.reserve(kHoldDowns.size());
  for (const auto& [name, downs] : kHoldDowns) known.push_back(downs);
  std::sort(known.begin(), known.end());
  const double median = known.empty() ? 0.0 : known[known.size() / 2];
  std::map<std::string, std::pair<double, int>> sum;  // family -> (total hardness, templates)
  for (const TrapShape& t : cat.traps) {
    if (!t.isTrap || !t.moves) continue;
    const int h = TrapHardness(t.name);
    auto& f = sum[t.family];
    f.first += h >= 0 ? double(h) : median;
    f.second += 1;
  }
  std::vector<std::pair<double, std::string>> order;
  order.reserve(sum.size());
  for (const auto& [family, v] : sum) order.emplace_back(v.first / v.second, family);
  std::sort(order.begin(), order.end());
  std::vector<std::string> out;
  out.reserve(order.size());
  for (auto& o : order) out.push_back(o.second);
  return out;
}

float TopSpeed(const PieceShape& piece) {
  // The running speed the racer classes start from (the AI's is lower);
  // riding a sit piece is faster, so a course of them is the quickest to run.
  static const float run = CharacterController().speed;
  const bool rides =
      std::find(piece.states.begin(), piece.states.end(), TagName(TagInGame::SitAll)) != piece.states.end();
  return rides ? std::max(run, GameDefine::kSitSpeed) : run;
}

double FastestRun(const LevelData& level, const Catalogue& cat) {
  double seconds = 0.0;
  for (const RoadInfor& r : level.roadFollows) {
    if (r.idRoad < 0 || size_t(r.idRoad) >= cat.roads.size()) continue;
    const PieceShape& p = cat.roads[size_t(r.idRoad)];
    seconds += double(p.length) * double(std::abs(r.scale.z)) / double(TopSpeed(p));
  }
  return seconds;
}

double MinimumFastestRun() { return kMinRaceSeconds * double(kRaceMargin); }

// ---------------------------------------------------------------------------
// The generator.

namespace {

int Find(const std::vector<PieceShape>& roads, const std::string& name) {
  for (size_t i = 0; i < roads.size(); ++i)
    if (roads[i].name == name) return int(i);
  return -1;
}

class Course {
 public:
  Course(const Catalogue& cat, LevelData& level) : cat_(cat), level_(level) {}

  const Pose& at() const { return pose_; }
  int roads() const { return int(level_.roadFollows.size()); }

  /// Lays road `id` where the chain stands and moves on to its exit.
  void Add(int id) {
    RoadInfor r;
    r.idRoad = id;
    r.position = Snap(pose_.position);
    r.rotation = Vec3(0.0f, Heading(pose_.yaw), 0.0f);
    if (!level_.roadFollows.empty() && cat_.nextRoad >= 0 && !bridged_)
      level_.traps.push_back(TrapInfor(cat_.nextRoad, r.position, r.rotation, Vec3(1.0f)));
    bridged_ = false;
    level_.roadFollows.push_back(r);
    const Pose exit = WorldExit(cat_.roads[size_t(id)], r);
    pose_ = {exit.position, exit.yaw};
  }

  /// A point of the last road at `fraction` of its length, `side` to its right, `up` above.
  Vec3 On(float fraction, float side = 0.0f, float up = 0.0f) const {
    const RoadInfor& r = level_.roadFollows.back();
    const PieceShape& p = cat_.roads[size_t(r.idRoad)];
    const Vec3 local(side, up, fraction * p.exit.z);
    return Snap(Place(local, r.position, r.rotation, r.scale));
  }
  Vec3 Rotation() const { return level_.roadFollows.back().rotation; }

  /// Lays trap `id`, which takes `gap` of road, where the chain stands; the
  /// next road starts past it, and the trap itself hands racers on to it.
  void Bridge(int id, float gap) {
    level_.traps.push_back(TrapInfor(id, Snap(pose_.position), Rotation(), Vec3(1.0f)));
    const float rad = glm::radians(pose_.yaw);
    pose_.position += Vec3(std::sin(rad), 0.0f, std::cos(rad)) * gap;
    bridged_ = true;
  }
  float Length() const { return cat_.roads[size_t(level_.roadFollows.back().idRoad)].length; }

  void Checkpoint(float fraction) {
    ReviveInfor c;
    c.position = On(fraction);
    c.rotation = Rotation();
    c.indexRoad = roads() - 1;
    c.rangeRevive = fraction;
    level_.revivePos.push_back(c);
  }

  void Camera(StateCamera preset, Vec3 where, float yaw) {
    // The framing of the rig's preset (the table of CameraInfo::SetCamera).
    CameraPreset f;
    if (!CameraInfo::Preset(preset, f)) CameraInfo::Preset(StateCamera::normal, f);
    CameraState c;
    c.position = Snap(where);
    c.rotation = Vec3(0.0f, Heading(yaw), 0.0f);
    c.state = preset;
    c.rotate = Vec3(f.offset.x, Heading(yaw + f.offset.y), 0.0f);
    c.distance = f.distance;
    c.screenX = 0.5f;
    c.screenY = 0.6f;
    level_.cameraStates.push_back(c);
  }

  static float Heading(float yaw) {
    float h = std::fmod(yaw, 360.0f);
    if (h < 0.0f) h += 360.0f;
    if (std::abs(h - 360.0f) < 1e-3f) h = 0.0f;
    return std::round(h * 1000.0f) / 1000.0f;
  }
  static Vec3 Snap(Vec3 v) {
    for (int i = 0; i < 3; ++i) v[i] = std::round(v[i] * 1000.0f) / 1000.0f;
    return v;
  }

 private:
  const Catalogue& cat_;
  LevelData& level_;
  Pose pose_;
  bool bridged_ = false;
};

bool CurveFits(const Catalogue& cat, const std::vector<int>& set, float heading) {
  for (int road : set)
    if (std::abs(heading + cat.roads[size_t(road)].turn) <= 90.5f) return true;
  return false;
}

// A trap that does not move stands at the road's edge, narrowed to half a
// metre: clear of every lane (racers run at 0 and +-0.95, 0.35 wide), so it
// blocks nobody, but inside the look-ahead of the AI racers beside it, which
// wait in front of it as they would before a real danger.
constexpr float kStillSide = 1.9f;
constexpr float kTrapSpacing = 10.0f;
// How wide a band of the family ranking a level draws from (a fraction of the ranking).
constexpr double kFamilySpread = 0.25;
// The first levels teach one thing each.
constexpr int kLessons = 4;
// Every family keeps a small chance anywhere, so each shows up in several levels.
constexpr double kFamilyFloor = 0.04;

float StillScale(float width) { return std::min(1.0f, 0.5f / std::max(0.2f, width)); }

struct TrapPick {
  int id;
  const TrapShape* shape;
};

// The catalogue's pieces and traps by the role the generator gives them.
struct Palette {
  std::vector<int> straights, curvesL, curvesR, special;
  std::vector<TrapPick> moving, still;
};

Palette SortCatalogue(const Catalogue& cat) {
  Palette out;
  for (size_t i = 0; i < cat.roads.size(); ++i) {
    const PieceShape& p = cat.roads[i];
    if (p.path.empty()) continue;
    if (p.plain)
      out.straights.push_back(int(i));
    else if (p.states.empty() && !p.leavesRoad && !p.ridesObject && !p.shiftsLane && std::abs(p.exit.y) < 0.01f &&
             std::abs(p.turn) > 1.0f)
      (p.turn < 0.0f ? out.curvesL : out.curvesR).push_back(int(i));
    else if (!p.states.empty() || p.leavesRoad || p.ridesObject || p.shiftsLane || std::abs(p.exit.y) > 0.01f)
      out.special.push_back(int(i));
  }
  for (size_t i = 0; i < cat.traps.size(); ++i) {
    const TrapShape& s = cat.traps[i];
    if (!s.isTrap) continue;
    (s.moves ? out.moving : out.still).push_back({int(i), &s});
  }
  return out;
}

// The teaching levels: hold to run, release to stop, the first trap, the first movement state.
enum class Lesson { None, Run, Stop, Trap, State };

Lesson LessonOf(int index) {
  return index == 0   ? Lesson::Run
         : index == 1 ? Lesson::Stop
         : index == 2 ? Lesson::Trap
         : index == 3 ? Lesson::State
                      : Lesson::None;
}

// The race levels (neither a lesson nor a bonus) among the first `n`.
int RaceLevelsBefore(int n) {
  int races = 0;
  for (int k = kLessons; k < n; ++k) races += k % 8 != 7;
  return races;
}

// Each moving template is featured, easiest first, in a run of race levels
// (three or more each in a full list): every one is met, in order of hardness.
int FeaturedTrap(const std::vector<TrapPick>& moving, int index, int count) {
  std::vector<std::pair<int, const TrapPick*>> byHardness;
  byHardness.reserve(moving.size());
  for (const TrapPick& m : moving) byHardness.emplace_back(TrapHardness(m.shape->name), &m);
  std::vector<int> known;
  for (auto& b : byHardness)
    if (b.first >= 0) known.push_back(b.first);
  std::sort(known.begin(), known.end());
  for (auto& b : byHardness)
    if (b.first < 0) b.first = known.empty() ? 0 : known[known.size() / 2];
  std::stable_sort(byHardness.begin(), byHardness.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const int races = std::max(1, RaceLevelsBefore(count));
  const size_t slot =
      std::min(byHardness.size() - 1, size_t(RaceLevelsBefore(index)) * byHardness.size() / size_t(races));
  return byHardness[slot].second->id;
}

// Harder trap families come in as the index grows: a family's chance peaks
// where its rank (easiest first, by how often a careless player falls to
// it) meets the level's place `t` (0 to 1) in the list.
std::vector<double> FamilyWeights(size_t families, double t) {
  std::vector<double> weight(families);
  for (size_t k = 0; k < families; ++k) {
    const double u = families > 1 ? double(k) / double(families - 1) : 0.0;
    weight[k] = kFamilyFloor + std::exp(-(u - t) * (u - t) / (2.0 * kFamilySpread * kFamilySpread));
  }
  return weight;
}

// Lays one level: its kind, then the lesson or the race course, then the
// finish. Every draw comes from the level's own generator, in laying order,
// so the same seed and index give the same level.
class Generator {
 public:
  Generator(const Catalogue& cat, int index, const GenerateOptions& options, Palette pieces, LevelData& level)
      : cat_(cat),
        level_(level),
        pieces_(std::move(pieces)),
        rng_(options.seed * 0x9E3779B97F4A7C15ull + uint64_t(index) * 0xBF58476D1CE4E5B9ull + 1 +
             uint64_t(options.attempt) * 0x94D049BB133111EBull),
        course_(cat, level) {
    const int count = std::max(1, options.count);
    t_ = count > 1 ? double(index) / double(count - 1) : 0.0;
    straight_ = Find(cat.roads, "RoadStraight") >= 0 ? Find(cat.roads, "RoadStraight") : pieces_.straights[0];
    ChooseKind(index);
    if (!bonus_ && index >= kLessons && !pieces_.moving.empty()) featured_ = FeaturedTrap(pieces_.moving, index, count);
    ranking_ = FamilyRanking(cat);
    familyWeight_ = FamilyWeights(ranking_.size(), t_);
    lesson_ = LessonOf(index);
    // Length grows from about 150 to 520 units; traps per 100 units from 0.8 to 2.6.
    wanted_ = float(150.0 + 370.0 * t_);
    density_ = bonus_ || lesson_ != Lesson::None ? 0.0 : 0.8 + 1.8 * t_;
    specialShare_ = lesson_ == Lesson::None ? 0.25 + 0.2 * t_ : 0.0;
  }

  void Lay() {
    LayStart();
    switch (lesson_) {
      case Lesson::Run: LayRunLesson(); break;
      case Lesson::Stop:
      case Lesson::Trap: LayTrapLesson(); break;
      case Lesson::State: LayStateLesson(); break;
      case Lesson::None: LayRace(); break;
    }
    LayFinish();
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
  int Pick(int n) { return int(std::uniform_int_distribution<int>(0, std::max(0, n - 1))(rng_)); }
  int AnyStraight() { return pieces_.straights[size_t(Pick(int(pieces_.straights.size())))]; }
  float Heading() const { return Wrap(course_.at().yaw); }

  // The level's kind: a bonus about every 8th, three racers in about a third of
  // the race levels (more often early, where one of them is always easy).
  void ChooseKind(int index) {
    bonus_ = index % 8 == 7;
    level_.isLevelBonus = bonus_;
    const int every = index < 40 ? 2 : index < 70 ? 3 : 4;
    const bool three = !bonus_ && index >= 4 && index % every == 1;
    level_.numCharacter = bonus_ ? 1 : three ? 3 : 2;
    playerLane_ = bonus_ || three ? 0.0f : 0.95f;
  }

  // The featured template while it is still to come, else one of a family
  // drawn by the level's family weights.
  const TrapPick& PickMoving() {
    const std::vector<TrapPick>& moving = pieces_.moving;
    if (featured_ >= 0) {
      const int id = featured_;
      featured_ = -1;
      for (const TrapPick& m : moving)
        if (m.id == id) return m;
    }
    const size_t family = std::discrete_distribution<size_t>(familyWeight_.begin(), familyWeight_.end())(rng_);
    std::vector<size_t> in;
    for (size_t k = 0; k < moving.size(); ++k)
      if (family < ranking_.size() && moving[k].shape->family == ranking_[family]) in.push_back(k);
    return in.empty() ? moving[size_t(Pick(int(moving.size())))] : moving[in[size_t(Pick(int(in.size())))]];
  }

  void LayTraps(int road) {
    const PieceShape& p = cat_.roads[size_t(road)];
    const std::vector<TrapPick>& still = pieces_.still;
    if (density_ <= 0.0 || (pieces_.moving.empty() && still.empty())) return;
    // Traps stand at least kTrapSpacing apart along the piece: a racer waiting
    // for one opening must never wait inside the sweep of the one before.
    const int room = std::max(1, int(p.length * 0.55f / kTrapSpacing) + 1);
    int n = std::min(
        {3, room, int(std::floor(p.length / 100.0 * density_ + std::uniform_real_distribution<double>(0, 1)(rng_)))});
    if (featured_ >= 0) n = std::max(n, 1);
    if (n <= 0) return;
    course_.Checkpoint(0.08f);
    for (int k = 0; k < n; ++k) {
      const float f = 0.35f + 0.55f * (float(k) + 0.5f) / float(n);
      // Moving traps across the road; still ones at an edge where only the AI's
      // lane meets them, fewer of them as the levels get harder.
      const bool useStill = !still.empty() && featured_ < 0 && (pieces_.moving.empty() || Chance(0.3 - 0.2 * t_));
      const TrapPick& tp = useStill ? still[size_t(Pick(int(still.size())))] : PickMoving();
      if (tp.shape->gap > 0.0f) {
        if (pendingBridge_ < 0) pendingBridge_ = tp.id;
        continue;
      }
      const float width = std::max(0.2f, tp.shape->max.x - tp.shape->min.x);
      TrapInfor r;
      r.idTrap = tp.id;
      r.rotation = course_.Rotation();
      if (useStill) {
        const float side = playerLane_ > 0.0f ? -1.0f : (Chance(0.5) ? -1.0f : 1.0f);
        r.scale = Vec3(StillScale(width), 1.0f, 1.0f);
        r.position = course_.On(f, side * kStillSide);
      } else {
        // Moving traps keep the scale they were made at: their motion (swings,
        // rolling paths, markers) is authored for it, and a stretched swing shears.
        r.scale = Vec3(1.0f);
        r.position = course_.On(f);
      }
      level_.traps.push_back(r);
    }
  }

  // A plain piece with its traps (or a bonus level's coins), then the
  // waiting gapped trap once the chain heads +z.
  void AddPlain(int road) {
    course_.Add(road);
    laid_ += cat_.roads[size_t(road)].length;
    LayTraps(road);
    if (bonus_)
      for (float z = 3.0f; z < cat_.roads[size_t(road)].length - 2.0f; z += 3.0f)
        level_.coinInfos.push_back(
            CoinsInfo(course_.On(z / cat_.roads[size_t(road)].length, 0.0f, 1.0f), Vec3(0.0f), Vec3(1.0f)));
    // Free running off the rails is along world +z: a gap is crossed only so,
    // from a straight with nothing else on it and a checkpoint before it.
    if (pendingBridge_ >= 0 && std::abs(Course::Heading(course_.at().yaw)) < 0.5f) {
      course_.Add(straight_);
      laid_ += cat_.roads[size_t(straight_)].length;
      course_.Checkpoint(0.1f);
      course_.Bridge(pendingBridge_, cat_.traps[size_t(pendingBridge_)].gap);
      laid_ += cat_.traps[size_t(pendingBridge_)].gap;
      pendingBridge_ = -1;
    }
  }

  // False, laying nothing, for a +z-only piece while the chain heads elsewhere.
  bool AddSpecial(int road) {
    const PieceShape& p = cat_.roads[size_t(road)];
    if ((p.leavesRoad || p.ridesObject) && std::abs(Course::Heading(course_.at().yaw)) > 0.5f) return false;
    const Pose before = course_.at();
    if (p.leavesRoad) course_.Camera(StateCamera::rightUpFar, before.position, before.yaw);
    course_.Add(road);
    laid_ += p.length;
    if (p.leavesRoad) course_.Camera(StateCamera::normal, course_.at().position, course_.at().yaw);
    return true;
  }

  // A curve that keeps the heading within 90 degrees of +z.
  void AddCurve(bool left, float h, bool closest = false) {
    std::vector<int> fit;
    for (int road : left ? pieces_.curvesL : pieces_.curvesR)
      if (std::abs(h + cat_.roads[size_t(road)].turn) <= 90.5f) fit.push_back(road);
    if (fit.empty()) return;
    if (closest)
      std::sort(fit.begin(), fit.end(), [&](int a, int b) {
        return std::abs(h + cat_.roads[size_t(a)].turn) < std::abs(h + cat_.roads[size_t(b)].turn);
      });
    const int road = closest ? fit[0] : fit[size_t(Pick(int(fit.size())))];
    const Pose before = course_.at();
    course_.Camera(left ? StateCamera::leftUp : StateCamera::rightUp, before.position, before.yaw);
    course_.Add(road);
    laid_ += cat_.roads[size_t(road)].length;
    course_.Camera(StateCamera::normal, course_.at().position, course_.at().yaw);
  }

  void LayStart() {
    level_.startRoad.position = Vec3(0.0f);
    level_.startPosPlayer = 0.03f;
    course_.Add(straight_);
    course_.Checkpoint(0.1f);
    laid_ = cat_.roads[size_t(straight_)].length;
    // Special pieces come in a fixed order first, so each appears early and often.
    order_ = pieces_.special;
    std::shuffle(order_.begin(), order_.end(), rng_);
  }

  // Nothing to fear: a long run, a hammer at the far edge for the AI to eye.
  void LayRunLesson() {
    const std::vector<TrapPick>& still = pieces_.still;
    AddPlain(straight_);
    if (!still.empty()) {
      TrapInfor r(still[0].id, course_.On(0.5f, -kStillSide), course_.Rotation(),
                  Vec3(StillScale(still[0].shape->max.x - still[0].shape->min.x), 1, 1));
      course_.Checkpoint(0.08f);
      level_.traps.push_back(r);
    }
    AddPlain(straight_);
    AddPlain(straight_);
  }

  // One trap to stop for (Stop), then two of a moving kind (Trap).
  void LayTrapLesson() {
    course_.Add(straight_);
    laid_ += cat_.roads[size_t(straight_)].length;
    AddPlain(straight_);  // density puts a trap or none; the lesson wants exactly one kind
    const std::vector<TrapPick>& set = pieces_.moving.empty() ? pieces_.still : pieces_.moving;
    if (!set.empty()) {
      course_.Add(straight_);
      course_.Checkpoint(0.08f);
      const TrapPick& tp = set[size_t(lesson_ == Lesson::Stop ? 0 : std::min<int>(1, int(set.size()) - 1))];
      const float width = std::max(0.2f, tp.shape->max.x - tp.shape->min.x);
      const bool across = tp.shape->moves;
      for (float f : lesson_ == Lesson::Stop ? std::vector<float>{0.5f} : std::vector<float>{0.4f, 0.75f})
        level_.traps.push_back(TrapInfor(tp.id, course_.On(f, across ? 0.0f : -kStillSide), course_.Rotation(),
                                         across ? Vec3(1.0f) : Vec3(StillScale(width), 1, 1)));
    }
    AddPlain(straight_);
  }

  // The first movement state: the slide when the catalogue has it.
  void LayStateLesson() {
    AddPlain(straight_);
    const int slide = Find(cat_.roads, "RoadSlide");
    if (slide >= 0)
      AddSpecial(slide);
    else if (!pieces_.special.empty())
      AddSpecial(pieces_.special[0]);
    AddPlain(straight_);
    AddPlain(straight_);
  }

  // Left and right turns balance (the heading stays within 90 degrees of
  // +z), so the course never doubles back onto itself.
  void LayRace() {
    const std::vector<int>& curvesL = pieces_.curvesL;
    const std::vector<int>& curvesR = pieces_.curvesR;
    while (laid_ < wanted_) {
      if (!order_.empty() && Chance(specialShare_)) {
        const int road = order_[size_t(nextSpecial_ % int(order_.size()))];
        if (AddSpecial(road)) {
          ++nextSpecial_;
          AddPlain(AnyStraight());
          continue;
        }
      }
      if ((!curvesL.empty() || !curvesR.empty()) && Chance(0.2 + 0.15 * t_)) {
        const float h = Heading();
        const bool left = h > 1.0f ? true : h < -1.0f ? false : Chance(0.5);
        if (CurveFits(cat_, left ? curvesL : curvesR, h)) {
          AddCurve(left, h);
          AddPlain(AnyStraight());
          continue;
        }
      }
      AddPlain(AnyStraight());
    }
    // Head along +z again before the finish.
    for (int guard = 0; guard < 8 && std::abs(Heading()) > 1.0f; ++guard) {
      const bool left = Heading() > 0.0f;
      if (!CurveFits(cat_, left ? curvesL : curvesR, Heading())) break;
      AddCurve(left, Heading(), true);
      AddPlain(straight_);
    }
  }

  void LayFinish() {
    // Long enough by construction: even a racer at top speed on every piece
    // takes longer than the shortest allowed race (the run-out is not counted).
    while (FastestRun(level_, cat_) < MinimumFastestRun()) AddPlain(straight_);
    if (pendingBridge_ >= 0 && std::abs(Course::Heading(course_.at().yaw)) < 0.5f) AddPlain(straight_);
    // The finish: a short run-out after the last piece, the target on it.
    course_.Add(straight_);
    level_.target.position = course_.On(0.6f);
    level_.target.rotation = course_.Rotation();
  }

  const Catalogue& cat_;
  LevelData& level_;
  const Palette pieces_;
  std::mt19937_64 rng_;
  Course course_;
  double t_ = 0.0;  // the level's place in the list, 0 to 1
  int straight_ = 0;
  bool bonus_ = false;
  float playerLane_ = 0.0f;
  int featured_ = -1;
  std::vector<std::string> ranking_;
  std::vector<double> familyWeight_;
  Lesson lesson_ = Lesson::None;
  float wanted_ = 0.0f;
  double density_ = 0.0;
  double specialShare_ = 0.0;
  // A trap that takes road's place (the ferry) waits for a straight of its own.
  int pendingBridge_ = -1;
  float laid_ = 0.0f;
  int nextSpecial_ = 0;
  std::vector<int> order_;
};

}  // namespace

LevelData GenerateLevel(const Catalogue& cat, int index, const GenerateOptions& options) {
  LevelData level;
  Palette pieces = SortCatalogue(cat);
  if (pieces.straights.empty()) return level;
  Generator(cat, index, options, std::move(pieces), level).Lay();
  return level;
}

LevelData PieceCourse(const Catalogue& cat, int road, int racers) {
  LevelData level;
  level.numCharacter = racers;
  const int straight = std::max(0, Find(cat.roads, "RoadStraight"));
  Course course(cat, level);
  course.Add(straight);
  course.Checkpoint(0.1f);
  course.Add(road);
  course.Add(straight);
  course.Add(straight);
  level.target.position = course.On(0.6f);
  level.target.rotation = course.Rotation();
  return level;
}

std::string LevelJson(const LevelData& level) {
  using nlohmann::ordered_json;
  auto v = [](const Vec3& p) {
    auto r = [](float x) { return std::round(double(x) * 1000.0) / 1000.0; };
    return ordered_json::array({r(p.x), r(p.y), r(p.z)});
  };
  auto placement = [&](ordered_json& j, const Vec3& p, const Vec3& r, const Vec3& s) {
    j["position"] = v(p);
    if (r != Vec3(0.0f)) j["rotation"] = v(r);
    if (s != Vec3(1.0f)) j["scale"] = v(s);
  };
  ordered_json j;
  if (level.isLevelBonus) j["isLevelBonus"] = true;
  j["numCharacter"] = level.numCharacter;
  j["startPosPlayer"] = std::round(double(level.startPosPlayer) * 1000.0) / 1000.0;
  placement(j["startRoad"], level.startRoad.position, level.startRoad.rotation, level.startRoad.scale);
  for (const RoadInfor& r : level.roadFollows) {
    ordered_json e;
    e["idRoad"] = r.idRoad;
    placement(e, r.position, r.rotation, r.scale);
    j["roadFollows"].push_back(e);
  }
  for (const TrapInfor& r : level.traps) {
    ordered_json e;
    e["idTrap"] = r.idTrap;
    placement(e, r.position, r.rotation, r.scale);
    j["traps"].push_back(e);
  }
  for (const ReviveInfor& r : level.revivePos) {
    ordered_json e;
    placement(e, r.position, r.rotation, r.scale);
    e["indexRoad"] = r.indexRoad;
    e["rangeRevive"] = std::round(double(r.rangeRevive) * 1000.0) / 1000.0;
    j["revivePos"].push_back(e);
  }
  for (const CameraState& c : level.cameraStates) {
    ordered_json e;
    placement(e, c.position, c.rotation, c.scale);
    e["state"] = int(c.state);
    e["rotate"] = v(c.rotate);
    e["distance"] = c.distance;
    e["screenX"] = c.screenX;
    e["screenY"] = c.screenY;
    j["cameraStates"].push_back(e);
  }
  for (const CoinsInfo& c : level.coinInfos) {
    ordered_json e;
    placement(e, c.position, c.rotation, c.scale);
    j["coinInfos"].push_back(e);
  }
  placement(j["target"], level.target.position, level.target.rotation, level.target.scale);
  return j.dump(1, ' ') + "\n";
}

std::string JudgePlay(const PlayRow& row) {
  if (!row.botOk) return "the careful bot's run did not complete";
  if (!row.botFinished) return "the careful bot did not reach the target";
  if (row.botSeconds < kMinRaceSeconds)
    return fmt::format("the race lasts {:.1f} s, under {:.0f} s", row.botSeconds, kMinRaceSeconds);
  if (row.botSeconds > kMaxRaceSeconds)
    return fmt::format("the race lasts {:.1f} s, over {:.0f} s", row.botSeconds, kMaxRaceSeconds);
  if (!row.holdOk) return "the careless player's run did not complete";
  return "";
}

std::string SummaryTable(const std::vector<PlayRow>& rows) {
  std::string out =
      "| level | racers | traps by family | movement states | length | bot | bot time | careless downs | downs/min |\n"
      "|---|---|---|---|---|---|---|---|---|\n";
  for (const PlayRow& r : rows) {
    std::string traps, states;
    for (const auto& [family, n] : r.contents.trapFamilies)
      traps += fmt::format("{}{} {}", traps.empty() ? "" : ", ", family, n);
    for (const std::string& s : r.contents.states) states += (states.empty() ? "" : ", ") + s;
    const std::string racers = r.contents.bonus ? "bonus" : std::to_string(r.contents.racers);
    const std::string bot = !r.botOk           ? "failed"
                            : !r.botFinished   ? "unfinished"
                            : r.contents.bonus ? fmt::format("{} coins", r.contents.coins * 10)
                                               : fmt::format("place {}", r.botPlace);
    const double perMinute = r.holdSeconds > 0.0 ? r.holdDowns * 60.0 / r.holdSeconds : 0.0;
    out += fmt::format("| {} | {} | {} | {} | {:.0f} | {} | {} | {} | {:.1f} |\n", r.level, racers,
                       traps.empty() ? "-" : traps, states.empty() ? "-" : states, r.contents.length, bot,
                       r.botSeconds >= 0.0 ? fmt::format("{:.1f} s", r.botSeconds) : "-", r.holdDowns, perMinute);
  }
  return out;
}

}  // namespace levels
