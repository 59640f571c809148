// Registration of the trap templates, one function per family of obstacle
// components; each is called once at the end of RegisterCourseTemplates().
#pragma once

namespace content {

void RegisterMoverTraps();
void RegisterRotatorTraps();
void RegisterSequencerTraps();
void RegisterPlayTraps();

}  // namespace content
