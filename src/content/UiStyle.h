// The one look every screen shares: a type scale, a button style with a
// pressed state, rounded cards, a coin label with its icon, and placing
// helpers that pin a widget to the screen edge its screen implies (so a
// taller or wider window moves it with that edge instead of cutting it).
// Sizes are canvas units at the 1080 x 1920 reference.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

namespace content::style {

// Type scale: every text of the screens takes one of these sizes.
inline constexpr float kDisplay = 150.0f;  // logo, count-down digit base
inline constexpr float kTitle = 96.0f;     // panel titles, banners
inline constexpr float kHeading = 72.0f;   // card titles, big buttons
inline constexpr float kBody = 56.0f;      // labels, coin totals
inline constexpr float kCaption = 44.0f;   // secondary lines, small buttons

// Button sizes.
inline constexpr engine::Vec2 kButtonBig{600.0f, 190.0f};
inline constexpr engine::Vec2 kButton{420.0f, 140.0f};
inline constexpr engine::Vec2 kIconButton{150.0f, 150.0f};
/// Gap between a widget and the screen edge it is pinned to.
inline constexpr float kMargin = 40.0f;

// Colours of the screens beyond the shared palette.
/// The deep ink of plates that carry white words over any sky or road.
inline constexpr engine::Vec4 kPlate{0.10f, 0.12f, 0.30f, 0.82f};
/// The dark edge that outlines the display words and small marks.
inline constexpr engine::Vec4 kEdge{0.08f, 0.09f, 0.20f, 1.0f};
/// The title's face: a warm yellow that reads on sky, road and water alike.
inline constexpr engine::Vec4 kTitleFace{1.0f, 0.86f, 0.22f, 1.0f};
/// The player's own row and marks: the brightest thing on a board.
inline constexpr engine::Vec4 kHighlight{1.0f, 0.84f, 0.2f, 1.0f};

/// The screen edge (or corner, or centre) a widget is pinned to.
enum class Edge { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

/// Anchors and pivots `g` at `edge` of its parent and puts it `offset` away
/// from it (x right, y up). A top widget stays at the top of a taller window.
void Pin(engine::GameObject* g, Edge edge, engine::Vec2 offset = engine::Vec2(0.0f));

/// Shrinks a pressed button a little, so a press shows under the finger as
/// well as in the tint; springs back on release.
class PressScale : public engine::Component {
 public:
  PressScale() = default;
  PressScale(const PressScale&) = default;
  float pressedScale = 0.93f;
  void Update() override;
  void OnDisable() override;
  void VisitRefs(engine::RefVisitor& v) override { v(button_); }

 private:
  /// The button on this object, found at the first update (a copy's is its own).
  engine::Ref<engine::Button> button_;
};

/// A dim layer over the whole of `parent` (square corners, so nothing of the
/// screen beneath shows at its edges); it takes the taps under it.
engine::Image* Dim(engine::GameObject* parent, const std::string& name, engine::Vec4 color);

/// A display text with a thick dark edge and a drop shadow, so its letters
/// read over anything drawn behind them. The returned Text is the face; the
/// shadow ("Shadow") and the edge copies ("Edge0".."Edge7") are children of
/// its object drawn before it, following its text.
engine::Text* OutlinedLabel(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                            engine::Vec2 box, engine::Vec4 face, engine::Vec4 edge = kEdge, float thickness = 7.0f);

/// A text in the shared style: shrinks to fit its box rather than spill.
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                    engine::Vec2 box, engine::Vec4 color, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                    engine::FontStyle fontStyle = engine::FontStyle::Bold);

/// The game's button: rounded, coloured, a bold label that fits, a darker
/// tint and a small shrink while pressed.
engine::Button* TextButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                           engine::Vec2 size, engine::Vec4 color);
/// A round button with an icon, same pressed state.
engine::Button* IconButton(engine::GameObject* parent, const std::string& name, const std::string& icon,
                           engine::Vec2 size, engine::Vec4 color);

/// A rounded card with a soft shadow under it. The returned object is the
/// card to place and to put children on; its first two children are the
/// shadow and the card's face ("Shadow", "Face"), so both draw before
/// anything added to it.
engine::GameObject* Card(engine::GameObject* parent, const std::string& name, engine::Vec2 size,
                         engine::Vec4 color = engine::Vec4(1.0f));

/// A coin total: a dark pill with the coin icon and the number on one line
/// (any total as CoinText writes it fits at the default size).
struct CoinLabel {
  engine::Image* back = nullptr;
  engine::Image* icon = nullptr;
  engine::Text* value = nullptr;
};
inline constexpr engine::Vec2 kCoinLabel{400.0f, 110.0f};
CoinLabel Coins(engine::GameObject* parent, const std::string& name, engine::Vec2 size = kCoinLabel);

}  // namespace content::style
