/*
 * Builds the shared widgets from UiFactory's plain objects and sets their layout, font sizes,
 * colours and tap handling. Label is the common base for text: OutlinedLabel stacks ten of them
 * and Coins uses one for its number. Both button builders finish in StylePress, which attaches
 * PressScale, so the press effect then runs by itself from frame to frame. EdgeFollow likewise
 * keeps the outlined copies in step after their builder has returned.
 */
#include "content/UiStyle.h"

#include <cmath>
#include <vector>

#include "content/Palette.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

using namespace engine;

namespace content::style {

// The offset is not mirrored for the right and top edges: a gap inward from there needs a negative
// x or y, as Coins passes for its number.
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
  // Read before the layout is replaced, so the widget keeps the size it was created with.
  const Vec2 size = r->sizeDelta();
  // The pivot sits on the pinned edge, so the offset is the gap to that edge.
  r->SetLayout(a, a, offset, size);
  r->pivot(a);
  r->anchoredPosition(offset);
}

void PressScale::Update() {
  if (!button_) button_ = gameObject()->GetComponent<Button>();
  Button* b = button_.get();
  const float s = b && b->isPressed() ? pressedScale : 1.0f;
  // Comparing first avoids a write per frame at rest. The write covers all three axes, so this
  // component owns the object's scale: an x of 1.2 set elsewhere goes back to 1 at the next
  // update.
  if (transform()->localScale().x != s) transform()->localScale(Vec3(s, s, 1.0f));
}

// Update does not run while disabled, so a button hidden in mid-press would otherwise keep its
// shrunken scale.
void PressScale::OnDisable() { transform()->localScale(Vec3(1.0f)); }

Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 box, Vec4 color,
            TextAnchor align, FontStyle fontStyle) {
  Text* t = UiFactory::CreateText(parent, name, text, size, box, align, color, fontStyle);
  t->overflow(TextOverflow::Shrink);
  // Shrinking stops at 40% of the asked size: a 56 label goes no lower than 22.4.
  t->minFontSize(size * 0.4f);
  return t;
}

Image* Dim(GameObject* parent, const std::string& name, Vec4 color) {
  Image* img = UiFactory::CreateImage(parent, name, "white", Vec2(0.0f), color);
  img->rectTransform()->Stretch();
  img->raycastTarget(true);
  return img;
}

namespace {
// Keeps the edge and shadow copies of an outlined text saying what the face says.
class EdgeFollow : public Component {
 public:
  EdgeFollow() = default;
  EdgeFollow(const EdgeFollow&) = default;
  Ref<Text> face;
  std::vector<Ref<Text>> copies;
  // Runs after the frame's Update calls, so wording changed there reaches the copies in the same
  // frame. Only the wording follows; a colour or font size changed on the face later leaves the
  // copies as built.
  void LateUpdate() override {
    if (!face) return;
    for (auto& c : copies)
      if (c && c->text() != face->text()) c->text(face->text());
  }
  void VisitRefs(RefVisitor& v) override {
    v(face);
    v(copies);
  }
};
}  // namespace

Text* OutlinedLabel(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 box,
                    Vec4 face, Vec4 edge, float thickness) {
  // The face text's object holds the copies as children, which draw after
  // it; so the face is a child too, added last, on an empty holder.
  GameObject* holder = UiFactory::CreateObject(name, parent, box);
  std::vector<Ref<Text>> copies;
  auto copy = [&](const std::string& n, Vec2 at, Vec4 colour) {
    Text* t = Label(holder, n, text, size, box, colour);
    t->raycastTarget(false);
    RectTransform::Of(t->gameObject())->anchoredPosition(at);
    copies.emplace_back(t);
  };
  copy("Shadow", Vec2(0.0f, -thickness * 2.2f), Vec4(edge.x, edge.y, edge.z, edge.w * 0.45f));
  for (int i = 0; i < 8; ++i) {
    // The step is an eighth of a turn in radians, so the copies ring the face: at thickness 7,
    // copy 1 sits at about (4.95, 4.95).
    const float a = float(i) * 0.785398f;
    copy("Edge" + std::to_string(i), Vec2(std::cos(a), std::sin(a)) * thickness, edge);
  }
  Text* t = Label(holder, "Face", text, size, box, face);
  t->raycastTarget(false);
  holder->AddComponentWith<EdgeFollow>([&](EdgeFollow& f) {
    f.face = t;
    f.copies = copies;
  });
  // To move or hide the whole label, use this text's parent, the holder; moving the face alone
  // leaves the shadow and edges behind.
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
    // Height alone picks the size: 190 or more gets 72, while the 140 high kButton gets 56.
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
  // The width leaves room for the icon and the gaps. At 400 x 110 the icon spans 8.8 to 103.4 and
  // the number 116.6 to 367, so 13.2 units stay free between them.
  c.value = Label(g, "Value", "0", kBody, Vec2(size.x - iconSize - size.y * 0.5f, size.y * 0.8f), palette::kWhite);
  // A number split over two lines reads as two numbers.
  c.value->wordWrap(false);
  Pin(c.value->gameObject(), Edge::Right, Vec2(-size.y * 0.3f, 0.0f));
  return c;
}

}  // namespace content::style
