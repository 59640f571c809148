// RectTransform: the rectangle of a UI object, laid out inside its parent's
// rectangle. It sits next to the object's Transform and drives that
// Transform's local x and y, so the rest of the engine (tweens, hierarchy
// queries) can keep working with Transform positions.
//
// Units are canvas units (the canvas is 1080 x 1920). The anchors are
// fractions of the parent rect; the pivot is a fraction of this rect; the
// anchored position is the pivot's offset from the anchor reference point;
// the size delta is this rect's size minus the anchors' span.
//
// Moving the Transform directly (a tween, SetParent) is adopted: the next
// read or layout pass shifts the anchored position by the same amount.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class GameObject;
class Graphic;
class LayoutElement;
class LayoutGroup;
class RectMask2D;

/// A list held inside its owner up to N entries and on the heap past that.
/// A UI object has a handful of components and rarely more than one graphic
/// or group, so the first look-up of a panel shown mid-race allocates nothing.
template <class T, size_t N>
class ShortList {
 public:
  void push_back(const T& v) {
    if (size_ < N) {
      inline_[size_++] = v;
      return;
    }
    if (size_ == N) spill_.assign(inline_.begin(), inline_.end());
    spill_.push_back(v);
    ++size_;
  }
  /// Keeps any heap capacity for the next fill.
  void clear() {
    size_ = 0;
    spill_.clear();
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* begin() const { return size_ <= N ? inline_.data() : spill_.data(); }
  const T* end() const { return begin() + size_; }
  const T& operator[](size_t i) const { return begin()[i]; }
  std::span<const T> span() const { return {begin(), size_}; }

 private:
  std::array<T, N> inline_{};
  std::vector<T> spill_;
  size_t size_ = 0;
};

class RectTransform final : public Component {
 public:
  enum class Axis { Horizontal, Vertical };

  RectTransform() = default;
  RectTransform(const RectTransform&) = default;

  /// The object's RectTransform, added if it has none.
  static RectTransform* Of(GameObject* go);
  /// The object's RectTransform or null; cheaper than GetComponent.
  static RectTransform* Find(const GameObject* go);

  /// The UI components on this object, for the per-frame walks. Looked up
  /// once and checked against the object's component list on every call.
  struct Parts {
    ShortList<Graphic*, 2> graphics;
    ShortList<CanvasGroup*, 2> groups;
    RectMask2D* mask = nullptr;
    Canvas* canvas = nullptr;
    LayoutGroup* layoutGroup = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* element = nullptr;
  };
  const Parts& parts() const;

  Vec2 anchorMin() const { return anchorMin_; }
  void anchorMin(Vec2 v);
  Vec2 anchorMax() const { return anchorMax_; }
  void anchorMax(Vec2 v);
  void SetAnchors(Vec2 mn, Vec2 mx);
  Vec2 pivot() const { return pivot_; }
  void pivot(Vec2 v);
  /// Includes any move made to the Transform since the last layout.
  Vec2 anchoredPosition() const;
  void anchoredPosition(Vec2 v);
  Vec2 sizeDelta() const { return sizeDelta_; }
  void sizeDelta(Vec2 v);

  /// Offsets of the lower-left and upper-right corners from their anchors.
  Vec2 offsetMin() const;
  void offsetMin(Vec2 v);
  Vec2 offsetMax() const;
  void offsetMax(Vec2 v);
  /// Anchors at the parent's corners with the given insets (left, bottom, right, top).
  void Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);
  /// Makes the rect `size` long on one axis without touching the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  /// This rect in local units, relative to the pivot (so x = -pivot.x * width).
  Rect rect() const;
  /// The rect this one is laid out in: the parent's rect, or the canvas for a root canvas.
  Rect ParentRect() const;
  RectTransform* parentRectTransform() const;
  /// The root canvas above (or on) this object; null outside any canvas.
  Canvas* canvas() const;

  /// Local units -> canvas units (origin bottom left of the canvas, y up).
  Mat4 localToCanvasMatrix() const;
  /// Corners in world space: bottom left, top left, top right, bottom right.
  void GetWorldCorners(Vec3 out[4]) const;
  /// The same corners in canvas units.
  void GetCanvasCorners(Vec2 out[4]) const;
  /// Bounding box of the corners in canvas units.
  Rect canvasRect() const;
  /// A canvas point in this rect's local units (relative to the pivot).
  Vec2 CanvasToLocal(Vec2 canvasPoint) const;
  bool ContainsCanvasPoint(Vec2 canvasPoint) const;

  /// Writes the layout into the Transform's local position, after adopting
  /// any outside move. The layout pass calls it every frame; setters call it too.
  void Apply();
  /// The local position the layout wants for the pivot, given the parent rect.
  Vec2 LayoutPosition(const Rect& parentRect) const;
  /// Rect for a given parent rect (used by the layout pass, which walks top-down).
  Rect RectIn(const Rect& parentRect) const;
  /// Apply() with the parent rect already known.
  void ApplyIn(const Rect& parentRect);
  /// Sets anchors, anchored position and size delta at once (layout groups).
  void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta);

 private:
  void Sync();
  bool IsRootCanvas() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0.0f};
  Vec2 sizeDelta_{100.0f, 100.0f};
  // The local position last written, to tell outside moves from our own.
  Vec2 written_{0.0f};
  bool hasWritten_ = false;

  // Not copied: a copy looks its own components up.
  struct PartsCache {
    Parts parts;
    ShortList<std::pair<const Component*, uint64_t>, 8> key;
    bool valid = false;
    PartsCache() = default;
    PartsCache(const PartsCache&) {}
    PartsCache& operator=(const PartsCache&) {
      valid = false;
      return *this;
    }
  };
  mutable PartsCache cache_;
};

}  // namespace engine
