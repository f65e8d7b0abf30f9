/*
 * Turns GLSL bodies into a linked GL program and remembers where its uniforms live. Build compiles
 * both stages, links them and then caches the uniform locations, so later lookups never ask the
 * driver. Every failure path logs, frees what it created and leaves the program id at 0.
 */
#include "engine/render/shader_program.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/internal/gl.h"

namespace engine {
namespace {

// GLSL ES wants the #version directive on the very first line, so the defines can only go after
// this text.
constexpr std::string_view kPrelude = "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";

GLuint Compile(GLenum type, std::string_view defines, std::string_view body, const std::string& name) {
  const std::string src = std::string(kPrelude) + std::string(defines) + std::string(body);
  GLuint s = glCreateShader(type);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return s;
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  // At least one zeroed char, so the log prints as an empty string when the driver has no message.
  std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
  glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
  Log::Errorf("shader \"{}\" ({}): compile failed: {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
  glDeleteShader(s);
  return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() { Release(); }

void ShaderProgram::Release() {
  if (m_Program != 0) glDeleteProgram(m_Program);
  m_Program = 0;
  m_Uniforms.clear();
}

bool ShaderProgram::Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody, std::string_view defines) {
  // Dropping the old program first means a failed rebuild leaves an empty object, not the previous
  // shader.
  Release();
  m_Name = std::string(name);
  const GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertexBody, m_Name);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragmentBody, m_Name);
  // Checked only after both stages have compiled, so one run logs the errors of both; the stage
  // that succeeded is freed here.
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion and go away with the program, so no handles need
  // keeping.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {0};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Errorf("shader \"{}\": link failed: {}", m_Name, log);
    glDeleteProgram(p);
    return false;
  }
  // Set before ReadUniforms, which queries m_Program.
  m_Program = p;
  ReadUniforms();
  return true;
}

void ShaderProgram::ReadUniforms() {
  GLint count = 0, longest = 0;
  glGetProgramiv(m_Program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(m_Program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  std::vector<char> name(static_cast<size_t>(std::max(longest, 1)) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(m_Program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size, &type, name.data());
    std::string n(name.data(), static_cast<size_t>(length));
    const GLint location = glGetUniformLocation(m_Program, n.c_str());
    if (location < 0) continue;  // a member of a uniform block
    // GL reports an array as "lights[0]"; it is stored as "lights" too. The short name must be
    // taken before n is moved from below.
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) m_Uniforms.emplace_back(n.substr(0, n.size() - 3), location);
    m_Uniforms.emplace_back(std::move(n), location);
  }
}

int ShaderProgram::Uniform(std::string_view name) const {
  for (const auto& [n, location] : m_Uniforms)
    if (n == name) return location;
  return -1;
}

}  // namespace engine
