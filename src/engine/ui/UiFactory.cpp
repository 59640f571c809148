/*
 * Builds ready-made widgets from game objects, rect transforms and components. Most builders start
 * from CreateObject, or from CreateImage and CreateText on top of it, then add and lay out child
 * objects and hand these parts to the controlling component. PinToEdge stands apart: it re-anchors
 * an object that already exists.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerReceiver.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace engine {

namespace {
// An empty name means no sprite and skips the library lookup.
SpritePtr Named(const std::string& name) { return name.empty() ? nullptr : SpriteLibrary::Instance().Get(name); }
}  // namespace

GameObject* UiFactory::CreateObject(const std::string& name, GameObject* parent, Vec2 size) {
  GameObject* go = GameObject::Create(name, parent);
  RectTransform::Of(go)->sizeDelta(size);
  return go;
}

Canvas* UiFactory::CreateCanvas(const std::string& name, int sortingOrder, GameObject* parent) {
  GameObject* go = GameObject::Create(name, parent);
  RectTransform::Of(go);
  return go->AddComponentWith<Canvas>([&](Canvas& c) { c.sortingOrder(sortingOrder); });
}

Image* UiFactory::CreateImage(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 size,
                              Vec4 color) {
  GameObject* go = CreateObject(name, parent, size);
  return go->AddComponentWith<Image>([&](Image& img) {
    img.sprite(Named(sprite));
    img.color(color);
    // The sprite must be set before this check; with no sprite the image keeps its default type.
    if (img.sprite() && img.sprite()->hasBorder()) img.type(Image::Type::Sliced);
  });
}

Image* UiFactory::CreatePanel(GameObject* parent, const std::string& name, Vec4 color) {
  Image* img = CreateImage(parent, name, "panel", Vec2(0.0f), color);
  img->rectTransform()->Stretch();
  return img;
}

Text* UiFactory::CreateText(GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                            Vec2 size, TextAnchor alignment, Vec4 color, FontStyle style) {
  GameObject* go = CreateObject(name, parent, size);
  return go->AddComponentWith<Text>([&](Text& t) {
    t.text(text);
    t.fontSize(fontSize);
    t.alignment(alignment);
    t.color(color);
    t.fontStyle(style);
    t.raycastTarget(false);
  });
}

// The label's font starts at 42% of the height, so a button 100 high gets 42. Shrink then lets a
// long label go smaller, down to the text's minFontSize.
Button* UiFactory::CreateButton(GameObject* parent, const std::string& name, const std::string& label, Vec2 size,
                                Vec4 color) {
  Image* img = CreateImage(parent, name, "button", size, color);
  Button* b = img->gameObject()->AddComponent<Button>();
  b->targetGraphic(img);
  Text* t = CreateText(img->gameObject(), "Label", label, size.y * 0.42f, Vec2(0.0f));
  t->rectTransform()->Stretch(16.0f, 12.0f, 16.0f, 8.0f);
  t->overflow(TextOverflow::Shrink);
  return b;
}

Button* UiFactory::CreateIconButton(GameObject* parent, const std::string& name, const std::string& iconSprite,
                                    Vec2 size, Vec4 color) {
  Image* img = CreateImage(parent, name, "circle", size, color);
  Button* b = img->gameObject()->AddComponent<Button>();
  b->targetGraphic(img);
  // The icon takes 60% of the button's size, so 100 by 100 gives 60 by 60, and it is kept out of
  // raycasts so that the circle stays the target.
  Image* icon = CreateImage(img->gameObject(), "Icon", iconSprite, size * 0.6f);
  icon->preserveAspect(true);
  icon->raycastTarget(false);
  return b;
}

Slider* UiFactory::CreateSlider(GameObject* parent, const std::string& name, Vec2 size) {
  Image* track = CreateImage(parent, name, "pill", size, Vec4(0.15f, 0.15f, 0.2f, 1.0f));
  GameObject* go = track->gameObject();
  GameObject* fillArea = CreateObject("Fill Area", go);
  RectTransform::Of(fillArea)->Stretch(0.0f, 0.0f, 0.0f, 0.0f);
  Image* fill = CreateImage(fillArea, "Fill", "pill", Vec2(0.0f), Vec4(0.3f, 0.8f, 0.4f, 1.0f));
  fill->raycastTarget(false);
  GameObject* handleArea = CreateObject("Handle Slide Area", go);
  // Sizes follow the track's height: at 40 high the inset is 20 and the handle 52 across, so the
  // handle stands out above and below the track.
  RectTransform::Of(handleArea)->Stretch(size.y * 0.5f, 0.0f, size.y * 0.5f, 0.0f);
  Image* handle = CreateImage(handleArea, "Handle", "circle", Vec2(size.y * 1.3f), Vec4(1.0f));
  Slider* s = go->AddComponent<Slider>();
  s->targetGraphic(handle);
  s->fillRect(fill->rectTransform());
  // Set after fillRect, so whatever size the fill has by then is replaced and its anchors alone
  // decide how big it is.
  fill->rectTransform()->sizeDelta(Vec2(0.0f));
  RectTransform* h = handle->rectTransform();
  // Both anchors are the same point, so the handle keeps its own size instead of stretching with
  // the area.
  h->SetAnchors(Vec2(0.0f, 0.5f), Vec2(0.0f, 0.5f));
  s->handleRect(h);
  return s;
}

// Text and placeholder share font size (half the height, so 40 for a field 80 high), insets and
// alignment, so typed text appears where the hint stood. Change them together.
InputField* UiFactory::CreateInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                                        Vec2 size) {
  Image* bg = CreateImage(parent, name, "panel_small", size, Vec4(1.0f));
  GameObject* go = bg->gameObject();
  const float fs = size.y * 0.5f;
  Text* text = CreateText(go, "Text", "", fs, Vec2(0.0f), TextAnchor::MiddleLeft, Vec4(0.1f, 0.1f, 0.1f, 1.0f),
                          FontStyle::Regular);
  text->rectTransform()->Stretch(24.0f, 6.0f, 24.0f, 6.0f);
  text->wordWrap(false);
  Text* ph = CreateText(go, "Placeholder", placeholder, fs, Vec2(0.0f), TextAnchor::MiddleLeft,
                        Vec4(0.1f, 0.1f, 0.1f, 0.45f), FontStyle::Regular);
  ph->rectTransform()->Stretch(24.0f, 6.0f, 24.0f, 6.0f);
  ph->wordWrap(false);
  go->AddComponent<RectMask2D>();  // a long name scrolls out of sight rather than over the frame
  InputField* f = go->AddComponent<InputField>();
  f->targetGraphic(bg);
  f->textComponent(text);
  f->placeholder(ph);
  return f;
}

ScrollRect* UiFactory::CreateScrollView(GameObject* parent, const std::string& name, Vec2 size) {
  GameObject* go = CreateObject(name, parent, size);
  GameObject* viewport = CreateObject("Viewport", go);
  RectTransform::Of(viewport)->Stretch();
  viewport->AddComponent<RectMask2D>();
  // A transparent target so drags between the rows still scroll.
  viewport->AddComponent<RaycastZone>();
  GameObject* content = CreateObject("Content", viewport);
  RectTransform* c = RectTransform::Of(content);
  // Pivot and anchors sit on the top edge, so content that grows taller extends downwards. The
  // anchors span the full width, so a sizeDelta x of 0 means as wide as the viewport, while the
  // height starts at that of the view.
  c->pivot(Vec2(0.5f, 1.0f));
  c->SetAnchors(Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f));
  c->sizeDelta(Vec2(0.0f, size.y));
  c->anchoredPosition(Vec2(0.0f));
  ScrollRect* s = go->AddComponent<ScrollRect>();
  s->viewport(RectTransform::Of(viewport));
  s->content(c);
  return s;
}

PointerReceiver* UiFactory::CreateTouchSurface(GameObject* parent, const std::string& name, bool runSurface) {
  GameObject* go = CreateObject(name, parent);
  RectTransform::Of(go)->Stretch();
  go->AddComponent<RaycastZone>();
  return go->AddComponentWith<PointerReceiver>([&](PointerReceiver& r) { r.runSurface(runSurface); });
}

// Returns the frame, not the fill: a caller that shows progress has to reach the child named
// "Fill", which starts out filling the frame except for a margin of 6.
Image* UiFactory::CreateProgressBar(GameObject* parent, const std::string& name, Vec2 size, Vec4 frameColor,
                                    Vec4 fillColor) {
  Image* frame = CreateImage(parent, name, "bar_frame", size, frameColor);
  Image* fill = CreateImage(frame->gameObject(), "Fill", "pill", Vec2(0.0f), fillColor);
  RectTransform* f = fill->rectTransform();
  f->Stretch(6.0f, 6.0f, 6.0f, 6.0f);
  fill->raycastTarget(false);
  frame->raycastTarget(false);
  return frame;
}

// Moves the anchor without moving the object at the reference size. With a reference width of
// 1000, going from anchor 0.5 to 1 adds -500, so x = 300 becomes -200, and both mean 800 from the
// left. The sum takes the parent to be as large as Canvas::referenceSize(); under a smaller parent
// the object would shift.
void UiFactory::PinToEdge(GameObject* g, Vec2 anchor) {
  RectTransform* rt = RectTransform::Of(g);
  // A stretched rect has no single point to keep; it already follows its edges.
  if (rt->anchorMin() != rt->anchorMax()) return;
  const Vec2 moved = (rt->anchorMin() - anchor) * Canvas::referenceSize();
  // Read before SetAnchors, so the result does not depend on what that call does to the position.
  const Vec2 pos = rt->anchoredPosition();
  rt->SetAnchors(anchor, anchor);
  rt->anchoredPosition(pos + moved);
}

}  // namespace engine
