#pragma once
// The services table the game runs on, for the game's static classes of its design, which belong
// to no object and so have no World to ask: the registry, the remote configuration reader, the
// resolution presets and the debug options. Components ask their World (GetWorld().Services()).
//
// Whoever owns the table (the app, a test) binds it while the game runs on it, and unbinds it
// before the table goes: ScopedGameServices does both.
namespace engine {
struct Services;
class RemoteConfigLoadedEvent;
}  // namespace engine

// The bound table. Asking with none bound is a programmer error (assert).
[[nodiscard]] engine::Services& GameServices();
// The bound table, or null.
[[nodiscard]] engine::Services* GameServicesOrNull();
// Binds `services` (null unbinds) and returns the table bound before.
engine::Services* BindGameServices(engine::Services* services);

// Raised whenever the bound table's remote configuration has (re)loaded. It lives as long as the
// process, so a reader made once (Config) keeps its subscription across bindings.
[[nodiscard]] engine::RemoteConfigLoadedEvent& GameRemoteConfigLoaded();

// Binds `services` while it lives, then binds again the table bound before.
class ScopedGameServices {
 public:
  explicit ScopedGameServices(engine::Services& services) : m_Previous(BindGameServices(&services)) {}
  ~ScopedGameServices() { BindGameServices(m_Previous); }
  ScopedGameServices(const ScopedGameServices&) = delete;
  ScopedGameServices& operator=(const ScopedGameServices&) = delete;

 private:
  engine::Services* m_Previous;
};
