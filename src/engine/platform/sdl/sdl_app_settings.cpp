/*
 * Hands each setting on to the platform it refers to and keeps no values of its own. Leaving
 * windowed mode ignores the width and height given, and file addresses take a separate platform
 * call with its own check.
 */
#include "engine/platform/sdl/sdl_app_settings.h"

#include "engine/platform/sdl/sdl_platform.h"

namespace engine {

void SdlAppSettings::SetTargetFrameRate(int framesPerSecond) { m_Platform.SetTargetFrameRate(framesPerSecond); }

void SdlAppSettings::SetTouchesAsMouse(bool on) { m_Platform.SetTouchesAsPointer(on); }

void SdlAppSettings::SetScreenSize(int width, int height, bool windowed) {
  if (!windowed) {
    m_Platform.SetFullscreen(true);
    return;
  }
  m_Platform.SetWindowSize(width, height);
}

void SdlAppSettings::OpenWebAddress(const std::string& url) {
  if (url.starts_with("file://")) {
    m_Platform.OpenFileURL(url);
  } else {
    m_Platform.OpenURL(url);
  }
}

}  // namespace engine
