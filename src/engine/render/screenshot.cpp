/*
 * Reads the current framebuffer back as top-down RGB bytes and writes them to a PNG, logging the
 * outcome.
 */
#include "engine/render/internal/screenshot.h"

#include <stb_image_write.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/render/internal/gl.h"

namespace engine {

std::vector<uint8_t> ReadPixelsRgb(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  std::vector<uint8_t> rgba(w * h * 4);
  // Alignment 1 keeps rows tightly packed whatever was set before; under 8, an odd width would pad
  // each row past the buffer's size.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows start at the bottom; images start at the top.
  std::vector<uint8_t> rgb(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    // Flips the rows: with h = 3, output row 0 comes from GL row 2.
    const uint8_t* src = &rgba[(h - 1 - y) * w * 4];
    uint8_t* dst = &rgb[y * w * 3];
    for (size_t x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  return rgb;
}

bool SaveScreenshot(const std::filesystem::path& path, int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Errorf("screenshot {}: nothing to save (framebuffer {}x{})", path.string(), width, height);
    return false;
  }
  const std::vector<uint8_t> rgb = ReadPixelsRgb(width, height);
  // glReadPixels returns no status, so the GL error state is checked before the pixels, zeros if
  // the read failed, reach the file.
  if (gl::CheckError("SaveScreenshot")) {
    Log::Errorf("screenshot {}: the framebuffer could not be read", path.string());
    return false;
  }
  if (!stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
    Log::Errorf("screenshot {}: cannot write the file", path.string());
    return false;
  }
  Log::Infof("screenshot {} ({}x{})", path.string(), width, height);
  return true;
}

}  // namespace engine
