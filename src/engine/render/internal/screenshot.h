#pragma once
// Reading the framebuffer back: what was drawn this frame, before the buffers are swapped.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

// RGB bytes of the bound framebuffer, width x height, rows from the top of the image down.
[[nodiscard]] std::vector<uint8_t> ReadPixelsRgb(int width, int height);
// Writes the bound framebuffer as a PNG. False (and an error line naming the file) when the
// size is not positive or the file cannot be written.
bool SaveScreenshot(const std::filesystem::path& path, int width, int height);

}  // namespace engine
