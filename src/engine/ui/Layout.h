// Automatic layout: groups that place their children in a row, a column or
// a grid, the element settings a child can give them, a fitter that sizes a
// rect to its content (a scroll list's content growing with its rows), and
// the layout pass that applies it all.
//
// The pass runs top-down once per frame before input and again before
// drawing: fitters first (children before parents), then every
// RectTransform writes its Transform and every group places its children.
// Groups ignore inactive children and children with LayoutElement::ignoreLayout.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

namespace engine {

class Canvas;
class RectTransform;

struct RectOffset {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

/// What a child asks of the group it is in. Negative values mean "not set".
class LayoutElement final : public Component {
 public:
  LayoutElement() = default;
  LayoutElement(const LayoutElement&) = default;

  bool ignoreLayout = false;
  float preferredWidth = -1.0f;
  float preferredHeight = -1.0f;
  /// Share of the spare room along the group's axis, relative to siblings.
  float flexibleWidth = -1.0f;
  float flexibleHeight = -1.0f;
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  /// Where children that do not fill the rect sit.
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  /// Size the content needs, padding included (for ContentSizeFitter).
  virtual Vec2 PreferredSize(const RectTransform& self) const = 0;
  /// Places the children inside `self`'s rect.
  virtual void Arrange(RectTransform& self) = 0;

  /// Children the group places, in sibling order.
  std::vector<RectTransform*> LayoutChildren() const;
  /// Preferred size of a child: its LayoutElement, its own group or text, else its current size.
  static Vec2 PreferredOf(RectTransform& child);

 protected:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup&) = default;
  /// Puts a child's rect at (x, y) from the parent's top-left corner, y downwards.
  static void Place(RectTransform& child, Vec2 topLeftOffset, Vec2 size);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.0f;
  /// Children get their preferred size along that axis (else they keep theirs).
  bool childControlWidth = false;
  bool childControlHeight = false;
  /// Spare room is handed out to the children (to their size when controlled, else to their slots).
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  bool reverseArrangement = false;

  Vec2 PreferredSize(const RectTransform& self) const override;
  void Arrange(RectTransform& self) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}
  HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

 private:
  int axis_;  // 0 a row, 1 a column
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
  HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
  VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

/// Cells of one size, filled left to right, then top to bottom.
class GridLayoutGroup final : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  GridLayoutGroup() = default;
  GridLayoutGroup(const GridLayoutGroup&) = default;

  Vec2 cellSize{100.0f, 100.0f};
  Vec2 spacing{0.0f};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  /// Columns used for `count` children in a rect `innerWidth` wide.
  int Columns(int count, float innerWidth) const;
  Vec2 PreferredSize(const RectTransform& self) const override;
  void Arrange(RectTransform& self) override;
};

/// Sizes its rect to the preferred size of its content on the chosen axes.
class ContentSizeFitter final : public Component {
 public:
  enum class FitMode { Unconstrained, PreferredSize };

  ContentSizeFitter() = default;
  ContentSizeFitter(const ContentSizeFitter&) = default;

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  /// Sizes the rect now (the layout pass calls it every frame).
  void Fit();
};

class UiLayout {
 public:
  /// Lays out a root canvas and everything below it.
  static void Run(Canvas* rootCanvas);
  /// Lays out the tree below `root` (with `root`'s current rect).
  static void Run(RectTransform* root);
};

}  // namespace engine
