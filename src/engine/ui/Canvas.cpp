/*
 * Keeps the list of enabled canvases and converts between window pixels, drawable pixels and
 * canvas units. Enabling a canvas appends it to a registry system and disabling removes it;
 * ActiveCanvases turns that registry into draw order, which layout, raycasts and the back action
 * rely on. The conversions share viewport(), drawableSize() and size(), so both directions agree
 * with each other. Without a graphics context the window size from Input takes the drawable's
 * place.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <deque>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Input.h"
#include "engine/render/Graphics.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

namespace {

// Enabled canvases with the sequence number of their enabling, so that
// canvases of equal sorting order keep a stable order.
class CanvasRegistry : public System {
 public:
  struct Entry {
    Ref<Canvas> canvas;
    uint64_t seq;
  };
  std::vector<Entry> entries;
  uint64_t nextSeq = 1;

  void OnReset() override { entries.clear(); }
};

}  // namespace

bool Canvas::isRootCanvas() const {
  // The search starts at the parent, so the canvas does not count itself; one without a game
  // object counts as a root.
  for (GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* found = const_cast<Canvas*>(this);
  // The walk goes on to the top instead of stopping at the first canvas, so the last one found is
  // the outermost.
  for (GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
    if (auto* c = g->GetComponent<Canvas>()) found = c;
  return found;
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Find(gameObject()); }

glm::ivec2 Canvas::drawableSize() {
  if (Graphics::available()) return Graphics::drawableSize();
  const Vec2 s = Input::screenSize();
  // Adding 0.5 before the cut rounds to the nearest pixel: 1079.6 becomes 1080, not 1079.
  return {int(s.x + 0.5f), int(s.y + 0.5f)};
}

glm::ivec4 Canvas::viewport() {
  if (Graphics::available()) return Graphics::viewport();
  const glm::ivec2 d = drawableSize();
  return {0, 0, d.x, d.y};
}

Vec2 Canvas::size() { return Graphics::CanvasSizeFor(drawableSize()); }

float Canvas::scaleFactor() {
  const glm::ivec4 vp = viewport();
  return vp.z > 0 ? float(vp.z) / size().x : 1.0f;
}

Vec2 Canvas::ScreenToCanvas(Vec2 px) {
  const Vec2 window = Input::screenSize();
  const glm::ivec2 drawable = drawableSize();
  const Vec2 toDrawable(window.x > 0 ? float(drawable.x) / window.x : 1.0f,
                        window.y > 0 ? float(drawable.y) / window.y : 1.0f);
  // Window y runs down and drawable y runs up, hence the flip. With a 540 x 960 window, a 1080 x
  // 1920 drawable and an equal canvas size, pixel (270, 240) becomes (540, 1920 - 480) = (540,
  // 1440).
  const Vec2 d(px.x * toDrawable.x, float(drawable.y) - px.y * toDrawable.y);
  const glm::ivec4 vp = viewport();
  if (vp.z <= 0 || vp.w <= 0) return Vec2(0.0f);
  return (d - Vec2(vp.x, vp.y)) / Vec2(vp.z, vp.w) * size();
}

// The inverse of ScreenToCanvas, taking its steps backwards: canvas point (540, 1440) in that
// example returns to window pixel (270, 240).
Vec2 Canvas::CanvasToScreen(Vec2 c) {
  const glm::ivec4 vp = viewport();
  const Vec2 d = Vec2(vp.x, vp.y) + c / size() * Vec2(vp.z, vp.w);
  const Vec2 window = Input::screenSize();
  const glm::ivec2 drawable = drawableSize();
  const Vec2 toWindow(drawable.x > 0 ? window.x / float(drawable.x) : 1.0f,
                      drawable.y > 0 ? window.y / float(drawable.y) : 1.0f);
  return {d.x * toWindow.x, (float(drawable.y) - d.y) * toWindow.y};
}

void Canvas::Awake() {
  RectTransform::Of(gameObject());
  // A canvas brings the UI's services into the frame.
  Runtime::GetSystem<EventSystem>();
  Runtime::GetSystem<UiRenderer>();
}

void Canvas::OnEnable() {
  auto& reg = Runtime::GetSystem<CanvasRegistry>();
  // A canvas that is switched off and on again goes to the end, and so above others of equal
  // sorting order.
  reg.entries.push_back({Ref<Canvas>(this), reg.nextSeq++});
}

void Canvas::OnDisable() {
  if (auto* reg = Runtime::TryGetSystem<CanvasRegistry>())
    std::erase_if(reg->entries, [this](const CanvasRegistry::Entry& e) { return e.canvas == this || !e.canvas; });
}

void Canvas::ActiveCanvases(std::vector<Canvas*>& out) {
  out.clear();
  auto* reg = Runtime::TryGetSystem<CanvasRegistry>();
  if (!reg) return;
  // Entries are kept in registration order, so an insertion sort by sorting
  // order alone keeps that order among equals (and allocates nothing).
  for (auto& e : reg->entries) {
    Canvas* c = e.canvas.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    out.push_back(c);
    // The strict comparison keeps equals in place: orders 0, 5, 0 come out as first 0, second 0,
    // 5.
    for (size_t i = out.size() - 1; i > 0 && out[i - 1]->sortingOrder() > out[i]->sortingOrder(); --i)
      std::swap(out[i - 1], out[i]);
  }
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
  std::vector<Canvas*> out;
  ActiveCanvases(out);
  return out;
}

bool Canvas::AnyActiveCanvas() {
  auto* reg = Runtime::TryGetSystem<CanvasRegistry>();
  if (!reg) return false;
  for (auto& e : reg->entries)
    if (Canvas* c = e.canvas.get(); c && c->isActiveAndEnabled()) return true;
  return false;
}

void Canvas::ForceUpdateCanvases() {
  // One kept list per nesting depth: layout runs every frame and must not allocate.
  static std::deque<std::vector<Canvas*>> lists;  // a deque: growing it keeps outer lists in place
  static size_t depth = 0;
  if (lists.size() <= depth) lists.resize(depth + 1);
  std::vector<Canvas*>& list = lists[depth];
  ActiveCanvases(list);
  ++depth;
  // Nested canvases are skipped here; layout is started from root canvases.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->isRootCanvas()) UiLayout::Run(list[i]);
  --depth;
}

}  // namespace engine
