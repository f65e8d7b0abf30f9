/*
 * Turns the game's debug actions into a list of options whose functions call back into one
 * long-lived container. RegisterWith hands that list to the panel, which later runs the stored
 * functions when a tester reads, edits or presses something. The game manager and the remote
 * configuration service are looked up at the moment of each call, so registration can come before
 * either exists.
 */
#include "debug/debug_options.h"

#include "debug/debug_panel.h"
#include "engine/core/log.h"
#include "engine/scene/services.h"
#include "engine/services/remote_config.h"
#include "game/game_manager.h"
#include "shared/game_services.h"
#include "shared/registry.h"

namespace {

// The option name is used just for the log line; callers still have to test the result for null.
GameManager* LiveGameManager(const char* option) {
  GameManager* gm = GameManager::Instance();
  if (!gm) engine::Log::Errorf("Debug option {}: there is no game manager (the game scene is not loaded)", option);
  return gm;
}

DebugOption Action(std::string category, std::string member, std::string display, std::function<void()> invoke) {
  DebugOption o;
  o.Category = std::move(category);
  o.MemberName = std::move(member);
  o.DisplayName = std::move(display);
  o.Kind = DebugOptionKind::Action;
  o.Invoke = std::move(invoke);
  return o;
}

}  // namespace

DebugOptions& DebugOptions::Current() {
  static DebugOptions options;
  return options;
}

// Reading goes through Registry and needs no game manager, so the level can be shown even where
// setting it would log an error.
int DebugOptions::LevelNo() const { return Registry::CurrentLevelNo(); }

void DebugOptions::SetLevelNo(int value) {
  if (GameManager* gm = LiveGameManager("LevelNo")) gm->GoTo(value, -1);
}

void DebugOptions::ProgressGame() {
  if (GameManager* gm = LiveGameManager("ProgressGame")) gm->ProgressGame();
}

void DebugOptions::ResetData() {
  Registry::DeleteAll();
  Registry::Save();
}

// Asks for the instance directly instead of through LiveGameManager, so without a game manager
// this does nothing and logs nothing.
void DebugOptions::Restart() {
  if (GameManager* gm = GameManager::Instance()) gm->Restart();
}

::ResolutionPreset DebugOptions::ResolutionPreset() const { return GameManager::ResolutionPreset(); }

void DebugOptions::SetResolutionPreset(::ResolutionPreset preset) { GameManager::SetResolutionPreset(preset); }

void DebugOptions::ReloadRemoteConfig() {
  engine::RemoteConfig* service = GameServices().remoteConfig;
  if (!service) {
    engine::Log::Error("Debug option ReloadRemoteConfig: no remote configuration service is installed");
    return;
  }
  service->Reload();
}

void DebugOptions::OnPropertyChanged(std::string_view propertyName) {
  // The subscribers take a std::string, which a string_view does not convert to implicitly; one
  // copy serves both lists, and OptionChanged is raised first.
  const std::string name(propertyName);
  if (OptionChanged.HasSubscribers()) OptionChanged.Invoke(*this, name);
  if (PropertyChanged.HasSubscribers()) PropertyChanged.Invoke(*this, PropertyChangedEventArgs{name});
}

DebugOptionSource DebugOptions::Describe() {
  DebugOptionSource source;
  source.Name = kSourceName;

  DebugOption level;
  level.Category = "Set Level";
  level.MemberName = "LevelNo";
  level.DisplayName = "Level";
  level.Kind = DebugOptionKind::Int;
  level.DeclaredMin = kLevelDeclaredMin;
  level.DeclaredMax = kLevelDeclaredMax;
  // The functions hold a plain pointer to this container, so it must outlive the panel's copy of
  // them; the static object in Current() does.
  level.Get = [this] { return LevelNo(); };
  level.Set = [this](int v) { SetLevelNo(v); };
  source.Options.push_back(std::move(level));

  source.Options.push_back(Action("Level", "ProgressGame", "", [this] { ProgressGame(); }));
  source.Options.push_back(Action("Settings", "ResetData", "Reset Data", [this] { ResetData(); }));
  source.Options.push_back(Action("Settings", "Restart", "", [this] { Restart(); }));

  DebugOption preset;
  preset.Category = "Screen";
  preset.MemberName = "ResolutionPreset";
  preset.Kind = DebugOptionKind::Enum;
  // Members follow the order of kResolutionPresets, and their values are the enum's own numbers,
  // which the setter below casts back.
  for (const ResolutionPresetInfo& info : kResolutionPresets)
    preset.Members.push_back({std::string(info.Name), static_cast<int>(info.Preset)});
  preset.Get = [this] { return static_cast<int>(ResolutionPreset()); };
  preset.Set = [this](int v) { SetResolutionPreset(static_cast<::ResolutionPreset>(v)); };
  source.Options.push_back(std::move(preset));

  source.Options.push_back(
      Action("Remote Config", "ReloadRemoteConfig", "Reload Remote Configuration", [this] { ReloadRemoteConfig(); }));
  return source;
}

void DebugOptions::RegisterWith(DebugPanel& panel) {
  // Adding again would replace the source and leave option pointers already handed out dangling,
  // so a second registration stops here.
  if (panel.HasSource(kSourceName)) return;
  panel.AddSource(Current().Describe());
}
