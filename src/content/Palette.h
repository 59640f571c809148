// The colours of the game's screens: bright, friendly, toy-like.
#pragma once

#include "engine/math/Math.h"

namespace content::palette {

// Shared colours for the screens as RGBA in the 0 to 1 range, with alpha last. They are opaque
// except kDim, whose 0.55 alpha leaves the game faintly visible behind a panel, so it suits
// backdrops and not cards.
inline constexpr engine::Vec4 kDim{0.05f, 0.08f, 0.15f, 0.55f};
inline constexpr engine::Vec4 kCard{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Vec4 kInk{0.16f, 0.18f, 0.28f, 1.0f};
inline constexpr engine::Vec4 kInkSoft{0.33f, 0.36f, 0.48f, 1.0f};
inline constexpr engine::Vec4 kGo{0.22f, 0.78f, 0.36f, 1.0f};
inline constexpr engine::Vec4 kAccent{1.0f, 0.62f, 0.12f, 1.0f};
inline constexpr engine::Vec4 kSky{0.25f, 0.62f, 1.0f, 1.0f};
inline constexpr engine::Vec4 kMuted{0.62f, 0.66f, 0.76f, 1.0f};
inline constexpr engine::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Vec4 kBanner{0.98f, 0.32f, 0.38f, 1.0f};

}  // namespace content::palette
