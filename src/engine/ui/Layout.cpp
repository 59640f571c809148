/*
 * Sizes and places UI rects in two walks over the active objects of a tree. The first visits
 * children before parents and lets fitters size their own rects, so a parent measures children
 * that are already fitted. The second visits parents first: it applies each rect inside its
 * parent's, then has a group place its children before the walk reaches them. Measuring can
 * recurse, as a group's PreferredSize may call PreferredOf on children that are groups themselves.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (auto& ch : gameObject()->children()) {
    if (!ch->activeSelf()) continue;
    RectTransform* rt = RectTransform::Find(ch.get());
    if (!rt) continue;
    // A disabled LayoutElement has no say, so its ignoreLayout does not take the child out of the
    // group.
    if (auto* le = rt->parts().element; le && le->enabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

Vec2 LayoutGroup::PreferredOf(RectTransform& child) {
  const RectTransform::Parts& parts = child.parts();
  Vec2 size = child.rect().size();
  // Tracked per axis, so an element can fix the width while the height still comes from a text or
  // nested group.
  bool set[2] = {false, false};
  if (auto* le = parts.element; le && le->enabled()) {
    if (le->preferredWidth >= 0.0f) size.x = le->preferredWidth, set[0] = true;
    if (le->preferredHeight >= 0.0f) size.y = le->preferredHeight, set[1] = true;
  }
  // Returning here also spares measuring the whole subtree when its result would not be used.
  if (set[0] && set[1]) return size;
  // Starting from the current size makes it the fallback when there is no enabled group or text.
  Vec2 content = size;
  if (auto* g = parts.layoutGroup; g && g->enabled()) {
    content = g->PreferredSize(child);
  } else {
    for (Graphic* gr : parts.graphics)
      if (auto* t = dynamic_cast<Text*>(gr); t && t->enabled()) {
        content = Vec2(t->preferredWidth(), t->preferredHeight());
        break;
      }
  }
  if (!set[0]) size.x = content.x;
  if (!set[1]) size.y = content.y;
  return size;
}

void LayoutGroup::Place(RectTransform& child, Vec2 off, Vec2 size) {
  const Vec2 p = child.pivot();
  // Both anchors sit on the parent's top-left corner, and the pivot position is worked out from
  // there with y upwards. Offset (10, 20), size (100, 40) and a centred pivot give (60, -40).
  child.SetLayout(Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f), Vec2(off.x + size.x * p.x, -off.y - size.y * (1.0f - p.y)), size);
}

// ---- row / column ----

namespace {
float Flexible(RectTransform& rt, int axis) {
  auto* le = rt.parts().element;
  if (!le || !le->enabled()) return -1.0f;
  return axis == 0 ? le->flexibleWidth : le->flexibleHeight;
}
// Alignment as a fraction along an axis: 0 at the start (left / top), 1 at the end.
float AlignFraction(TextAnchor a, int axis) {
  // Relies on TextAnchor listing three columns row by row: value 5 is column 2, row 1, so 1 across
  // and 0.5 down.
  const int col = int(a) % 3, row = int(a) / 3;
  return (axis == 0 ? float(col) : float(row)) * 0.5f;
}
}  // namespace

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize(const RectTransform&) const {
  // a is the axis the children line up on, c the one across it. Sizes add up along a, while the
  // largest child decides c.
  const int a = axis_, c = 1 - axis_;
  auto kids = LayoutChildren();
  Vec2 out(0.0f);
  for (size_t i = 0; i < kids.size(); ++i) {
    const Vec2 p = PreferredOf(*kids[i]);
    const Vec2 cur = kids[i]->rect().size();
    const bool controlA = a == 0 ? childControlWidth : childControlHeight;
    const bool controlC = c == 0 ? childControlWidth : childControlHeight;
    out[a] += controlA ? p[a] : cur[a];
    out[c] = std::max(out[c], controlC ? p[c] : cur[c]);
  }
  // The test also keeps size() - 1 from wrapping round when there are no children.
  if (!kids.empty()) out[a] += spacing * float(kids.size() - 1);
  out.x += padding.left + padding.right;
  out.y += padding.top + padding.bottom;
  return out;
}

void HorizontalOrVerticalLayoutGroup::Arrange(RectTransform& self) {
  auto kids = LayoutChildren();
  if (kids.empty()) return;
  if (reverseArrangement) std::reverse(kids.begin(), kids.end());
  const int a = axis_, c = 1 - axis_;
  const bool control[2] = {childControlWidth, childControlHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const Rect r = self.rect();
  const Vec2 inner(r.width - padding.left - padding.right, r.height - padding.top - padding.bottom);
  const Vec2 start(padding.left, padding.top);  // from the top-left corner, y downwards

  const size_t n = kids.size();
  std::vector<Vec2> size(n);
  std::vector<float> flex(n, 0.0f);
  float total = spacing * float(n - 1), flexSum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 pref = PreferredOf(*kids[i]);
    const Vec2 cur = kids[i]->rect().size();
    for (int k = 0; k < 2; ++k) size[i][k] = control[k] ? pref[k] : cur[k];
    // Across the line there is nothing to share, so a controlled, expanding child simply fills the
    // inner size.
    if (control[c] && expand[c]) size[i][c] = inner[c];
    total += size[i][a];
    const float f = Flexible(*kids[i], a);
    // A positive flexible value wins over force expand; zero or unset falls back to an equal
    // weight of 1 when expanding, else to no share.
    flex[i] = f > 0.0f ? f : (expand[a] ? 1.0f : 0.0f);
    flexSum += flex[i];
  }

  // When the children need more than there is, spare stays 0 and they overflow at their own sizes
  // instead of shrinking.
  const float spare = std::max(0.0f, inner[a] - total);
  std::vector<float> slot(n);
  float used = total;
  for (size_t i = 0; i < n; ++i) {
    // With 100 spare and weights 1 and 3, the shares are 25 and 75.
    const float share = flexSum > 0.0f ? spare * flex[i] / flexSum : 0.0f;
    slot[i] = size[i][a] + share;
    // An uncontrolled child keeps its size; only its slot grows, and the alignment below decides
    // where it sits in that slot.
    if (control[a]) size[i][a] += share;
  }
  if (flexSum > 0.0f) used += spare;

  // Once spare room has been shared out, used equals the inner size and this shift is zero, so
  // alignment moves the line as a whole only when no child is flexible or the line overflows.
  float pos = start[a] + (inner[a] - used) * AlignFraction(childAlignment, a);
  for (size_t i = 0; i < n; ++i) {
    Vec2 off;
    off[a] = pos + (slot[i] - size[i][a]) * AlignFraction(childAlignment, a);
    off[c] = start[c] + (inner[c] - size[i][c]) * AlignFraction(childAlignment, c);
    Place(*kids[i], off, size[i]);
    pos += slot[i] + spacing;
  }
}

// ---- grid ----

int GridLayoutGroup::Columns(int count, float innerWidth) const {
  if (count <= 0) return 1;
  const int k = std::max(1, constraintCount);
  switch (constraint) {
    case Constraint::FixedColumnCount: return k;
    // Rounds up, so that 7 children in 3 rows get 3 columns.
    case Constraint::FixedRowCount: return std::max(1, (count + k - 1) / k);
    case Constraint::Flexible: break;
  }
  const float step = cellSize.x + spacing.x;
  // Cells that do not advance would fit without end, and the division needs a positive step, so
  // all children go in one row.
  if (step <= 0.0f) return count;
  // The last column needs no gap after it, hence the added spacing: width 320, cells of 100 and
  // gaps of 10 give 330 / 110 = 3. The small extra keeps an exact fit from rounding down to one
  // column fewer.
  return std::max(1, int(std::floor((innerWidth + spacing.x + 1e-3f) / step)));
}

Vec2 GridLayoutGroup::PreferredSize(const RectTransform& self) const {
  const int n = int(LayoutChildren().size());
  // In Flexible mode the column count, and with it the preferred height, depends on the rect's
  // current width.
  const float innerW = self.rect().width - padding.left - padding.right;
  const int cols = Columns(n, innerW);
  // Columns that no child reaches add no width. An empty grid still counts one column, but no
  // rows.
  const int usedCols = std::min(cols, std::max(n, 1));
  const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  Vec2 out(float(usedCols) * cellSize.x + float(std::max(usedCols - 1, 0)) * spacing.x,
           float(rows) * cellSize.y + float(std::max(rows - 1, 0)) * spacing.y);
  out.x += padding.left + padding.right;
  out.y += padding.top + padding.bottom;
  return out;
}

void GridLayoutGroup::Arrange(RectTransform& self) {
  auto kids = LayoutChildren();
  if (kids.empty()) return;
  const int n = int(kids.size());
  const Rect r = self.rect();
  const Vec2 inner(r.width - padding.left - padding.right, r.height - padding.top - padding.bottom);
  const int cols = Columns(n, inner.x);
  const int usedCols = std::min(cols, n);
  const int rows = (n + cols - 1) / cols;
  const Vec2 block(float(usedCols) * cellSize.x + float(usedCols - 1) * spacing.x,
                   float(rows) * cellSize.y + float(rows - 1) * spacing.y);
  // Alignment moves the block as a whole; a last row that is not full stays at the block's left.
  const Vec2 start(padding.left + (inner.x - block.x) * AlignFraction(childAlignment, 0),
                   padding.top + (inner.y - block.y) * AlignFraction(childAlignment, 1));
  for (int i = 0; i < n; ++i) {
    const int col = i % cols, row = i / cols;
    Place(*kids[size_t(i)], start + Vec2(float(col) * (cellSize.x + spacing.x), float(row) * (cellSize.y + spacing.y)),
          cellSize);
  }
}

// ---- fitter ----

void ContentSizeFitter::Fit() {
  if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
  RectTransform* rt = RectTransform::Find(gameObject());
  if (!rt) return;
  Vec2 pref = rt->rect().size();
  // An enabled group takes precedence over a text on the same object. With neither, pref stays the
  // current size and the calls below ask for no change.
  if (auto* g = gameObject()->GetComponent<LayoutGroup>(); g && g->enabled())
    pref = g->PreferredSize(*rt);
  else if (auto* t = gameObject()->GetComponent<Text>(); t && t->enabled())
    pref = Vec2(t->preferredWidth(), t->preferredHeight());
  if (horizontalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, pref.x);
  if (verticalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, pref.y);
}

// ---- the pass ----

namespace {

void FitBottomUp(GameObject* go) {
  if (!go->activeSelf()) return;
  // Children go first because this object's fitter may measure them.
  for (auto& ch : go->children()) FitBottomUp(ch.get());
  if (RectTransform* rt = RectTransform::Find(go))
    if (auto* f = rt->parts().fitter; f && f->enabled()) f->Fit();
}

void PlaceTopDown(GameObject* go, const Rect& parentRect) {
  if (!go->activeSelf()) return;
  // An object without a RectTransform hands its children this default Rect, not its parent's.
  Rect mine;
  if (RectTransform* rt = RectTransform::Find(go)) {
    rt->ApplyIn(parentRect);
    mine = rt->RectIn(parentRect);
    // Arrange needs this object's rect applied, and must run before the loop below so the children
    // are applied with the layout it gave them.
    if (auto* g = rt->parts().layoutGroup; g && g->enabled()) g->Arrange(*rt);
  }
  for (auto& ch : go->children()) PlaceTopDown(ch.get(), mine);
}

}  // namespace

void UiLayout::Run(RectTransform* root) {
  if (!root || !root->gameObject()) return;
  FitBottomUp(root->gameObject());
  PlaceTopDown(root->gameObject(), root->ParentRect());
}

void UiLayout::Run(Canvas* canvas) {
  if (canvas) Run(canvas->rectTransform());
}

}  // namespace engine
