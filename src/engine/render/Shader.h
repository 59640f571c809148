// GLSL programs. Sources are written in the GLSL ES 3.00 subset without a
// version line; ShaderProgram::Build adds the one for the target (desktop GL
// 3.3 core now, GLES 3.0 on a phone build with KORVANTA_GLES), so the same
// text serves both.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ShaderProgram {
 public:
  /// The first lines of every shader on this target.
  static const char* VersionPrefix();

  struct Result {
    std::unique_ptr<ShaderProgram> program;  // null on failure
    std::string error;                       // compile or link log
  };
  /// Compiles and links; needs a current GL context. `defines` (lines such
  /// as "#define TEXTURED\n") go right after the version line, for variants.
  static Result Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                      std::string_view defines = {});

  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  unsigned id() const { return id_; }
  /// -1 when the program has no such active uniform.
  int Uniform(const char* name) const;
  void Use() const;

 private:
  ShaderProgram(unsigned id, unsigned generation) : id_(id), generation_(generation) {}
  unsigned id_;
  unsigned generation_;
};

}  // namespace engine
