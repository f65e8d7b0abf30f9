/*
 * Keeps an offscreen framebuffer with a colour texture and a depth buffer, and stretches its
 * picture over another framebuffer. A frame calls Bind, draws, then calls Present with the
 * framebuffer to fill. Bind makes or resizes the storage through Make when the size differs from
 * the last one made. After a failure it returns false from then on, and the caller has to draw
 * without the target.
 */
#include "engine/render/scene_target.h"

#include "engine/core/log.h"
#include "engine/render/internal/gl.h"

namespace engine {
namespace {

// A quad over the whole viewport (a 4-vertex strip from gl_VertexID). Each window pixel samples
// the target at its own centre, so it takes the bilinear mix of the target's texels around the
// same place in the picture.
constexpr const char* kStretchVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 2 - 1), float((gl_VertexID >> 1) * 2 - 1));
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kStretchFragment = R"(
uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

}  // namespace

SceneTarget::~SceneTarget() { Release(); }

// Needs the GL context current, also when it runs from the destructor. Zeroing the names and the
// size makes a second call harmless and forces the next Bind through Make.
void SceneTarget::Release() {
  if (m_Fbo) glDeleteFramebuffers(1, &m_Fbo);
  if (m_Color) glDeleteTextures(1, &m_Color);
  if (m_Depth) glDeleteRenderbuffers(1, &m_Depth);
  if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
  m_Fbo = m_Color = m_Depth = m_Vao = 0;
  m_Width = m_Height = 0;
  m_Stretch.Release();
}

// Reuses names that already exist and only replaces their storage, so a resize creates no new
// objects. Leaves m_Fbo bound, even when the completeness check fails.
bool SceneTarget::Make(int width, int height) {
  if (!m_Stretch.Valid() && !m_Stretch.Build("scene stretch", kStretchVertex, kStretchFragment)) return false;
  if (!m_Vao) glGenVertexArrays(1, &m_Vao);
  if (!m_Fbo) glGenFramebuffers(1, &m_Fbo);
  if (!m_Color) glGenTextures(1, &m_Color);
  if (!m_Depth) glGenRenderbuffers(1, &m_Depth);
  glBindTexture(GL_TEXTURE_2D, m_Color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has a single level, and GL's default minifying filter expects mipmaps, without
  // which it would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // With the default repeat, linear filtering at the border would mix in texels from the opposite
  // edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, m_Fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (gl::CheckError("SceneTarget") || status != GL_FRAMEBUFFER_COMPLETE) {
    Log::Errorf("renderer: an offscreen scene target of {}x{} is refused (status 0x{:04X}); the scene is drawn at the window's size",
                width, height, static_cast<unsigned>(status));
    return false;
  }
  m_Width = width;
  m_Height = height;
  return true;
}

bool SceneTarget::Bind(int width, int height) {
  if (m_Refused || width <= 0 || height <= 0) return false;
  if (width != m_Width || height != m_Height) {
    // Make changes the binding, so the caller's framebuffer is remembered and bound again on
    // failure.
    GLint window = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    if (!Make(width, height)) {
      // Stops a failed allocation and its log line from repeating every frame.
      m_Refused = true;
      Release();
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_Fbo);
  return true;
}

void SceneTarget::Present(unsigned into, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, into);
  glViewport(0, 0, width, height);
  // The quad must overwrite every pixel, whatever state the scene's passes left; these stay
  // disabled afterwards.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(m_Stretch.Id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_Color);
  glUniform1i(m_Stretch.Uniform("uScene"), 0);
  glBindVertexArray(m_Vao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl::CheckError("SceneTarget::Present");
}

}  // namespace engine
