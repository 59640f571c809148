// Trap templates of the obstacle families, each family in its own file.
#pragma once

namespace content {

void RegisterRotatorTraps();

}  // namespace content
