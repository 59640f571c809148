// The browser build's stand-in for libepoxy's header: WebGL 2 is GLES 3.0,
// whose functions emscripten links directly, so nothing is loaded at run time.
#pragma once

#include <GLES3/gl3.h>
