# The browser build (emcmake cmake): the libraries the desktop build finds
# with pkg-config or find_package come from scripts/web-deps instead, under
# the same target names, so the modules link them unchanged.
set(KORVANTA_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "What scripts/web-deps built")
set(_inc "${KORVANTA_WEB_DEPS}/include")
set(_lib "${KORVANTA_WEB_DEPS}/lib")
if(NOT EXISTS "${_lib}/libsqlite3.a" OR NOT EXISTS "${_lib}/libLinearMath.a")
  message(FATAL_ERROR "No web libraries under ${KORVANTA_WEB_DEPS}: run scripts/web-deps (make web does)")
endif()

# -O2, not CMake's -O3: the release link's wasm-opt pass took 52 s at -O3
# and 15 s at -O2, and the module came out 2 % smaller.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELEASE "-O2 -DNDEBUG")
endforeach()

# Shaders in GLSL ES 3.00, GL through emscripten's GLES3 headers.
add_compile_definitions(KORVANTA_GLES)
# <coroutine> for emscripten's older C++ library (see the header).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/engine/platform/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

function(_web_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(A "" "" "INCLUDE;LIBS;DEFS;LINK" ${ARGN})
  # SYSTEM: their own warnings are not ours to fix.
  if(A_INCLUDE)
    set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${A_INCLUDE}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDE}")
  endif()
  if(A_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${A_LIBS}")
  endif()
  if(A_DEFS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${A_DEFS}")
  endif()
  if(A_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${A_LINK}")
  endif()
endfunction()

_web_target(glm::glm INCLUDE ${_inc})
_web_target(nlohmann_json::nlohmann_json INCLUDE ${_inc})
# Debian's spdlog uses the external fmt; both header-only here.
_web_target(spdlog::spdlog INCLUDE ${_inc} DEFS SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
_web_target(PkgConfig::SQLITE3 INCLUDE ${_inc} LIBS ${_lib}/libsqlite3.a)
_web_target(PkgConfig::BULLET INCLUDE ${_inc}/bullet
            LIBS ${_lib}/libBulletSoftBody.a ${_lib}/libBulletDynamics.a ${_lib}/libBulletCollision.a
                 ${_lib}/libLinearMath.a)
# Debian's libstb ships the compiled implementations; here one file of ours
# compiles them from the headers.
add_library(korvanta_web_stb STATIC ${CMAKE_SOURCE_DIR}/src/engine/platform/web/StbImplementations.c)
target_include_directories(korvanta_web_stb SYSTEM PRIVATE ${_inc})
target_compile_options(korvanta_web_stb PRIVATE -w)
_web_target(PkgConfig::STB INCLUDE ${_inc} LIBS korvanta_web_stb)
# <epoxy/gl.h> in the renderer becomes the GLES 3.0 header (WebGL 2).
_web_target(PkgConfig::EPOXY INCLUDE ${CMAKE_SOURCE_DIR}/src/engine/platform/web/include
            LINK "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
# Window, audio device, fonts and web requests have web files of their own.
_web_target(PkgConfig::SDL2)
_web_target(PkgConfig::CURL)
_web_target(PkgConfig::FONTCONFIG)
