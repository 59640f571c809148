// Sprites: a rectangle of a texture with a 9-slice border and a native size,
// plus the library where the game's sprites are registered by name and the
// sheets that inline <sprite=N> icons of texts are drawn from.
//
// Texture rows run top-down (row 0 is the top of the image, as images are
// decoded); uv v grows downwards accordingly.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Texture;

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  /// Pixel rectangle inside the texture: x, y from the top-left corner.
  Rect pixelRect;
  /// 9-slice border in pixels: left, bottom, right, top.
  Vec4 border{0.0f};
  /// Texture pixels per canvas unit at native size.
  float pixelsPerUnit = 1.0f;
  /// Pivot as a fraction of the rectangle (informative; images use their RectTransform's pivot).
  Vec2 pivot{0.5f, 0.5f};

  /// u0, v0 (top left), u1, v1 (bottom right).
  Vec4 uv() const;
  /// Size in canvas units at native size.
  Vec2 nativeSize() const { return pixelRect.size() / pixelsPerUnit; }
  bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

  /// A sprite over part of a texture (the whole texture if `pixelRect` is empty).
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect pixelRect = {},
                                        Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 1.0f,
                                        Vec4 border = Vec4(0.0f));
};

using SpritePtr = std::shared_ptr<const Sprite>;

/// An indexed list of sprites for inline icons in texts.
struct SpriteSheet {
  std::vector<SpritePtr> sprites;
  SpritePtr Get(int index) const {
    return index >= 0 && size_t(index) < sprites.size() ? sprites[size_t(index)] : nullptr;
  }
};

using SpriteSheetPtr = std::shared_ptr<const SpriteSheet>;

/// Sprites by name. The built-in procedural sprites (see UiSprites.h: the
/// toolkit's shapes and the drawings the game added there) are placed on
/// first use; the game may register further sprites next to them.
class SpriteLibrary : public System {
 public:
  static SpriteLibrary& Instance() { return Runtime::GetSystem<SpriteLibrary>(); }

  /// Replaces any sprite of the same name.
  void Register(const std::string& name, SpritePtr sprite);
  /// The sprite, or null (logged once per name) if none has that name.
  SpritePtr Get(const std::string& name);
  bool Has(const std::string& name);
  std::vector<std::string> Names();

  /// The sheet texts use when they have none of their own: unless one is
  /// set, the sprites UiSprites::DefaultSheet names, index by index.
  SpriteSheetPtr defaultSheet();
  void defaultSheet(SpriteSheetPtr sheet) {
    defaultSheet_ = std::move(sheet);
    ownSheet_ = false;
    ++defaultSheetVersion_;
  }
  /// Bumped when the default sheet is replaced (texts drawn from it change).
  uint64_t defaultSheetVersion() const { return defaultSheetVersion_; }

  /// The built-in atlas texture and the first row the sprites leave free
  /// (the glyph atlas fills the rest, so text and sprites share a texture).
  std::shared_ptr<Texture> sharedAtlas(int* firstFreeRow);
  void SetSharedAtlas(std::shared_ptr<Texture> texture, int firstFreeRow);
  /// The opaque white sprite plain rectangles are drawn with.
  const SpritePtr& white();

  void OnReset() override;

 private:
  void EnsureBuiltIns();
  std::shared_ptr<Texture> atlas_;
  int atlasFreeRow_ = 0;
  SpritePtr white_;
  std::unordered_map<std::string, SpritePtr> sprites_;
  std::unordered_map<std::string, bool> missingLogged_;
  SpriteSheetPtr defaultSheet_;
  uint64_t defaultSheetVersion_ = 0;
  bool ownSheet_ = false;  // the default sheet was made here from UiSprites' names
  uint64_t builtIns_ = 0;  // UiSprites generation the built-ins were registered at; 0 none
};

}  // namespace engine
