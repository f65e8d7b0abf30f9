#pragma once
// The game's options in the debug options panel, in declaration order:
//
//   option             kind    category     label              does
//   LevelNo            int     "Set Level"  "Level"            get: the stored level number;
//                                                              set: GameManager GoTo(n, -1)
//                                                              (declared 1..75, narrowed at run
//                                                              time by the "Level" range)
//   ProgressGame       action  "Level"      "ProgressGame"     GameManager ProgressGame()
//   ResetData          action  "Settings"   "Reset Data"       erases the preferences store
//   Restart            action  "Settings"   "Restart"          GameManager Restart(), if any
//   ResolutionPreset   enum    "Screen"     "ResolutionPreset" GameManager's screen preset
//   ReloadRemoteConfig action  "Remote Config"                 the remote configuration service
//                              "Reload Remote Configuration"   reads its values again and
//                                                              announces them
//
// One container, DebugOptions::Current(), made on first use and kept for the whole process.
// Setting LevelNo and ProgressGame need a live GameManager: without one they log an error and
// do nothing. ResolutionPreset is class-wide on GameManager and needs no instance.
#include <string>
#include <string_view>

#include "debug/debug_option.h"
#include "engine/core/callback.h"
#include "shared/resolution_preset.h"

class DebugPanel;

// The standard property-changed form: the arguments carry the property's name.
struct PropertyChangedEventArgs {
  std::string PropertyName;
};

class DebugOptions {
 public:
  static constexpr const char* kSourceName = "DebugOptions";
  static constexpr int kLevelDeclaredMin = 1;
  static constexpr int kLevelDeclaredMax = 75;

  [[nodiscard]] static DebugOptions& Current();

  [[nodiscard]] int LevelNo() const;
  // Loads level `value` (GameManager GoTo with no preferred index): the current level again
  // when it is the current one.
  void SetLevelNo(int value);
  // One step on from the current game state.
  void ProgressGame();
  // Erases every entry of the preferences store and writes the empty store at once, so a
  // relaunch starts fresh even if the game is killed. The running game keeps what it holds in
  // memory until it reads the store again.
  void ResetData();
  void Restart();
  [[nodiscard]] ::ResolutionPreset ResolutionPreset() const;
  void SetResolutionPreset(::ResolutionPreset preset);
  // Without a remote configuration service it logs an error and does nothing.
  void ReloadRemoteConfig();

  // Raised by OnPropertyChanged, each list only when it has subscribers: (sender, name) and the
  // standard form (sender, arguments). None of the game's options raises it yet.
  engine::CallbackList<DebugOptions&, const std::string&> OptionChanged;
  engine::CallbackList<DebugOptions&, const PropertyChangedEventArgs&> PropertyChanged;
  void OnPropertyChanged(std::string_view propertyName);

  // The options as the panel walks them; the functions refer to this container.
  [[nodiscard]] DebugOptionSource Describe();
  // Registers Current() with the panel as an option source (once: a second call changes nothing).
  static void RegisterWith(DebugPanel& panel);

 private:
  DebugOptions() = default;
};
