// Trap templates registered by family, each called once at the end of
// RegisterCourseTemplates().
#pragma once

namespace content {

void RegisterPlayTraps();

}  // namespace content
