#include "engine/render/shader_program.h"

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/internal/gl.h"

namespace engine {
namespace {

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
}

bool ShaderProgram::Build(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody, std::string_view defines) {
  Release();
  m_Name = std::string(name);
  const GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertexBody, m_Name);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragmentBody, m_Name);
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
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
  m_Program = p;
  return true;
}

int ShaderProgram::Uniform(const char* name) const { return m_Program != 0 ? glGetUniformLocation(m_Program, name) : -1; }

}  // namespace engine
