// Registration of the trap templates, one function per family of obstacle
// components; each is called once from RegisterCourseTemplates().
#pragma once

namespace content {

void RegisterMoverTraps();
void RegisterRotatorTraps();
void RegisterSequencerTraps();

}  // namespace content
