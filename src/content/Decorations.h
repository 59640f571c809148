// The decoration templates laid around the course by the theme's layout
// (PrefabsCache.deco indexes them): air balloons, mountains, ice mountains
// and lighthouses.
#pragma once

namespace content {

/// Registers "DecoBalloon", "DecoMountain", "DecoIceMountain" and "DecoLighthouse".
void RegisterDecorationTemplates();

}  // namespace content
