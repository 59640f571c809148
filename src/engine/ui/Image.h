// Image: draws a sprite (or a plain colour) in its rect: stretched, 9-sliced,
// or filled part-way (horizontal, vertical or radial) for progress bars and
// count-down rings.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  // Radial360 0 bottom, 1 right, 2 top, 3 left.
  static constexpr int kOriginLeft = 0, kOriginRight = 1;
  static constexpr int kOriginBottom = 0, kOriginTop = 1;
  static constexpr int kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3;

  Image() = default;
  Image(const Image&) = default;

  const SpritePtr& sprite() const { return sprite_; }
  void sprite(SpritePtr s) { Set(sprite_, std::move(s)); }
  /// Shown instead of sprite() while set (downloaded pictures, tab states).
  const SpritePtr& overrideSprite() const { return override_; }
  void overrideSprite(SpritePtr s) { Set(override_, std::move(s)); }
  const SpritePtr& activeSprite() const { return override_ ? override_ : sprite_; }

  Type type() const { return type_; }
  void type(Type t) { Set(type_, t); }
  FillMethod fillMethod() const { return fillMethod_; }
  void fillMethod(FillMethod m) { Set(fillMethod_, m); }
  int fillOrigin() const { return fillOrigin_; }
  void fillOrigin(int o) { Set(fillOrigin_, o); }
  /// 0 to 1.
  float fillAmount() const { return fillAmount_; }
  void fillAmount(float a) { Set(fillAmount_, Clamp01(a)); }
  /// Radial fills turn clockwise from the origin (else counter-clockwise).
  bool fillClockwise() const { return fillClockwise_; }
  void fillClockwise(bool on) { Set(fillClockwise_, on); }
  /// Sliced images draw their middle part (false leaves a frame).
  bool fillCenter() const { return fillCenter_; }
  void fillCenter(bool on) { Set(fillCenter_, on); }
  /// Simple and filled images keep the sprite's aspect inside the rect.
  bool preserveAspect() const { return preserveAspect_; }
  void preserveAspect(bool on) { Set(preserveAspect_, on); }
  /// Scales the 9-slice borders: 2 makes them half as wide on screen.
  float pixelsPerUnitMultiplier() const { return ppuMultiplier_; }
  void pixelsPerUnitMultiplier(float m) { Set(ppuMultiplier_, m > 0.0f ? m : 1.0f); }

  /// Sizes the rect to the active sprite's native size.
  void SetNativeSize();

  void Populate(UiBatcher& out) override;

 private:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    SetVerticesDirty();
  }
  Rect DrawRect(const Rect& r) const;
  void PopulateSliced(UiBatcher& out, const Rect& r, const Vec4& color) const;
  void PopulateFilled(UiBatcher& out, const Rect& r, const Vec4& color) const;

  SpritePtr sprite_;
  SpritePtr override_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1.0f;
  bool fillClockwise_ = true;
  bool fillCenter_ = true;
  bool preserveAspect_ = false;
  float ppuMultiplier_ = 1.0f;
};

}  // namespace engine
