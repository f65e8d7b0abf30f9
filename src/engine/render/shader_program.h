#pragma once
// A linked GL program built from vertex and fragment source. Compile and link errors are logged
// with the program's name and the driver's message; a failed program is empty (id 0) and
// drawing with it does nothing.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Sources start after the `#version 300 es` and precision lines, which are added here, then
  // `defines` (e.g. "#define FILL\n") to both stages.
  bool Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody, std::string_view defines = {});
  void Release();

  [[nodiscard]] unsigned Id() const { return m_Program; }
  [[nodiscard]] bool Valid() const { return m_Program != 0; }
  // -1 when the uniform is absent (or optimised away). The locations are read from the driver
  // once, when the program is linked: this only looks them up.
  [[nodiscard]] int Uniform(std::string_view name) const;

 private:
  void ReadUniforms();

  unsigned m_Program = 0;
  std::string m_Name;
  std::vector<std::pair<std::string, int>> m_Uniforms;  // active uniforms (arrays also by their bare name)
};

}  // namespace engine
