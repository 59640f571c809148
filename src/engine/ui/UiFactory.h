// Ready-made widget trees built from the built-in sprites, so screens and
// tests can set up a button, a slider or a scroll list in one call. Every
// part is an ordinary object with ordinary components: adjust anything after.
// Objects are created centred in their parent unless the name says stretched.
#pragma once

#include <string>

#include "engine/math/Math.h"
#include "engine/ui/Text.h"

namespace engine {

class Button;
class Canvas;
class GameObject;
class Image;
class InputField;
class PointerReceiver;
class RectTransform;
class ScrollRect;
class Slider;

class UiFactory {
 public:
  /// An empty UI object with a RectTransform of the given size.
  static GameObject* CreateObject(const std::string& name, GameObject* parent, Vec2 size = Vec2(100.0f));
  static Canvas* CreateCanvas(const std::string& name = "Canvas", int sortingOrder = 0, GameObject* parent = nullptr);
  /// An image with a sprite from the library ("" for a plain colour).
  static Image* CreateImage(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 size,
                            Vec4 color = Vec4(1.0f));
  /// A sliced rounded panel stretched over its parent.
  static Image* CreatePanel(GameObject* parent, const std::string& name, Vec4 color);
  static Text* CreateText(GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                          Vec2 size, TextAnchor alignment = TextAnchor::MiddleCenter, Vec4 color = Vec4(1.0f),
                          FontStyle style = FontStyle::Bold);
  /// A sliced button image with a label child ("Label") filling it.
  static Button* CreateButton(GameObject* parent, const std::string& name, const std::string& label, Vec2 size,
                              Vec4 color = Vec4(0.2f, 0.6f, 1.0f, 1.0f));
  /// A round button with an icon child ("Icon").
  static Button* CreateIconButton(GameObject* parent, const std::string& name, const std::string& iconSprite, Vec2 size,
                                  Vec4 color = Vec4(0.2f, 0.6f, 1.0f, 1.0f));
  /// Track, "Fill Area/Fill" and "Handle Slide Area/Handle", value 0 to 1.
  static Slider* CreateSlider(GameObject* parent, const std::string& name, Vec2 size);
  /// A one-line field with "Text" and "Placeholder" children.
  static InputField* CreateInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                                      Vec2 size);
  /// "Viewport" (clipped) with "Content" anchored at its top, stretched across.
  static ScrollRect* CreateScrollView(GameObject* parent, const std::string& name, Vec2 size);
  /// An invisible full-size touch surface stretched over its parent.
  static PointerReceiver* CreateTouchSurface(GameObject* parent, const std::string& name, bool runSurface);
  /// A bar frame with a "Fill" child whose width follows the fill amount.
  static Image* CreateProgressBar(GameObject* parent, const std::string& name, Vec2 size, Vec4 frameColor,
                                  Vec4 fillColor);

  /// Re-anchors `g` (placed on a full-canvas parent at one anchor point) to
  /// `anchor` of its parent, keeping the place it has on the 1080 x 1920
  /// reference canvas. On a taller or wider window it then keeps its
  /// distance from that edge or corner instead of from where it was anchored.
  static void PinToEdge(GameObject* g, Vec2 anchor);
};

}  // namespace engine
