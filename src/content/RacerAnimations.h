// The racer's animation controller: one locomotion state per yes/no
// parameter (a state is entered when the parameter of its name is on) and
// six dances played by name. The poses are procedural, built from sines over
// each state's cycle, for the humanoid rig of HumanoidBones.h.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/anim/AnimatorController.h"

namespace content {

/// The controller's yes/no parameters. "SwingEnd" has no state of its own.
inline constexpr std::array<std::string_view, 16> kRacerParameters = {
    "Run",       "Idle",  "CrouchStop", "Swing", "SwingStop", "SwingEnd", "Slide", "Climb",
    "ClimbStop", "Cling", "ClingStop",  "Crawl", "CrawlStop", "Stair",    "Sit",   "StairStop"};

/// Every state, locomotion first, then the dances. The default state is "Idle".
inline constexpr std::array<std::string_view, 21> kRacerStates = {
    "Run",       "Idle",   "CrouchStop", "Swing",  "SwingStop", "Slide",  "Climb",
    "ClimbStop", "Cling",  "ClingStop",  "Crawl",  "CrawlStop", "Stair",  "StairStop",
    "Sit",       "Dance0", "Dance1",     "Dance2", "Dance3",    "Dance4", "Dance5"};

/// Cross-fade between locomotion states, seconds.
inline constexpr float kRacerFadeSeconds = 0.15f;

/// Builds the controller (cheap; build once per model template and share).
std::shared_ptr<const engine::AnimatorController> MakeRacerAnimatorController();

}  // namespace content
