// Small builders shared by every file that registers course templates
// (roads, traps, trigger pieces, decorations): a lit material of a colour,
// a visual child, a box trigger on a layer, and registration by name.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "content/Course.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "game/GameDefine.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace content {

/// A lit material of one colour, named for debugging and the fade look.
std::shared_ptr<engine::Material> Mat(const engine::Vec4& color, const char* name);

/// A lit material striped in diagonal yellow and black bands, the game's
/// mark of danger: it reads by brightness as well as by colour.
std::shared_ptr<engine::Material> HazardMat(const char* name);

/// A child object of `parent` that draws `mesh` with `mat` at `localPos`.
engine::GameObject* Visual(engine::GameObject* parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
                           std::shared_ptr<engine::Material> mat, engine::Vec3 localPos = engine::Vec3(0.0f));

/// A template root with a box trigger on `layer`, standing on its origin
/// (`size` is the full box; default: across the road, 0.6 deep along it).
std::unique_ptr<engine::GameObject> TriggerPiece(const std::string& name, LayerInGame layer, const std::string& tag,
                                                 engine::Vec3 size = engine::Vec3(kRoadWidth + 1.0f, 3.0f, 0.6f));

/// Gives every drawn part of a template a see-through look for the player's
/// fade probe: each mesh renderer gets a FadeObstacle (its own materials and
/// half-transparent copies) on the nearest object at or above it, up to
/// `root`, that carries a collider, since trigger events reach only that
/// object's components. A renderer with no collider above it gets a trigger
/// box of its mesh's size. Renderers that already have one are left alone, so
/// calling it twice on a template changes nothing.
void MakeFadeable(engine::GameObject* root);

/// The see-through copy of `m` that fading obstacles switch to.
std::shared_ptr<engine::Material> FadedCopy(const std::shared_ptr<engine::Material>& m);

/// A trigger on the road (child of `parent` at `at`, `size` standing on it)
/// that leaves a "HitMark" wherever a Trap-layer part strikes it.
engine::GameObject* AddRoadStrike(engine::GameObject* parent, engine::Vec3 at, engine::Vec3 size);

/// Registers a template builder under its catalogue name.
void AddTemplate(const std::string& name, std::function<std::unique_ptr<engine::GameObject>()> build);

}  // namespace content
