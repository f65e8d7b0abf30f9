/*
 * Turns each haptic preset into one SDL rumble. Init keeps the first device that passes the rumble
 * setup. Play records the preset before it checks for a device, so the record is the same with or
 * without one.
 */
#include "engine/platform/sdl/sdl_haptics.h"

#include <SDL2/SDL.h>

#include "engine/core/log.h"

namespace engine {

Rumble RumbleFor(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection: return {0.2f, 12};
    case HapticPreset::LightImpact: return {0.3f, 20};
    case HapticPreset::SoftImpact: return {0.4f, 45};
    case HapticPreset::MediumImpact: return {0.55f, 35};
    case HapticPreset::RigidImpact: return {0.9f, 18};
    case HapticPreset::HeavyImpact: return {0.85f, 55};
    case HapticPreset::Success: return {0.6f, 120};
    case HapticPreset::Warning: return {0.7f, 160};
    case HapticPreset::Failure: return {0.95f, 260};
  }
  // A value without a case above gets a middling rumble.
  return {0.5f, 30};
}

SdlHapticsService::~SdlHapticsService() { Shutdown(); }

bool SdlHapticsService::Init() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    Log::Infof("haptics: not available ({})", SDL_GetError());
    return false;
  }
  m_SdlStarted = true;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    // SDL needs the rumble set up before it can be played, so a device that fails here is closed
    // and the next one tried.
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      m_Haptic = h;
      Log::Infof("haptics: {}", SDL_HapticName(i) ? SDL_HapticName(i) : "device");
      return true;
    }
    SDL_HapticClose(h);
  }
  // The subsystem stays started here; Shutdown, which the destructor also runs, releases it.
  return false;
}

void SdlHapticsService::Shutdown() {
  if (m_Haptic) SDL_HapticClose(m_Haptic);
  m_Haptic = nullptr;
  if (m_SdlStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  m_SdlStarted = false;
}

void SdlHapticsService::Play(HapticPreset preset) {
  ++playCount;
  // Only the newest kMaxKept presets stay while playCount goes on: after 1030 plays the list holds
  // 1024 and the count says 1030.
  if (played.size() >= kMaxKept) played.erase(played.begin());
  played.push_back(preset);
  if (!m_Haptic) return;
  const Rumble r = RumbleFor(preset);
  if (SDL_HapticRumblePlay(m_Haptic, r.strength, r.lengthMs) != 0 && !m_FailureLogged) {
    m_FailureLogged = true;  // once: a failing device would otherwise log at every tap
    Log::Errorf("haptics: rumble failed: {}", SDL_GetError());
  }
}

}  // namespace engine
