/*
 * Builds sprites over texture rectangles and keeps the named ones together with the atlas, the
 * white sprite and the default sheet. Lookups first pass through EnsureBuiltIns, which registers
 * the built-in sprites again whenever the UiSprites generation has moved on. The white sprite and
 * a sheet made here are caches of those sprites, so they are dropped at that moment and made anew
 * on the next request.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiSprites.h"

namespace engine {

Vec4 Sprite::uv() const {
  // Without a usable size the division below has no meaning, so the whole 0..1 range is returned.
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
  const float w = float(texture->width()), h = float(texture->height());
  return {pixelRect.xMin() / w, pixelRect.yMin() / h, pixelRect.xMax() / w, pixelRect.yMax() / h};
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect pixelRect, Vec2 pivot,
                                       float pixelsPerUnit, Vec4 border) {
  auto s = std::make_shared<Sprite>();
  if (texture && (pixelRect.width <= 0.0f || pixelRect.height <= 0.0f))
    pixelRect = Rect(0.0f, 0.0f, float(texture->width()), float(texture->height()));
  s->texture = std::move(texture);
  s->pixelRect = pixelRect;
  s->pivot = pivot;
  // nativeSize divides by this, so zero and negative values become 1.
  s->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f;
  s->border = border;
  return s;
}

void SpriteLibrary::EnsureBuiltIns() {
  const uint64_t generation = UiSprites::Generation();
  if (builtIns_ == generation) return;
  // Drawings added since the last placing move the atlas: everything built
  // from the old one is made again.
  const bool again = builtIns_ != 0;
  // Must be set before registering: Register calls EnsureBuiltIns itself, and a call from within
  // RegisterBuiltIns has to return at once instead of recursing.
  builtIns_ = generation;
  UiSprites::RegisterBuiltIns(*this);
  if (again) {
    white_.reset();
    // Goes through the setter so that the sheet version rises too; a sheet set from outside is
    // kept.
    if (ownSheet_) defaultSheet(nullptr);
  }
}

void SpriteLibrary::Register(const std::string& name, SpritePtr sprite) {
  // The built-ins go in first, so that the first lookup does not register one of them over this
  // sprite.
  if (sprite) EnsureBuiltIns();
  sprites_[name] = std::move(sprite);
}

SpritePtr SpriteLibrary::Get(const std::string& name) {
  EnsureBuiltIns();
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  if (!missingLogged_[name]) {
    missingLogged_[name] = true;
    Log::Warning("No sprite named '{}'", name);
  }
  return nullptr;
}

bool SpriteLibrary::Has(const std::string& name) {
  EnsureBuiltIns();
  return sprites_.count(name) > 0;
}

std::vector<std::string> SpriteLibrary::Names() {
  EnsureBuiltIns();
  std::vector<std::string> out;
  for (auto& [n, s] : sprites_) out.push_back(n);
  return out;
}

SpriteSheetPtr SpriteLibrary::defaultSheet() {
  EnsureBuiltIns();
  if (defaultSheet_) return defaultSheet_;
  auto sheet = std::make_shared<SpriteSheet>();
  // A name that is not found still adds a null entry, which keeps the later indices in step with
  // the names.
  for (const std::string& n : UiSprites::DefaultSheetNames()) sheet->sprites.push_back(Get(n));
  defaultSheet_ = sheet;
  ownSheet_ = true;
  return defaultSheet_;
}

std::shared_ptr<Texture> SpriteLibrary::sharedAtlas(int* firstFreeRow) {
  EnsureBuiltIns();
  if (firstFreeRow) *firstFreeRow = atlasFreeRow_;
  return atlas_;
}

void SpriteLibrary::SetSharedAtlas(std::shared_ptr<Texture> texture, int firstFreeRow) {
  atlas_ = std::move(texture);
  atlasFreeRow_ = firstFreeRow;
}

const SpritePtr& SpriteLibrary::white() {
  if (!white_) {
    EnsureBuiltIns();
    auto it = sprites_.find("white");
    if (it != sprites_.end()) white_ = it->second;
  }
  return white_;
}

void SpriteLibrary::OnReset() {
  atlas_.reset();
  atlasFreeRow_ = 0;
  white_.reset();
  sprites_.clear();
  missingLogged_.clear();
  defaultSheet_.reset();
  ownSheet_ = false;
  builtIns_ = 0;
}

}  // namespace engine
