// Graphic: the base of everything the UI draws (Image, Text, RaycastZone).
// A graphic has a colour, can be the target of pointer raycasts, and emits
// its geometry into the frame's UiBatcher in the local units of its
// RectTransform. Selectables tint it through a separate multiplier, so the
// designer's colour stays what was set.
//
// The renderer keeps each graphic's emitted geometry and emits it again
// while nothing it depends on has changed: its own properties (every setter
// that changes what is drawn calls SetVerticesDirty), and where it sits
// (matrix, rect, clip, group alpha), which the renderer compares itself.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class RectTransform;
class UiBatcher;
struct UiGraphicCache;

class Graphic : public Component {
 public:
  const Vec4& color() const { return color_; }
  void color(const Vec4& c) {
    if (c != color_) {
      color_ = c;
      SetVerticesDirty();
    }
  }
  float alpha() const { return color_.w; }
  void alpha(float a) {
    if (a != color_.w) {
      color_.w = a;
      SetVerticesDirty();
    }
  }

  /// Takes pointer raycasts (the topmost target under the pointer gets the event).
  bool raycastTarget() const { return raycastTarget_; }
  void raycastTarget(bool on) { raycastTarget_ = on; }

  /// Multiplier set by Selectable transitions (pressed, disabled).
  const Vec4& tint() const { return tint_; }
  void tint(const Vec4& t) {
    if (t != tint_) {
      tint_ = t;
      SetVerticesDirty();
    }
  }
  /// color() * tint(): what is drawn, before group alpha.
  Vec4 drawColor() const { return color_ * tint_; }

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  /// Emits the geometry in local units (the RectTransform's rect space);
  /// out.rect() is this graphic's rect.
  virtual void Populate(UiBatcher& out) = 0;
  /// Whether a local point (relative to the pivot) hits this graphic, whose rect is `rect`.
  virtual bool HitTest(Vec2 local, const Rect& rect) const { return rect.Contains(local); }

  void Awake() override;

  /// Says that what Populate emits has changed; the next build emits it afresh.
  void SetVerticesDirty() { version_.Bump(); }
  /// Unique over the whole run (a copy gets a new one): equal versions mean
  /// the same graphic with the same properties.
  uint64_t drawVersion() const { return version_.value; }
  /// The renderer's kept geometry of this graphic (made on first use).
  UiGraphicCache& drawCache();

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;

 private:
  // Numbers come from one counter, so a new graphic never matches an old one
  // that lived at the same address.
  struct Version {
    uint64_t value = Next();
    Version() = default;
    Version(const Version&) : value(Next()) {}
    Version& operator=(const Version&) {
      value = Next();
      return *this;
    }
    void Bump() { value = Next(); }
    static uint64_t Next() {
      static uint64_t counter = 0;
      return ++counter;
    }
  };

  // Not copied: a copy builds its own geometry.
  struct CacheSlot {
    std::unique_ptr<UiGraphicCache> cache;
    CacheSlot();
    CacheSlot(const CacheSlot&);
    CacheSlot& operator=(const CacheSlot&);
    ~CacheSlot();
  };

  Version version_;
  CacheSlot cache_;
  Vec4 color_{1.0f};
  Vec4 tint_{1.0f};
  bool raycastTarget_ = true;
};

/// An invisible raycast target: a full-screen touch surface, a blocker
/// behind a popup.
class RaycastZone final : public Graphic {
 public:
  RaycastZone() = default;
  RaycastZone(const RaycastZone&) = default;
  void Populate(UiBatcher&) override {}
};

/// Clips the graphics below it (and their raycasts) to its rect, as a
/// scroll list's viewport needs. Clipping is by the canvas-aligned bounds.
class RectMask2D final : public Component {
 public:
  RectMask2D() = default;
  RectMask2D(const RectMask2D&) = default;
};

}  // namespace engine
