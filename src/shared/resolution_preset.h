#pragma once
// Developer screen sizes, applied windowed by GameManager and offered by the debug panel.
// Each member's name gives width x height in pixels.
#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class ResolutionPreset : int {
  None = 0,  // leaves the screen size alone
  SS_621x1104 = 1,
  SS_621x1344 = 2,
  SS_1024x1366 = 3,
  P_1200x1600 = 4,
  P_1200x1500 = 5,
  P_1080x1920 = 6,
  P_886x1920 = 7,
  V_768x1024 = 8,
  V_1280x1600 = 9,
};

struct ResolutionPresetInfo {
  ResolutionPreset Preset;
  std::string_view Name;
  int Width;   // pixels; 0 for None
  int Height;  // pixels; 0 for None
};

// Every member in value order (index == value).
inline constexpr std::array<ResolutionPresetInfo, 10> kResolutionPresets{{
    {ResolutionPreset::None, "None", 0, 0},
    {ResolutionPreset::SS_621x1104, "SS_621x1104", 621, 1104},
    {ResolutionPreset::SS_621x1344, "SS_621x1344", 621, 1344},
    {ResolutionPreset::SS_1024x1366, "SS_1024x1366", 1024, 1366},
    {ResolutionPreset::P_1200x1600, "P_1200x1600", 1200, 1600},
    {ResolutionPreset::P_1200x1500, "P_1200x1500", 1200, 1500},
    {ResolutionPreset::P_1080x1920, "P_1080x1920", 1080, 1920},
    {ResolutionPreset::P_886x1920, "P_886x1920", 886, 1920},
    {ResolutionPreset::V_768x1024, "V_768x1024", 768, 1024},
    {ResolutionPreset::V_1280x1600, "V_1280x1600", 1280, 1600},
}};

struct ScreenSize {
  int Width;
  int Height;
};

// The size a preset applies; none for None and for values outside the enumeration.
[[nodiscard]] constexpr std::optional<ScreenSize> ResolutionOf(ResolutionPreset preset) {
  const int index = static_cast<int>(preset);
  if (index < 1 || index >= static_cast<int>(kResolutionPresets.size())) return std::nullopt;
  const ResolutionPresetInfo& info = kResolutionPresets[static_cast<size_t>(index)];
  return ScreenSize{info.Width, info.Height};
}

// The member name ("P_1080x1920"); a value outside the enumeration gives its number.
[[nodiscard]] std::string ToString(ResolutionPreset preset);
