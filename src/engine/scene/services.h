#pragma once
// The one table of what a game asks of the engine beyond its World's objects: the clock, the
// pointer input, the object handles, the component types and the services (sound, haptics, app settings, analytics,
// social, preferences, remote configuration, the trace). The app (a test, a tool) owns the table
// and its backends and hands it to each World it makes; nothing in the engine is reached any
// other way. Every entry but remoteConfig is set before the first frame, and the backends outlive
// every World that uses the table. The app may point an entry at another backend between frames
// (the window's sound replaces the headless one). Main thread only.
//
// A component reaches the table through GetWorld().Services(); its World's clock and input are
// also GetWorld().GetTime() and GetWorld().GetInput(), and the physics queries are the World's
// PhysicsWorld (PhysicsWorld::Of). engine/services/headless_services.h owns a table of headless
// backends: a first-class way to run the game without a device.
namespace engine {

struct TimeState;
class InputState;
class HandleTable;
class TypeRegistry;
class AudioService;
class HapticsService;
class AppSettingsService;
class AnalyticsService;
class SocialService;
class PrefsStore;
class RemoteConfig;
class RemoteConfigLoadedEvent;
class Trace;

struct Services {
  TimeState* time = nullptr;    // the World advances it every frame; the trace stamps lines with it
  InputState* input = nullptr;  // queued by the platform and scripts, turned into edges each frame
  // Every scene object's and component's slot. It outlives the Worlds, so a Ref kept by a service
  // (a callback that answers late) reads as null once its World is gone.
  HandleTable* handles = nullptr;
  TypeRegistry* types = nullptr;
  AudioService* audio = nullptr;
  HapticsService* haptics = nullptr;
  AppSettingsService* appSettings = nullptr;
  AnalyticsService* analytics = nullptr;
  SocialService* social = nullptr;
  PrefsStore* prefs = nullptr;
  RemoteConfig* remoteConfig = nullptr;  // null while the app has none
  // Raised after every (re)load of the remote configuration; readers subscribe once and keep
  // their subscription when the service is replaced.
  RemoteConfigLoadedEvent* remoteConfigLoaded = nullptr;
  Trace* trace = nullptr;
};

}  // namespace engine
