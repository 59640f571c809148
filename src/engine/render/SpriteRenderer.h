// SpriteRenderer: a textured quad in the world, facing the camera
// (billboard) or lying in its object's xy plane facing the object's -z.
// Always drawn with the transparent surfaces, tinted, sorted back to front.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Texture;

class SpriteRenderer : public Component {
 public:
  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer&) = default;

  /// None draws a plain tinted quad.
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void texture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  /// Tint; alpha fades the sprite.
  const Vec4& color() const { return color_; }
  void color(const Vec4& c) { color_ = c; }
  /// World size in metres before the object's scale.
  const Vec2& size() const { return size_; }
  void size(const Vec2& s) { size_ = s; }
  bool billboard() const { return billboard_; }
  void billboard(bool on) { billboard_ = on; }
  /// Part of the texture shown: x, y of the top-left corner, width, height (0..1).
  const Vec4& uvRect() const { return uvRect_; }
  void uvRect(const Vec4& r) { uvRect_ = r; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Texture> texture_;
  Vec4 color_{1.0f};
  Vec2 size_{1.0f};
  bool billboard_ = true;
  Vec4 uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
