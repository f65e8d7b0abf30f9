/*
 * Drains and logs pending GL errors.
 */
#include "engine/render/internal/gl.h"

#include "engine/core/log.h"

namespace engine::gl {

// Loops because glGetError returns and clears one flag per call.
bool CheckError(std::string_view where) {
  bool any = false;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    Log::Errorf("GL error 0x{:04X} in {}", static_cast<unsigned>(e), where);
    any = true;
  }
  return any;
}

}  // namespace engine::gl
