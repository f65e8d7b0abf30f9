#pragma once
// The offscreen picture the 3D scene is drawn into when it is drawn at fewer pixels than the
// window: a colour texture and a depth buffer of the asked size, then stretched over the whole
// window with a linear filter. The formats (RGBA8 texture, DEPTH_COMPONENT24 renderbuffer) are
// renderable on every GL ES 3.0 and WebGL 2 context; the stretch is a draw, not a blit, so it
// also works into a multisampled window.
#include "engine/render/shader_program.h"

namespace engine {

class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Binds a target of width x height pixels for drawing (made, or remade at a new size). False
  // when the driver refuses it (logged once, and never asked again): the framebuffer bound
  // before stays bound and the caller draws into it as it is.
  bool Bind(int width, int height);
  // Draws the target over the whole of framebuffer `into` (width x height pixels, bound after
  // the call), without blending, depth test or scissor.
  void Present(unsigned into, int width, int height);
  void Release();

 private:
  bool Make(int width, int height);

  unsigned m_Fbo = 0, m_Color = 0, m_Depth = 0, m_Vao = 0;
  int m_Width = 0, m_Height = 0;
  ShaderProgram m_Stretch;
  bool m_Refused = false;  // the driver refused a target once: never asked again
};

}  // namespace engine
