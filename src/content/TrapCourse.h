// A course built from the template catalogue instead of a level file: every
// trap template (or a chosen few) laid one per straight road piece along +z,
// each with a checkpoint just before it, so a racer knocked down comes back
// in front of the trap that felled it. It is never in the player's level
// list; the simulator and the trap tests play it, and since it is made from
// the catalogue it takes in every trap template as soon as it is listed.
#pragma once

#include <string>
#include <vector>

#include "world/LevelData.h"

namespace content {

/// Catalogue indices of the trap templates: the `traps` entries whose names
/// begin with "Trap" (the "Trigger*" pieces are course plumbing), in order.
std::vector<int> TrapTemplateIndices(const PrefabsCache& catalogue);

/// Whether a trap template stands still: nothing in it but transforms,
/// colliders, bodies, looks, fade looks, road marks and its TrapId. Such a
/// trap never opens, so no racer gets past it by waiting.
bool IsStillTrap(const engine::GameObject* trap);

/// The catalogue index of the trap entry `name`; -1 when it is not listed.
int TrapIndex(const PrefabsCache& catalogue, const std::string& name);

/// Road pieces a trap takes on the course: 30 m of straight road, the trap
/// 15 m in (a trap with a CourseGap sits at the piece's end and the next
/// piece starts past its gap).
inline constexpr float kTrapSlotTrapAt = 15.0f;

/// A two-racer level laying `traps` (catalogue indices) in order, the whole
/// list `repeat` times, then a last piece of road to the finish. Traps that
/// stand still come last, once: racers stop at them for good, so every trap
/// that moves is met first. Empty
/// `problem` on success; otherwise the level is empty and `problem` says
/// which catalogue entry the course needs ("RoadStraight", "TriggerNextRoad",
/// a checkpoint) or which index is not a trap. The level passes
/// ValidateLevel against `catalogue`.
LevelData TrapCourse(const PrefabsCache& catalogue, const std::vector<int>& traps, int repeat, std::string& problem);

/// Turns a whole course about the world's up axis through its origin by
/// `yawDegrees`: every placement's position and heading (a level's roads may
/// run any way; traps must work however they are turned).
void TurnCourse(LevelData& level, float yawDegrees);

}  // namespace content
