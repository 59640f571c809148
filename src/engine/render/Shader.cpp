/*
 * Compiles a vertex and a fragment source into a linked GL program, or reports the failing stage
 * with the driver's log. Build gives both stages the same defines and, on failure, frees the GL
 * objects made so far and returns an error without a program. A finished program keeps the context
 * generation it was built in, which decides whether its destructor may delete the id.
 */
#include "engine/render/Shader.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/render/Graphics.h"

namespace engine {

namespace {
std::string InfoLog(GLuint obj, bool program) {
  GLint len = 0;
  program ? glGetProgramiv(obj, GL_INFO_LOG_LENGTH, &len) : glGetShaderiv(obj, GL_INFO_LOG_LENGTH, &len);
  // Holds at least one byte even when the driver reports length 0; the terminator is trimmed
  // below.
  std::string log(size_t(len > 1 ? len : 1), '\0');
  program ? glGetProgramInfoLog(obj, len, nullptr, log.data()) : glGetShaderInfoLog(obj, len, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

GLuint Compile(GLenum type, std::string_view source, std::string_view defines, std::string& error) {
  // GLSL wants #version first, so the prefix leads and the source must not bring its own.
  const std::string text = std::string(ShaderProgram::VersionPrefix()) + std::string(defines) + std::string(source);
  const char* src = text.c_str();
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = InfoLog(s, false);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

const char* ShaderProgram::VersionPrefix() {
#ifdef KORVANTA_GLES
  return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
#else
  return "#version 330 core\n";
#endif
}

ShaderProgram::Result ShaderProgram::Build(std::string_view name, std::string_view vs, std::string_view fs,
                                           std::string_view defines) {
  Result r;
  if (!Graphics::available()) {
    r.error = std::string(name) + ": no GL context";
    return r;
  }
  std::string err;
  const GLuint v = Compile(GL_VERTEX_SHADER, vs, defines, err);
  if (!v) {
    r.error = std::string(name) + " vertex shader: " + err;
    return r;
  }
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, defines, err);
  if (!f) {
    glDeleteShader(v);
    r.error = std::string(name) + " fragment shader: " + err;
    return r;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here and go when the program does, so the link
  // failure path need not free them.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    r.error = std::string(name) + " link: " + InfoLog(p, true);
    glDeleteProgram(p);
    return r;
  }
  r.program.reset(new ShaderProgram(p, Graphics::contextGeneration()));
  return r;
}

ShaderProgram::~ShaderProgram() {
  // Ids are reused across contexts, so deleting a stale one could destroy an unrelated program in
  // the new context.
  if (id_ && Graphics::available() && generation_ == Graphics::contextGeneration()) glDeleteProgram(id_);
}

int ShaderProgram::Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

void ShaderProgram::Use() const { glUseProgram(id_); }

}  // namespace engine
