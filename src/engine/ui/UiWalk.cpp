/*
 * Computes the state a walk down a UI tree needs at each node: where the node lies on the canvas,
 * how far it is clipped, how opaque it is and whether it blocks raycasts. A walk begins with
 * UiCanvasStart and then calls UiEnterChild for each step down. That call changes the state in
 * place, so siblings each need their own copy of the parent's state.
 */
#include "engine/ui/UiWalk.h"

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Mat4 UiLocalMatrix(const Transform& t) {
  // Scaling the rotation's columns and then setting the translation gives translate * rotate *
  // scale without matrix products. Unrotated, with scale 2 and position (10, 0), the local point
  // (1, 0) lands on (12, 0).
  Mat4 m = glm::mat4_cast(t.localRotation());
  const Vec3 s = t.localScale();
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(t.localPosition(), 1.0f);
  return m;
}

namespace {

// Groups and the mask of a node, with its matrix and rect already in `s`.
void ApplyParts(const RectTransform* rt, UiNodeState& s) {
  if (!rt) return;
  const RectTransform::Parts& parts = rt->parts();
  for (CanvasGroup* g : parts.groups) {
    if (!g->enabled()) continue;
    // An ignoring group replaces everything gathered so far, including from earlier groups on this
    // node. With 0.5 inherited, a group of 0.8 gives 0.8 here but 0.4 in the other branch.
    if (g->ignoreParentGroups()) {
      s.alpha = g->alpha();
      s.blocksRaycasts = g->blocksRaycasts();
    } else {
      s.alpha *= g->alpha();
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
    }
  }
  if (parts.mask && parts.mask->enabled()) {
    const Rect& r = s.rect;
    Vec2 mn(1e30f), mx(-1e30f);
    // All four corners are needed because a rotated rect's extremes can be any of them. The clip
    // stays axis-aligned, so a rotated mask clips to its bounding box.
    for (Vec2 p : {r.min(), r.max(), Vec2(r.xMin(), r.yMax()), Vec2(r.xMax(), r.yMin())}) {
      const Vec4 q = s.toCanvas * Vec4(p, 0.0f, 1.0f);
      mn = glm::min(mn, Vec2(q));
      mx = glm::max(mx, Vec2(q));
    }
    s.clip = s.clip.Intersect(Rect::MinMax(mn, mx));
  }
}

}  // namespace

bool UiIsNestedCanvas(const RectTransform* rt) { return rt && rt->parts().canvas; }

void UiEnterChild(const GameObject* go, const RectTransform* rt, UiNodeState& s) {
  s.toCanvas = s.toCanvas * UiLocalMatrix(*go->transform());
  // RectIn must read the parent's rect before it is overwritten, and ApplyParts needs the child's
  // matrix and rect already in place.
  s.rect = rt ? rt->RectIn(s.rect) : Rect();
  ApplyParts(rt, s);
}

UiNodeState UiCanvasStart(Canvas* canvas) {
  UiNodeState s;
  const Vec2 size = Canvas::size();
  s.clip = Rect(0.0f, 0.0f, size.x, size.y);
  GameObject* go = canvas->gameObject();
  RectTransform* rt = RectTransform::Find(go);
  s.rect = rt ? rt->rect() : Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
  if (canvas->isRootCanvas()) {
    // Moves the rect's lower corner to canvas (0, 0): with x from -400 to 400, local x 0 becomes
    // 400.
    s.toCanvas = glm::translate(Mat4(1.0f), Vec3(-s.rect.min(), 0.0f));
  } else {
    // Groups and masks of the enclosing canvas still apply to a nested one.
    std::vector<GameObject*> chain;
    for (GameObject* g = go->parent(); g; g = g->parent()) {
      chain.push_back(g);
      if (RectTransform* grt = RectTransform::Find(g); !grt || !grt->parentRectTransform()) break;
    }
    // Outermost ancestor first, so that a group ignoring its parents discards only what lies
    // outside it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      RectTransform* crt = RectTransform::Find(*it);
      if (!crt) continue;
      // The copy lends ApplyParts the ancestor's matrix and rect for its mask; only alpha,
      // blocking and clip are carried back.
      UiNodeState a = s;
      a.toCanvas = crt->localToCanvasMatrix();
      a.rect = crt->rect();
      ApplyParts(crt, a);
      s.alpha = a.alpha;
      s.blocksRaycasts = a.blocksRaycasts;
      s.clip = a.clip;
    }
    if (rt) s.toCanvas = rt->localToCanvasMatrix();
  }
  ApplyParts(rt, s);
  return s;
}

}  // namespace engine
