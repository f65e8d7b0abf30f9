#pragma once
// A services table with headless backends it owns: a fresh clock and input, an empty component
// registry (the caller registers its types), recording sound, haptics, app settings, analytics
// and social backends (initialisation succeeds at once), a memory-only preferences store, no
// remote configuration, and a trace with no sink (attach a TraceCapture to read it). The
// analytics and social backends trace to the table's trace.
//
// Tests and tools run Worlds over it; the app starts from it and points entries at its real
// backends. The table stays valid, and its entries point here until re-pointed, while this lives.
#include "engine/input/input.h"
#include "engine/scene/handle.h"
#include "engine/scene/services.h"
#include "engine/serial/type_registry.h"
#include "engine/services/analytics.h"
#include "engine/services/app_settings.h"
#include "engine/services/audio.h"
#include "engine/services/haptics.h"
#include "engine/services/prefs_store.h"
#include "engine/services/remote_config.h"
#include "engine/services/social.h"
#include "engine/services/trace.h"
#include "engine/time/time.h"

namespace engine {

class HeadlessServices {
 public:
  HeadlessServices();
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  [[nodiscard]] Services& Table() { return m_Table; }

  [[nodiscard]] TimeState& Time() { return m_Time; }
  [[nodiscard]] HandleTable& Handles() { return m_Handles; }
  [[nodiscard]] InputState& Input() { return m_Input; }
  [[nodiscard]] TypeRegistry& Types() { return m_Types; }
  [[nodiscard]] RecordingAudioService& Audio() { return m_Audio; }
  [[nodiscard]] RecordingHapticsService& Haptics() { return m_Haptics; }
  [[nodiscard]] RecordingAppSettingsService& AppSettings() { return m_AppSettings; }
  [[nodiscard]] RecordingAnalyticsService& Analytics() { return m_Analytics; }
  [[nodiscard]] RecordingSocialService& Social() { return m_Social; }
  [[nodiscard]] PrefsStore& Prefs() { return m_Prefs; }
  [[nodiscard]] RemoteConfigLoadedEvent& RemoteConfigLoaded() { return m_RemoteConfigLoaded; }
  [[nodiscard]] engine::Trace& Trace() { return m_Trace; }

 private:
  HandleTable m_Handles;  // first in, last out: the backends below may hold Refs
  TimeState m_Time;
  InputState m_Input;
  TypeRegistry m_Types;
  engine::Trace m_Trace{&m_Time};
  RecordingAudioService m_Audio;
  RecordingHapticsService m_Haptics;
  RecordingAppSettingsService m_AppSettings;
  RecordingAnalyticsService m_Analytics;
  RecordingSocialService m_Social;
  PrefsStore m_Prefs;
  RemoteConfigLoadedEvent m_RemoteConfigLoaded;
  Services m_Table;
};

}  // namespace engine
