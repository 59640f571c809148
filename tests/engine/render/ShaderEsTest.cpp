// The renderer's shaders as the browser builds them: every program compiled
// and linked under "#version 300 es" in an OpenGL ES 3 context (Mesa's, on
// SDL's offscreen driver). GLSL ES is stricter than desktop GLSL (default
// precision in fragment stages, matching uniforms across stages), so a
// shader the desktop accepts can still fail in the page. Skipped where no
// ES context can be had.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/RenderShaders.h"

#if defined(__SANITIZE_ADDRESS__)
// The ES driver compiles shaders to machine code of its own, and the leak
// checker's fast unwinder stops in that code, so a driver allocation shows
// no library to leave to the driver (.ci/lsan.supp). The full unwinder walks
// on into the driver. ASAN_OPTIONS from the environment still come first.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace {

struct EsContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string why;
  EsContext() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window = SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) why = SDL_GetError();
  }
  ~EsContext() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

/// Empty when the stage compiles, else the driver's log.
std::string Compile(GLenum stage, const std::string& source, GLuint& shader) {
  shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return {};
  char log[4096] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  return log[0] ? log : "failed without a log";
}

}  // namespace

TEST(ShaderEsTest, EveryProgramCompilesAndLinksAsGlslEs300) {
  EsContext es;
  if (!es.context) GTEST_SKIP() << "no OpenGL ES 3 context: " << es.why;
  using namespace engine::shaders;
  struct Program {
    const char* name;
    const char* vertex;
    const char* fragment;
  };
  const Program programs[] = {{"lit", kSurfaceVertex, kLitFragment},
                              {"unlit", kSurfaceVertex, kUnlitFragment},
                              {"water", kWaterVertex, kWaterFragment},
                              {"sky", kSkyVertex, kSkyFragment},
                              {"shadow depth", kDepthVertex, kDepthFragment}};
  for (const Program& p : programs)
    for (const char* defines : {"", "#define TEXTURED\n"}) {
      SCOPED_TRACE(std::string(p.name) + (defines[0] ? " textured" : ""));
      const std::string head = std::string("#version 300 es\n") + defines;
      GLuint vs = 0, fs = 0;
      EXPECT_EQ(Compile(GL_VERTEX_SHADER, head + p.vertex, vs), "");
      EXPECT_EQ(Compile(GL_FRAGMENT_SHADER, head + p.fragment, fs), "");
      const GLuint prog = glCreateProgram();
      glAttachShader(prog, vs);
      glAttachShader(prog, fs);
      glLinkProgram(prog);
      GLint linked = 0;
      glGetProgramiv(prog, GL_LINK_STATUS, &linked);
      char log[4096] = {};
      if (!linked) glGetProgramInfoLog(prog, sizeof log, nullptr, log);
      EXPECT_TRUE(linked) << log;
      glDeleteProgram(prog);
      glDeleteShader(vs);
      glDeleteShader(fs);
    }
}
