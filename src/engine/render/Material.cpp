/*
 * Keeps a material's shader inputs as a flat list of named four-component values, searched
 * linearly. Choosing a kind seeds the list with defaults, setters overwrite or append, and getters
 * fall back to zero. Each append follows a failed Find, so names stay unique.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"

namespace engine {

Material::Material(ShaderKind kind, std::string name) : name_(std::move(name)), kind_(kind) { shader(kind); }

std::shared_ptr<Material> Material::Create(ShaderKind kind, const Vec4& color, std::string name) {
  auto m = std::make_shared<Material>(kind, std::move(name));
  m->SetColor("_Color", color);
  return m;
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(kind_, name_);
  // Replaces the defaults the constructor just declared, so added properties carry over too. The
  // texture pointer below is copied, so both materials share one texture object.
  m->properties_ = properties_;
  m->texture_ = texture_;
  m->transparent_ = transparent_;
  m->doubleSided_ = doubleSided_;
  return m;
}

// Entries of the previous kind are kept: a Lit material turned to Water keeps its white "_Color"
// instead of taking the water default, and gains the wave properties.
void Material::shader(ShaderKind kind) {
  kind_ = kind;
  switch (kind) {
    case ShaderKind::Lit:
    case ShaderKind::Unlit: Declare("_Color", Vec4(1.0f), true); break;
    case ShaderKind::Water:
      Declare("_Color", Vec4(0.25f, 0.75f, 0.9f, 1.0f), true);
      Declare("_DeepColor", Vec4(0.05f, 0.25f, 0.55f, 1.0f), true);
      Declare("_WaveHeight", Vec4(0.15f), false);
      Declare("_WaveLength", Vec4(12.0f), false);
      Declare("_WaveSpeed", Vec4(0.2f), false);
      break;
    case ShaderKind::Sky:
      Declare("_TopColor", Vec4(0.25f, 0.5f, 0.95f, 1.0f), true);
      Declare("_HorizonColor", Vec4(0.85f, 0.92f, 1.0f, 1.0f), true);
      Declare("_BottomColor", Vec4(0.6f, 0.7f, 0.8f, 1.0f), true);
      Declare("_Exponent", Vec4(0.6f), false);
      break;
  }
}

// The pointer goes into the vector, so a later push_back may invalidate it.
Material::Property* Material::Find(std::string_view property) {
  for (auto& p : properties_)
    if (p.name == property) return &p;
  return nullptr;
}

const Material::Property* Material::Find(std::string_view property) const {
  for (auto& p : properties_)
    if (p.name == property) return &p;
  return nullptr;
}

void Material::Declare(std::string_view property, const Vec4& value, bool isColor) {
  if (!Find(property)) properties_.push_back({std::string(property), value, isColor});
}

void Material::SetColor(std::string_view property, const Vec4& value) {
  if (Property* p = Find(property)) {
    p->value = value;
    p->isColor = true;
  } else {
    // An unknown name is added, so HasProperty reports it from then on.
    properties_.push_back({std::string(property), value, true});
  }
}

Vec4 Material::GetColor(std::string_view property) const {
  const Property* p = Find(property);
  return p ? p->value : Vec4(0.0f);
}

void Material::SetFloat(std::string_view property, float value) {
  if (Property* p = Find(property)) {
    // Fills all four components: 0.5 reads back as 0.5 from GetFloat, which takes x, and as (0.5,
    // 0.5, 0.5, 0.5) from GetColor.
    p->value = Vec4(value);
    p->isColor = false;
  } else {
    properties_.push_back({std::string(property), Vec4(value), false});
  }
}

float Material::GetFloat(std::string_view property) const {
  const Property* p = Find(property);
  return p ? p->value.x : 0.0f;
}

bool Material::HasProperty(std::string_view property) const { return Find(property) != nullptr; }

}  // namespace engine
