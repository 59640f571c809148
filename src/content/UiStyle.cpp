#include "content/UiStyle.h"

#include "content/Palette.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

using namespace engine;

namespace content::style {

void Pin(GameObject* g, Edge edge, Vec2 offset) {
  Vec2 a(0.5f);
  switch (edge) {
    case Edge::Center: break;
    case Edge::Top: a = Vec2(0.5f, 1.0f); break;
    case Edge::Bottom: a = Vec2(0.5f, 0.0f); break;
    case Edge::Left: a = Vec2(0.0f, 0.5f); break;
    case Edge::Right: a = Vec2(1.0f, 0.5f); break;
    case Edge::TopLeft: a = Vec2(0.0f, 1.0f); break;
    case Edge::TopRight: a = Vec2(1.0f, 1.0f); break;
    case Edge::BottomLeft: a = Vec2(0.0f, 0.0f); break;
    case Edge::BottomRight: a = Vec2(1.0f, 0.0f); break;
  }
  RectTransform* r = RectTransform::Of(g);
  const Vec2 size = r->sizeDelta();
  // The pivot sits on the pinned edge, so the offset is the gap to that edge.
  r->SetLayout(a, a, offset, size);
  r->pivot(a);
  r->anchoredPosition(offset);
}

void PressScale::Update() {
  auto* b = gameObject()->GetComponent<Button>();
  const float s = b && b->isPressed() ? pressedScale : 1.0f;
  if (transform()->localScale().x != s) transform()->localScale(Vec3(s, s, 1.0f));
}

void PressScale::OnDisable() { transform()->localScale(Vec3(1.0f)); }

Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 box, Vec4 color,
            TextAnchor align, FontStyle fontStyle) {
  Text* t = UiFactory::CreateText(parent, name, text, size, box, align, color, fontStyle);
  t->overflow(TextOverflow::Shrink);
  t->minFontSize(size * 0.4f);
  return t;
}

namespace {
void StylePress(Button* b) {
  ColorBlock c;
  c.pressed = Vec4(0.72f, 0.72f, 0.78f, 1.0f);
  c.disabled = Vec4(0.7f, 0.7f, 0.7f, 0.55f);
  b->colors(c);
  b->gameObject()->AddComponent<PressScale>();
}
}  // namespace

Button* TextButton(GameObject* parent, const std::string& name, const std::string& label, Vec2 size, Vec4 color) {
  Button* b = UiFactory::CreateButton(parent, name, label, size, color);
  if (Transform* l = b->transform()->Find("Label")) {
    Text* t = l->gameObject()->GetComponent<Text>();
    t->fontSize(size.y >= kButtonBig.y ? kHeading : kBody);
    t->minFontSize(kCaption * 0.6f);
    t->color(palette::kWhite);
  }
  StylePress(b);
  return b;
}

Button* IconButton(GameObject* parent, const std::string& name, const std::string& icon, Vec2 size, Vec4 color) {
  Button* b = UiFactory::CreateIconButton(parent, name, icon, size, color);
  StylePress(b);
  return b;
}

GameObject* Card(GameObject* parent, const std::string& name, Vec2 size, Vec4 color) {
  // Children draw after their parent, so the shadow and the face are both
  // children of a bare card object: the shadow first, under the face.
  GameObject* g = UiFactory::CreateObject(name, parent, size);
  Image* shadow = UiFactory::CreateImage(g, "Shadow", "soft_shadow", Vec2(0.0f), Vec4(0.0f, 0.0f, 0.0f, 0.35f));
  shadow->rectTransform()->Stretch(-24.0f, -36.0f, -24.0f, -12.0f);
  shadow->raycastTarget(false);
  Image* face = UiFactory::CreateImage(g, "Face", "panel", Vec2(0.0f), color);
  face->rectTransform()->Stretch();
  face->type(Image::Type::Sliced);
  return g;
}

CoinLabel Coins(GameObject* parent, const std::string& name, Vec2 size) {
  CoinLabel c;
  c.back = UiFactory::CreateImage(parent, name, "pill", size, Vec4(0.0f, 0.0f, 0.0f, 0.38f));
  GameObject* g = c.back->gameObject();
  const float iconSize = size.y * 0.86f;
  c.icon = UiFactory::CreateImage(g, "Icon", "icon_coin", Vec2(iconSize));
  c.icon->raycastTarget(false);
  Pin(c.icon->gameObject(), Edge::Left, Vec2(size.y * 0.08f, 0.0f));
  c.value = Label(g, "Value", "0", kBody, Vec2(size.x - iconSize - size.y * 0.5f, size.y * 0.8f), palette::kWhite);
  // A number split over two lines reads as two numbers.
  c.value->wordWrap(false);
  Pin(c.value->gameObject(), Edge::Right, Vec2(-size.y * 0.3f, 0.0f));
  return c;
}

}  // namespace content::style
