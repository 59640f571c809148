// Ownership states and kinds of shop items. The state values are a stored
// format (the player data keeps them per item id).
#pragma once

#include <cstdint>

enum class StateSkin : int32_t { block = 0, open = 1, select = 2 };

enum class TypeSkin : int32_t { Skin = 0, Character = 1, Hat = 2, Dance = 3 };
