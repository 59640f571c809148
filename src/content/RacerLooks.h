// The racers' looks built by code: the skin materials of the catalogue
// (colours and patterns), the model templates (the humanoid body and the
// whole characters, all on the one humanoid rig so they run, fall and
// dance alike) and the hat templates.
#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace content {

/// The model template every body skin wears.
inline constexpr const char* kBodyModel = "RacerBody";

/// Registers the skin materials, the model templates and the hat templates.
void RegisterRacerLooks();

/// Builds the body model on `model` (the racer templates' default model).
void BuildBodyModel(engine::GameObject* model);

}  // namespace content
