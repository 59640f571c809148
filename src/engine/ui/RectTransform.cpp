/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle in local units and a
 * position for the Transform, and maps points between local, canvas and world space. Sizes come
 * from above: rect() asks ParentRect(), which climbs parent by parent until it meets a root canvas
 * or an object whose parent has no RectTransform. The setters share one order: Sync() adopts any
 * outside move, the fields change, then Apply() writes the new position. written_ is the link
 * between the two sides, since its difference from the Transform's position is the outside move.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

RectTransform* RectTransform::Of(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = Find(go)) return rt;
  return go->AddComponent<RectTransform>();
}

RectTransform* RectTransform::Find(const GameObject* go) {
  if (!go) return nullptr;
  // RectTransform is final, so an exact type test is enough, and it is far
  // cheaper than a failing dynamic_cast through a component's bases. The
  // first component is always the Transform. Type records are unique in a
  // static build, so comparing their addresses settles it; the full
  // comparison is the fallback should they ever be duplicated.
  const auto& comps = go->components();
  for (size_t i = 1; i < comps.size(); ++i) {
    const Component& c = *comps[i];
    if (&typeid(c) == &typeid(RectTransform) && c.alive()) return static_cast<RectTransform*>(comps[i].get());
  }
  for (size_t i = 1; i < comps.size(); ++i) {
    const Component& c = *comps[i];
    if (typeid(c) == typeid(RectTransform) && c.alive()) return static_cast<RectTransform*>(comps[i].get());
  }
  return nullptr;
}

// The cache key holds the address and id of each component, dead ones included, in list order.
// Adding, removing or reordering components therefore misses the cache, and the id tells a new
// component from an old one at the same address. A listed component that is no longer alive also
// forces a rebuild on each call until it leaves the list.
const RectTransform::Parts& RectTransform::parts() const {
  PartsCache& pc = cache_;
  const GameObject* go = gameObject();
  bool same = pc.valid && go && pc.key.size() == go->components().size();
  if (same) {
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size() && same; ++i)
      same = pc.key[i].first == comps[i].get() && pc.key[i].second == comps[i]->id() && comps[i]->alive();
  }
  if (same) return pc.parts;
  // With several of a kind, graphics and groups keep them all in component order, the layout group
  // is the first one found, and the single pointers for mask, canvas, fitter and element end up at
  // the last.
  pc.parts.graphics.clear();
  pc.parts.groups.clear();
  pc.parts.mask = nullptr;
  pc.parts.canvas = nullptr;
  pc.parts.layoutGroup = nullptr;
  pc.parts.fitter = nullptr;
  pc.parts.element = nullptr;
  pc.key.clear();
  if (go) {
    for (auto& c : go->components()) {
      Component* p = c.get();
      pc.key.push_back({p, p->id()});
      if (!p->alive()) continue;
      if (auto* g = dynamic_cast<Graphic*>(p))
        pc.parts.graphics.push_back(g);
      else if (auto* cg = dynamic_cast<CanvasGroup*>(p))
        pc.parts.groups.push_back(cg);
      else if (auto* m = dynamic_cast<RectMask2D*>(p))
        pc.parts.mask = m;
      else if (auto* cv = dynamic_cast<Canvas*>(p))
        pc.parts.canvas = cv;
      else if (auto* lg = dynamic_cast<LayoutGroup*>(p); lg && !pc.parts.layoutGroup)
        pc.parts.layoutGroup = lg;
      else if (auto* f = dynamic_cast<ContentSizeFitter*>(p))
        pc.parts.fitter = f;
      else if (auto* e = dynamic_cast<LayoutElement*>(p))
        pc.parts.element = e;
    }
  }
  pc.valid = true;
  return pc.parts;
}

// Looks at the direct parent only. A plain object in between cuts the chain, so ParentRect() then
// gives an empty rect and the size is just sizeDelta_.
RectTransform* RectTransform::parentRectTransform() const {
  GameObject* go = gameObject();
  if (!go || !go->parent()) return nullptr;
  return Find(go->parent());
}

bool RectTransform::IsRootCanvas() const { return gameObject() && !parentRectTransform() && parts().canvas; }

