/*
 * Ties a graphic to its RectTransform and canvas, makes its geometry cache on first use, and
 * answers whether the canvas groups from an object upwards let it take input.
 */
#include "engine/ui/Graphic.h"

#include <span>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBatcher.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return RectTransform::Find(gameObject()); }

Canvas* Graphic::canvas() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->canvas() : nullptr;
}

void Graphic::Awake() { RectTransform::Of(gameObject()); }

Graphic::CacheSlot::CacheSlot() = default;
Graphic::CacheSlot::CacheSlot(const CacheSlot&) {}
Graphic::CacheSlot::~CacheSlot() = default;

// Drops the target's kept geometry rather than taking the source's, as it was emitted for the
// values being replaced.
Graphic::CacheSlot& Graphic::CacheSlot::operator=(const CacheSlot&) {
  cache.reset();
  return *this;
}

UiGraphicCache& Graphic::drawCache() {
  if (!cache_.cache) cache_.cache = std::make_unique<UiGraphicCache>();
  return *cache_.cache;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
  std::vector<CanvasGroup*> found;
  for (const GameObject* g = go; g; g = g->parent()) {
    std::span<CanvasGroup* const> groups;
    if (const RectTransform* rt = RectTransform::Find(g)) {
      groups = rt->parts().groups.span();
    } else {
      found.clear();
      g->GetComponents<CanvasGroup>(found);
      groups = found;
    }
    bool stop = false;
    for (CanvasGroup* cg : groups) {
      if (!cg->enabled()) continue;
      // A non-interactable group blocks even if it ignores its parents; that flag only ends the
      // climb after this object's other groups are checked.
      if (!cg->interactable()) return false;
      if (cg->ignoreParentGroups()) stop = true;
    }
    if (stop) break;
  }
  return true;
}

}  // namespace engine
