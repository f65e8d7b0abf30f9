#pragma once
// The app's start-up without a device, for scene tests of the game: a services table of headless
// backends (recording sound, haptics, app settings, analytics and social; a memory preferences
// store that lives as long as this) with every component type registered and bound to the game's
// static classes, a World over it, and a trace capture that keeps every line of the run.
//
// Launch() makes a World (after the previous one goes) with a fresh clock and input on the same
// services. RestartServices() is the app starting again: new services, with the preferences
// store as the last flush left it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/services/headless_services.h"
#include "shared/game_services.h"

namespace testutil {

class HeadlessGame {
 public:
  // The store is the file /data/prefs.json on `disk` when one is given, else memory only.
  explicit HeadlessGame(uint64_t seed = 1234, engine::FileSystem* disk = nullptr);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // A World over `assets`, replacing the one before.
  engine::World& Launch(const std::filesystem::path& assets);
  // The World goes and the services stay (what a service may still do once the game is gone).
  void CloseWorld() { m_World.reset(); }
  // The World and the services go and new services start (launch again after it). The store
  // keeps its values, so it should have none unsaved: a relaunch would lose them.
  void RestartServices();
  [[nodiscard]] engine::World& World() const { return *m_World; }
  // The current table's backends (new ones after a relaunch).
  [[nodiscard]] engine::HeadlessServices& Services() const { return *m_Services; }
  [[nodiscard]] engine::PrefsStore& Prefs() { return *m_Prefs; }
  // Every trace line since construction, relaunches included.
  [[nodiscard]] const std::vector<std::string>& TraceLines() const { return m_Trace->Lines(); }

  // The names of the social events and the analytics calls the current services received.
  [[nodiscard]] std::vector<std::string> SocialNames() const;
  [[nodiscard]] std::vector<engine::AnalyticsCall> AnalyticsCalls() const;

 private:
  void StartServices();

  std::unique_ptr<engine::PrefsStore> m_Prefs;
  std::unique_ptr<engine::HeadlessServices> m_Services;
  std::optional<ScopedGameServices> m_Bound;
  std::unique_ptr<engine::TraceCapture> m_Trace;
  std::unique_ptr<engine::World> m_World;
};

}  // namespace testutil