Rect RectTransform::ParentRect() const {
  if (IsRootCanvas()) {
    const Vec2 s = Canvas::size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  if (RectTransform* p = parentRectTransform()) return p->rect();
  return {};
}

// The size is the anchors' span of the parent plus sizeDelta_. In a parent 1080 wide, anchors 0 to
// 1 with a size delta of -100 give 980, and a pivot of 0.5 puts x at -490. A root canvas ignores
// all but its pivot and takes the canvas size.
Rect RectTransform::RectIn(const Rect& parent) const {
  if (IsRootCanvas()) {
    const Vec2 s = Canvas::size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
  }
  const Vec2 size = parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const { return RectIn(ParentRect()); }

// The pivot's reference point lies between the two anchors at the pivot's own fraction. With a
// parent from -540 to 540, anchors 0 and 1, pivot 0.5 and anchored position 10, the reference is 0
// and the result is 10.
Vec2 RectTransform::LayoutPosition(const Rect& parent) const {
  const Vec2 refMin = parent.min() + parent.size() * anchorMin_;
  const Vec2 refMax = parent.min() + parent.size() * anchorMax_;
  return refMin + (refMax - refMin) * pivot_ + anchoredPosition();
}

Vec2 RectTransform::anchoredPosition() const {
  // Before the first layout there is no written position to compare with, so the Transform's own
  // position is not taken for a move.
  if (!hasWritten_ || !gameObject()) return anchoredPosition_;
  const Vec3 lp = transform()->localPosition();
  // If the stored value is 5, the layout wrote 10 and a tween has since put the Transform at 30,
  // the result is 25.
  return anchoredPosition_ + (Vec2(lp.x, lp.y) - written_);
}

// Folds the outside move into the stored position and moves written_ up to match. A second call
// straight after adds nothing, which is why setters can call it and then reach it again through
// Apply().
void RectTransform::Sync() {
  anchoredPosition_ = anchoredPosition();
  if (hasWritten_ && gameObject()) {
    const Vec3 lp = transform()->localPosition();
    written_ = Vec2(lp.x, lp.y);
  }
}

void RectTransform::ApplyIn(const Rect& parent) {
  if (!gameObject()) return;
  Sync();
  if (IsRootCanvas()) return;  // a root canvas stays where its Transform puts it
  const Vec2 p = LayoutPosition(parent);
  // The local z is kept, and the Transform is left alone when x and y already match. written_ is
  // recorded either way, so that later differences are measured from this layout.
  Transform* t = transform();
  const Vec3 lp = t->localPosition();
  if (lp.x != p.x || lp.y != p.y) t->localPosition(Vec3(p, lp.z));
  written_ = p;
  hasWritten_ = true;
}

void RectTransform::Apply() { ApplyIn(ParentRect()); }

void RectTransform::anchorMin(Vec2 v) {
  Sync();
  anchorMin_ = v;
  Apply();
}
void RectTransform::anchorMax(Vec2 v) {
  Sync();
  anchorMax_ = v;
  Apply();
}
void RectTransform::SetAnchors(Vec2 mn, Vec2 mx) {
  Sync();
  anchorMin_ = mn;
  anchorMax_ = mx;
  Apply();
}
void RectTransform::SetLayout(Vec2 mn, Vec2 mx, Vec2 pos, Vec2 size) {
  Sync();
  anchorMin_ = mn;
  anchorMax_ = mx;
  anchoredPosition_ = pos;
  sizeDelta_ = size;
  Apply();
}
void RectTransform::pivot(Vec2 v) {
  Sync();
  pivot_ = v;
  Apply();
}
// Sync() has to come first even though its result is overwritten here: it brings written_ up to
// date. Otherwise the Sync() inside Apply() would add a pending outside move on top of v.
void RectTransform::anchoredPosition(Vec2 v) {
  Sync();
  anchoredPosition_ = v;
  Apply();
}
void RectTransform::sizeDelta(Vec2 v) {
  Sync();
  sizeDelta_ = v;
  Apply();
}

// offsetMin = anchoredPosition - sizeDelta * pivot; offsetMax = anchoredPosition + sizeDelta * (1 - pivot).
Vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vec2(1.0f) - pivot_); }

// Moves the lower-left corner and leaves the upper-right where it is. The size shrinks by d, and
// the pivot takes the share of d that lies on its side: with pivot 0.5 and d = 20, the size drops
// by 20 and the position rises by 10.
void RectTransform::offsetMin(Vec2 v) {
  Sync();
  const Vec2 d = v - offsetMin();
  sizeDelta_ -= d;
  anchoredPosition_ += d * (Vec2(1.0f) - pivot_);
  Apply();
}

