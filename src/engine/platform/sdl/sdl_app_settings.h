#pragma once
// The game's application settings applied to the SDL window: target frame rate, touches as the
// pointer, windowed size or full screen, and web pages opened in the browser.
// Point the services table's appSettings at it; the platform must outlive it (point the table
// elsewhere before shutting the platform down).
#include "engine/services/app_settings.h"

namespace engine {

class SdlPlatform;

class SdlAppSettings final : public AppSettingsService {
 public:
  explicit SdlAppSettings(SdlPlatform& platform) : m_Platform(platform) {}

  void SetTargetFrameRate(int framesPerSecond) override;
  void SetTouchesAsMouse(bool on) override;
  void SetScreenSize(int width, int height, bool windowed) override;

 protected:
  void OpenWebAddress(const std::string& url) override;

 private:
  SdlPlatform& m_Platform;
};

}  // namespace engine
