// Internal: the state carried down a UI tree by the raycaster and the
// renderer (canvas matrix, clip rect, group alpha and raycast blocking).
#pragma once

#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class GameObject;
class RectTransform;
class Transform;

struct UiNodeState {
  Mat4 toCanvas{1.0f};  // local units -> canvas units
  Rect clip;            // canvas units
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  Rect rect;  // the node's own rect, local units
};

/// The parent-relative matrix of a Transform.
Mat4 UiLocalMatrix(const Transform& t);
/// State at a canvas's own object (for a nested canvas, what its ancestors imply).
UiNodeState UiCanvasStart(Canvas* canvas);
/// Moves the state from a parent to its child `go` (matrix, rect, groups, masks).
/// `rt` is the child's RectTransform, possibly null.
void UiEnterChild(const GameObject* go, const RectTransform* rt, UiNodeState& s);
/// A child that starts a layer of its own (a nested canvas).
bool UiIsNestedCanvas(const RectTransform* rt);

}  // namespace engine