// The mirror case: the size grows by d and the pivot moves by d * pivot_, which leaves offsetMin
// unchanged.
void RectTransform::offsetMax(Vec2 v) {
  Sync();
  const Vec2 d = v - offsetMax();
  sizeDelta_ += d;
  anchoredPosition_ += d * pivot_;
  Apply();
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  Sync();
  anchorMin_ = Vec2(0.0f);
  anchorMax_ = Vec2(1.0f);
  // With left 20, right 40 and pivot 0.5, the size delta is -60 and the anchored position -10, so
  // offsetMin is 20 and offsetMax is -40.
  sizeDelta_ = Vec2(-(left + right), -(bottom + top));
  // The pivot sits at inset-min + size * pivot, with the anchors' reference at parent-min + parent-size * pivot.
  anchoredPosition_ = Vec2(left, bottom) * (Vec2(1.0f) - pivot_) - Vec2(right, top) * pivot_;
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Sync();
  const int i = axis == Axis::Horizontal ? 0 : 1;
  const Rect parent = ParentRect();
  // The part of the length the anchors already supply. In a parent 1080 wide with anchors 0.25 and
  // 0.75 it is 540, so a wanted size of 600 leaves a size delta of 60.
  const float span = parent.size()[i] * (anchorMax_[i] - anchorMin_[i]);
  sizeDelta_[i] = size - span;
  Apply();
}

// Climbs to the top without stopping at the first match, so a nested canvas gives way to the
// outermost one.
Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  for (GameObject* g = gameObject(); g; g = g->parent())
    if (auto* c = g->GetComponent<Canvas>()) found = c;
  return found;
}

Mat4 RectTransform::localToCanvasMatrix() const {
  // Canvas space is the root canvas's local frame, shifted so that the
  // canvas rect's lower-left corner is the origin.
  Canvas* c = canvas();
  // Outside any canvas, world space stands in for canvas space.
  if (!c) return transform()->localToWorldMatrix();
  const RectTransform* rootRt = Find(c->gameObject());
  const Vec2 s = Canvas::size();
  const Rect root = rootRt ? rootRt->rect() : Rect(-s.x * 0.5f, -s.y * 0.5f, s.x, s.y);
  const Mat4 m = glm::translate(Mat4(1.0f), Vec3(-root.min(), 0.0f));
  return m * c->transform()->worldToLocalMatrix() * transform()->localToWorldMatrix();
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  const Rect r = rect();
  out[0] = transform()->TransformPoint(Vec3(r.xMin(), r.yMin(), 0.0f));
  out[1] = transform()->TransformPoint(Vec3(r.xMin(), r.yMax(), 0.0f));
  out[2] = transform()->TransformPoint(Vec3(r.xMax(), r.yMax(), 0.0f));
  out[3] = transform()->TransformPoint(Vec3(r.xMax(), r.yMin(), 0.0f));
}

void RectTransform::GetCanvasCorners(Vec2 out[4]) const {
  const Rect r = rect();
  const Mat4 m = localToCanvasMatrix();
  const Vec2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  for (int i = 0; i < 4; ++i) {
    const Vec4 p = m * Vec4(local[i], 0.0f, 1.0f);
    out[i] = Vec2(p.x, p.y);
  }
}

// Under rotation or a negative scale any corner can be the outermost, so all four are compared.
Rect RectTransform::canvasRect() const {
  Vec2 c[4];
  GetCanvasCorners(c);
  Vec2 mn = c[0], mx = c[0];
  for (int i = 1; i < 4; ++i) {
    mn = glm::min(mn, c[i]);
    mx = glm::max(mx, c[i]);
  }
  return Rect::MinMax(mn, mx);
}

Vec2 RectTransform::CanvasToLocal(Vec2 p) const {
  // The UI is drawn flat onto the canvas plane, so invert the xy part only.
  const Mat4 m = localToCanvasMatrix();
  const glm::mat2 a(Vec2(m[0][0], m[0][1]), Vec2(m[1][0], m[1][1]));
  const float det = glm::determinant(a);
  // A rect scaled to zero on an axis has no inverse; the result is then the pivot, at (0, 0).
  if (std::abs(det) < 1e-12f) return Vec2(0.0f);
  return glm::inverse(a) * (p - Vec2(m[3][0], m[3][1]));
}

bool RectTransform::ContainsCanvasPoint(Vec2 p) const { return rect().Contains(CanvasToLocal(p)); }

}  // namespace engine
