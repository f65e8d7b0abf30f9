#pragma once
// Application settings the game asks the platform for: a target frame rate, touches delivered as
// the mouse, a screen size, and opening a web page in the browser.
//
// The services table holds the game's backend: headless runs and tests keep a recording one that
// only remembers the requests; the SDL build points the table at one that applies them to the
// window. Main thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AppSettingsService {
 public:
  AppSettingsService() = default;
  AppSettingsService(const AppSettingsService&) = delete;
  AppSettingsService& operator=(const AppSettingsService&) = delete;
  virtual ~AppSettingsService() = default;

  // Frames per second the loop aims at; -1 leaves it to the platform.
  virtual void SetTargetFrameRate(int framesPerSecond) = 0;
  // When on, a single touch also reads as the primary mouse button and pointer.
  virtual void SetTouchesAsMouse(bool on) = 0;
  // Screen size in pixels; `windowed` false asks for full screen.
  virtual void SetScreenSize(int width, int height, bool windowed) = 0;
  // Opens `url` in the browser when it is a web address (see IsWebAddress); anything else is
  // refused with one error line naming the address. Returns whether it was handed on.
  bool OpenURL(std::string_view url);
  // Opens a page the game ships (an HTML file among its assets) in the browser, as a file://
  // address. The caller has checked that the file is one of the game's own; this refuses, with
  // one error line, a path that is not an existing regular file.
  bool OpenLocalPage(const std::filesystem::path& file);

 protected:
  // Receives only addresses that passed IsWebAddress, or file:// addresses of existing files
  // made by OpenLocalPage.
  virtual void OpenWebAddress(const std::string& url) = 0;
};

// "file://" and the absolute path, every byte outside letters, digits, '/', '-', '.', '_' and
// '~' percent-encoded: nothing in it can be read as anything but the path.
[[nodiscard]] std::string FileAddress(const std::filesystem::path& absolute);

// True for "http://" or "https://" (any case) followed by a host of letters, digits, '.', '-'
// (optionally ":port") and a rest without spaces, control characters, quotes or backslashes,
// at most 2048 bytes in all. Addresses are handed to the system's opener, so nothing else passes.
[[nodiscard]] bool IsWebAddress(std::string_view url);

class RecordingAppSettingsService final : public AppSettingsService {
 public:
  struct ScreenRequest {
    int width;
    int height;
    bool windowed;
    friend bool operator==(const ScreenRequest&, const ScreenRequest&) = default;
  };
  int targetFrameRate = -1;
  bool touchesAsMouse = false;
  std::vector<ScreenRequest> screenRequests;
  std::vector<std::string> openedUrls;

  void SetTargetFrameRate(int framesPerSecond) override { targetFrameRate = framesPerSecond; }
  void SetTouchesAsMouse(bool on) override { touchesAsMouse = on; }
  void SetScreenSize(int width, int height, bool windowed) override {
    screenRequests.push_back({width, height, windowed});
  }

 protected:
  void OpenWebAddress(const std::string& url) override { openedUrls.push_back(url); }
};

}  // namespace engine
