// The course's templates and the racers, built by code: road pieces with
// their spline paths, surfaces and looks, checkpoints, camera triggers, the
// static hammer, the trigger pieces that change how racers move, the finish
// and the start platform, and the player's and the AI's racer.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"

class CharacterProgress;
class MapManger;

namespace content {

/// Registers every course template by its catalogue name ("RoadStraight",
/// "TrapHammer", "Checkpoint", "CameraTrigger", "TriggerSlide", ...) and the
/// racer templates "RacerPlayer" and "RacerEnemy".
void RegisterCourseTemplates();
/// The road templates of the catalogue's "roads" list (RoadPieces.cpp);
/// RegisterCourseTemplates registers them too.
void RegisterRoadPieces();
void RegisterRacerTemplates();

/// The finish object (trigger on layer Target, a win camera preset, the win
/// effect as its first child, hidden) under `parent`.
engine::GameObject* CreateTarget(engine::GameObject* parent = nullptr);
/// The start platform under `parent`.
engine::GameObject* CreateStartPlatform(engine::GameObject* parent = nullptr);

/// The game scene's course: containers, finish, start platform, the
/// player's racer, two AI racers and the level builder linked to them, which
/// builds the stored level at once. `bars` (0, 1: AI racers, 2: the player)
/// default to the in-game screen's.
MapManger* BuildCourse(std::vector<engine::Ref<CharacterProgress>> bars = {});

/// Lengths of the road templates along their paths, world units at scale 1.
inline constexpr float kStraightLength = 30.0f;
inline constexpr float kCurveRadius = 15.0f;
inline constexpr float kRoadWidth = 4.0f;

}  // namespace content
