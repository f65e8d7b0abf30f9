#pragma once
// The one place the renderer gets its GL declarations from: the OpenGL ES 3.0 API on every
// platform (desktop Mesa included), so shaders are `#version 300 es` everywhere.
#include <GLES3/gl3.h>

#include <string_view>

namespace engine::gl {

// Logs any pending GL error with `where` (one line per distinct error); true if there was one.
bool CheckError(std::string_view where);

}  // namespace engine::gl
