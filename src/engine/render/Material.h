// Material: which shader draws a surface and the values it reads, named the
// way the game's data names them ("_Color", "_DeepColor", ...). Materials are
// shared: renderers hold them by shared_ptr, so recolouring one material
// recolours every surface that uses it (the game's skins and themes rely on
// this). Clone() gives an independent copy.
//
// Properties each kind reads (all present from construction, so HasProperty
// tells a kind's own names apart from unknown ones):
//   Lit, Unlit  "_Color" (tint; alpha is the opacity when transparent)
//   Water       "_Color" (surface seen at a grazing angle), "_DeepColor"
//               (looking down into it), "_WaveHeight" (metres),
//               "_WaveLength" (metres), "_WaveSpeed" (cycles per second)
//   Sky         "_TopColor", "_HorizonColor", "_BottomColor",
//               "_Exponent" (how fast the top colour takes over above the horizon)
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Texture;

enum class ShaderKind { Lit, Unlit, Water, Sky };

class Material {
 public:
  explicit Material(ShaderKind kind = ShaderKind::Lit, std::string name = "Material");
  /// A material of `kind` with "_Color" set to `color`.
  static std::shared_ptr<Material> Create(ShaderKind kind, const Vec4& color, std::string name = "Material");
  /// An independent copy (properties, texture and flags).
  std::shared_ptr<Material> Clone() const;

  const std::string& name() const { return name_; }
  void name(std::string n) { name_ = std::move(n); }
  ShaderKind shader() const { return kind_; }
  /// Changing the kind adds that kind's properties (existing values stay).
  void shader(ShaderKind kind);

  void SetColor(std::string_view property, const Vec4& value);
  /// The colour, or transparent black when the material has no such property.
  Vec4 GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  /// The value, or 0 when the material has no such property.
  float GetFloat(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

  /// "_Color".
  Vec4 color() const { return GetColor("_Color"); }
  void color(const Vec4& c) { SetColor("_Color", c); }

  /// Multiplied with the colour; none draws untextured.
  const std::shared_ptr<Texture>& mainTexture() const { return texture_; }
  void mainTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

  /// Drawn after the opaque surfaces, blended by the colour's alpha, sorted
  /// back to front, without writing depth.
  bool transparent() const { return transparent_; }
  void transparent(bool on) { transparent_ = on; }
  /// Both sides drawn (no back-face culling).
  bool doubleSided() const { return doubleSided_; }
  void doubleSided(bool on) { doubleSided_ = on; }

 private:
  struct Property {
    std::string name;
    Vec4 value;
    bool isColor;
  };
  Property* Find(std::string_view property);
  const Property* Find(std::string_view property) const;
  void Declare(std::string_view property, const Vec4& value, bool isColor);

  std::string name_;
  ShaderKind kind_;
  std::vector<Property> properties_;
  std::shared_ptr<Texture> texture_;
  bool transparent_ = false;
  bool doubleSided_ = false;
};

}  // namespace engine
