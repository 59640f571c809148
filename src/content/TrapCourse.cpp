/*
 * Lays catalogue traps out as a playable level along +z. TrapCourse first checks the catalogue
 * entries and indices it needs, then sorts the traps with IsStillTrap, and finally moves a running
 * z forward one road piece at a time, using GapOf to choose between two layouts. The result is
 * validated before it is returned. TurnCourse works afterwards on a finished level, changing it in
 * place.
 */
#include "content/TrapCourse.h"

#include <algorithm>

#include "content/Course.h"
#include "engine/assets/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "world/FadeObstacle.h"
#include "world/TriggerProps.h"

using namespace engine;

namespace content {

namespace {
int IndexOf(const std::vector<std::string>& list, const std::string& name) {
  const auto it = std::find(list.begin(), list.end(), name);
  return it == list.end() ? -1 : int(it - list.begin());
}

/// The stretch of water (or other open ground) a trap takes in place of road.
float GapOf(const PrefabsCache& catalogue, int trap) {
  GameObject* t = catalogue.Trap(trap);
  const CourseGap* gap = t ? t->GetComponent<CourseGap>() : nullptr;
  // A missing template, a missing CourseGap and a negative length all come out as 0, which selects
  // the ordinary layout.
  return gap ? std::max(gap->length, 0.0f) : 0.0f;
}
}  // namespace

// Works by exclusion: one component outside this list, even on an inactive child, makes the trap
// count as moving. A new passive component type must be added here, or traps that carry it will be
// sorted among the moving ones. Null also counts as not still.
bool IsStillTrap(const GameObject* trap) {
  if (!trap) return false;
  std::vector<Component*> parts;
  trap->GetComponentsInChildren<Component>(parts, true);
  for (Component* c : parts)
    if (!dynamic_cast<Transform*>(c) && !dynamic_cast<Collider*>(c) && !dynamic_cast<Rigidbody*>(c) &&
        !dynamic_cast<MeshRenderer*>(c) && !dynamic_cast<SpriteRenderer*>(c) && !dynamic_cast<FadeObstacle*>(c) &&
        !dynamic_cast<HitRoad*>(c) && !dynamic_cast<TrapId*>(c))
      return false;
  return true;
}

std::vector<int> TrapTemplateIndices(const PrefabsCache& catalogue) {
  std::vector<int> out;
  for (size_t i = 0; i < catalogue.traps.size(); ++i)
    if (catalogue.traps[i].rfind("Trap", 0) == 0) out.push_back(int(i));
  return out;
}

int TrapIndex(const PrefabsCache& catalogue, const std::string& name) { return IndexOf(catalogue.traps, name); }

LevelData TrapCourse(const PrefabsCache& catalogue, const std::vector<int>& traps, int repeat, std::string& problem) {
  LevelData level;
  problem.clear();
  const int road = IndexOf(catalogue.roads, "RoadStraight");
  const int next = IndexOf(catalogue.traps, "TriggerNextRoad");
  if (road < 0)
    problem = "the catalogue lists no \"RoadStraight\"";
  else if (next < 0)
    problem = "the catalogue lists no \"TriggerNextRoad\"";
  else if (catalogue.revivePrefabs.empty())
    problem = "the catalogue names no checkpoint template";
  // The first problem found is kept; later bad indices don't overwrite it.
  for (int t : traps)
    if (problem.empty() && (t < 0 || t >= int(catalogue.traps.size())))
      problem = "trap index " + std::to_string(t) + " is not in the catalogue's " +
                std::to_string(catalogue.traps.size()) + " traps";
  if (!problem.empty()) return level;

  level.assetName = "trap course";
  level.numCharacter = 2;
  level.startPosPlayer = 0.03f;
  level.startRoad = TargetInfor(Vec3(0, 0, -4), Vec3(0.0f), Vec3(1.0f));
  // Moving traps first (every lap), the still ones once at the end.
  std::vector<int> order;
  // A repeat below 1 still gives one lap. With moving traps A and B, a still trap S and repeat 2,
  // the list A, S, B becomes A, B, A, B, S.
  for (int lap = 0; lap < std::max(repeat, 1); ++lap)
    for (int t : traps)
      if (!IsStillTrap(catalogue.Trap(t))) order.push_back(t);
  // The search of the order so far drops a still trap that is listed twice.
  for (int t : traps)
    if (IsStillTrap(catalogue.Trap(t)) && std::find(order.begin(), order.end(), t) == order.end()) order.push_back(t);
  float z = 0.0f;
  // Captures z by reference, so each call places the road at the current position.
  auto addRoad = [&] { level.roadFollows.emplace_back(road, Vec3(0, 0, z), Vec3(0.0f), Vec3(1.0f)); };
  for (int t : order) {
    // Read before the road is added, so it is the index of the piece about to be appended, which
    // the checkpoint refers to.
    const int piece = int(level.roadFollows.size());
    addRoad();
    ReviveInfor cp;
    cp.position = Vec3(0, 0, z + 3.0f);
    cp.indexRoad = piece;
    // The same 3 m as the position above, as a fraction of the piece: 3 / 30 = 0.1.
    cp.rangeRevive = 3.0f / kStraightLength;
    level.revivePos.push_back(cp);
    const float gap = GapOf(catalogue, t);
    if (gap > 0.0f) {
      // The trap joins the next road itself, past its gap.
      level.traps.emplace_back(t, Vec3(0, 0, z + kStraightLength), Vec3(0.0f), Vec3(1.0f));
    } else {
      level.traps.emplace_back(t, Vec3(0, 0, z + kTrapSlotTrapAt), Vec3(0.0f), Vec3(1.0f));
      level.traps.emplace_back(next, Vec3(0, 0, z + kStraightLength), Vec3(0.0f), Vec3(1.0f));
    }
    // On 30 m pieces, a trap with a 6 m gap at z = 0 sits at 30 and the next road starts at 36;
    // without a gap it starts at 30.
    z += kStraightLength + gap;
  }
  addRoad();
  z += kStraightLength;
  // The finish lies half a metre before the end of the last piece, so it is still on road. With no
  // traps at all, that is 29.5.
  level.target = TargetInfor(Vec3(0, 0, z - 0.5f), Vec3(0.0f), Vec3(1.0f));
  // A failed check returns a fresh level, so the caller never gets a half-valid one along with the
  // problem text.
  if (const std::string bad = ValidateLevel(level, &catalogue); !bad.empty()) {
    problem = bad;
    return LevelData{};
  }
  return level;
}

void TurnCourse(LevelData& level, float yawDegrees) {
  const engine::Quat turn = engine::Euler(0.0f, yawDegrees, 0.0f);
  // Positions swing about the origin while headings gain the same yaw, which keeps the pieces
  // aligned with each other. The yaw is not wrapped: 350 plus 20 is stored as 370.
  auto place = [&](engine::Vec3& position, engine::Vec3& rotation) {
    position = turn * position;
    rotation.y += yawDegrees;
  };
  place(level.target.position, level.target.rotation);
  place(level.startRoad.position, level.startRoad.rotation);
  // Every list of placements has to pass through here; one left out would stay behind while the
  // road turns away from it.
  for (auto& r : level.roadFollows) place(r.position, r.rotation);
  for (auto& t : level.traps) place(t.position, t.rotation);
  for (auto& r : level.revivePos) place(r.position, r.rotation);
  for (auto& c : level.cameraStates) place(c.position, c.rotation);
  for (auto& c : level.coinInfos) place(c.position, c.rotation);
}

}  // namespace content
