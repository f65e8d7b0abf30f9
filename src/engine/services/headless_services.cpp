/*
 * Fills the services table with pointers to backends the same object owns.
 */
#include "engine/services/headless_services.h"

namespace engine {

HeadlessServices::HeadlessServices() {
  // `m_Trace` is declared before both backends, so it is destroyed after them and these pointers
  // stay valid.
  m_Analytics.TraceTo(&m_Trace);
  m_Social.TraceTo(&m_Trace);
  m_Table.time = &m_Time;
  m_Table.input = &m_Input;
  m_Table.handles = &m_Handles;
  m_Table.types = &m_Types;
  m_Table.audio = &m_Audio;
  m_Table.haptics = &m_Haptics;
  m_Table.appSettings = &m_AppSettings;
  m_Table.analytics = &m_Analytics;
  m_Table.social = &m_Social;
  m_Table.prefs = &m_Prefs;
  m_Table.remoteConfigLoaded = &m_RemoteConfigLoaded;
  m_Table.trace = &m_Trace;
}

}  // namespace engine
