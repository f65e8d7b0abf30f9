#pragma once
// The game manager of the game scene: the game state and its announcements, the coin balance in
// memory, the level catalogue (template paths, recurring levels past the last numbered one, loading
// a level) and the developer screen presets. Reached through GameManager::Instance().
//
// Serialized fields (scene settings):
//   "LevelInfo"       asset path of the level catalogue info (default "LevelInfo", see level_info.h)
//   "GameplayStyles"  asset path of the editor styles (not read by the game)
//   "LoopAllLevels"   past the last numbered level, recur over every template (default true)
//   "LoopStartLevel"  otherwise the 1-based level from which templates recur (default 1)
//
// Hooks the rest of the game sets:
//   PlayerResetHook        called at the end of every level load that built a template (the player
//                          controller sets it in its OnCreate to ResetPosAndChild)
//   SetScreenSizeHandler   applies a screen size (the app wires it to the window); without it the
//                          sizes go to the app settings service, windowed
//
// Callable by name (buttons, timed invocations): "ProgressGame", "GameOver", "GameOverAfterASecond",
// "Restart".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/config.h"
#include "engine/core/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "shared/game_state.h"
#include "shared/resolution_preset.h"

namespace engine {
class Camera;
class ObjectTemplate;
}  // namespace engine

class Level;

class GameManager : public engine::Component {
 public:
  // Level templates live at "{0}/Level{1:000}" filled with this folder and the level number.
  static constexpr const char* LevelFolder = "Levels";
  // A remote level order yielding fewer templates than this is replaced by the default order.
  static constexpr size_t kMinRemoteLevelCount = 50;

  std::string GameplayStyles = "GameplayStyles";
  std::string LevelInfo = "LevelInfo";
  engine::Ref<engine::Camera> MainCamera;
  engine::Ref<::Level> CurrentLevel;
  // The first-frame level load is still pending.
  bool FirstUpdate = true;
  // The coin balance in memory; set from the stored balance at creation and at every level load.
  int CoinCount = 0;
  // Called with the new state after every state write (also when the value did not change).
  engine::CallbackList<::GameState> GameStateChanged;
  // Raised after each level load.
  engine::Event<> LevelLoaded;
  // Raised after each change of CoinCount made here and after each level load.
  engine::Event<> OnCoinUpdated;
  // Raised when LevelLoadError() changes.
  engine::Event<> LevelLoadErrorChanged;

  static inline std::function<void()> PlayerResetHook;

  [[nodiscard]] static GameManager* Instance() { return m_Instance; }

  [[nodiscard]] ::GameState GameState() const { return m_GameState; }
  // Stores the state, reports it to analytics (Playing: start, LevelPassed: pass, GameOver:
  // fail) and calls GameStateChanged.
  void SetGameState(::GameState state);

  [[nodiscard]] static ::ResolutionPreset ResolutionPreset() { return m_ResolutionPreset; }
  // Stores the preset and applies its size, windowed; None changes nothing.
  static void SetResolutionPreset(::ResolutionPreset preset);
  // Applies a screen size in pixels, windowed.
  static void SetResolution(int width, int height);
  static void SetScreenSizeHandler(std::function<void(int width, int height)> handler);

  // One step on from the current state: MainMenu -> Playing (not while LevelLoadError() is set:
  // there is no level to play); Playing -> LevelPassed, then the next level's template is chosen
  // (drawing a recurring one) and, when it loads, the raised level number (and the draw) are
  // stored and flushed; LevelPassed -> the next level and Playing; GameOver -> the restart
  // routine (Loading for one frame, the same level again, Playing). A level that cannot be
  // loaded sets LevelLoadError() and leaves the state and the level on screen as they are.
  void ProgressGame();
  // Schedules GameOver one second of game time from now. Every path that starts a level again
  // (the restart routine, the next level, Restart) cancels a pending one, so a game over due from
  // an earlier life never ends the new one.
  void GameOverAfterASecond();
  // Playing becomes GameOver; any other state is left alone.
  void GameOver();
  // Reloads the current level at once and sets Playing (the debug panel's restart); a level
  // that cannot be loaded sets LevelLoadError() instead.
  void Restart();
  void UpdateCoins(int coins, bool updateRegistry);
  // Adds coinDiff unless the balance would fall below 0 or leave the 32-bit range.
  void UpdateCoinsDiff(int coinDiff, bool updateRegistry);

  // Builds the catalogue of template paths (once, at creation).
  void LoadLevels();
  // The template index for a level number; past the catalogue, draws from the recurring levels
  // (storing and flushing the draw). -1 when there is no template to play.
  [[nodiscard]] int GetLevelIndex(int levelNumber);
  // Loads a level: preferredLevelIndex (when inside the catalogue) or the level number chooses
  // the template. An unusable index, or a template that is missing or refused by
  // Level::CheckTemplate (no Level on its root, too many carriers...), changes nothing and
  // returns false. A load clears LevelLoadError().
  bool GoTo(int levelNumber, int preferredLevelIndex);
  // Why the game has no level it can go on with: set when the level to play at launch, the
  // next level after a pass or the level of a restart cannot be loaded ("Level 2: <file>:
  // <problem>"); empty otherwise.
  [[nodiscard]] const std::string& LevelLoadError() const { return m_LevelLoadError; }

  // "Levels/Level007" for 7.
  [[nodiscard]] static std::string LevelPath(int levelNumber);
  [[nodiscard]] const std::vector<std::string>& ActiveLevels() const { return m_ActiveLevels; }
  [[nodiscard]] const std::vector<int>& RecurringLevels() const { return m_RecurringLevels; }
  [[nodiscard]] const std::optional<Varnox::LevelData>& LevelData() const { return m_LevelData; }
  [[nodiscard]] bool LoopAllLevels() const { return m_LoopAllLevels; }
  [[nodiscard]] int LoopStartLevel() const { return m_LoopStartLevel; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  friend PP_COMPONENT_TYPE(GameManager);
  engine::Routine RestartRoutine();
  void DestroyCurrentLevel();
  void RefillRecurringLevels();
  // The level a pass leads to: its number, its template index, and why it cannot be loaded
  // ("" when it can).
  struct NextLevel {
    int number = 0;
    int index = -1;
    std::string error;
  };
  [[nodiscard]] NextLevel PrepareNextLevel(int levelNumber);
  [[nodiscard]] int DrawRecurringLevel();
  [[nodiscard]] std::string NoTemplateError(int levelNumber) const;
  [[nodiscard]] std::shared_ptr<const engine::ObjectTemplate> FindLevelTemplate(const std::string& path);
  // The stored recurring template for a level past the catalogue (any index, 0 included: every
  // draw is stored), or -1: inside the catalogue the level number chooses.
  [[nodiscard]] int StoredPreferredIndex(int levelNumber) const;
  [[nodiscard]] int ReadLevelCount() const;
  void SetLevelLoadError(std::string error);

  bool m_LoopAllLevels = true;
  int m_LoopStartLevel = 1;
  ::GameState m_GameState = ::GameState::MainMenu;
  static inline GameManager* m_Instance = nullptr;
  std::vector<std::string> m_ActiveLevels;
  std::unordered_map<std::string, std::shared_ptr<const engine::ObjectTemplate>> m_LevelTemplateCache;
  std::vector<int> m_RecurringLevels;
  std::optional<Varnox::LevelData> m_LevelData;
  static inline ::ResolutionPreset m_ResolutionPreset = ::ResolutionPreset::None;
  static inline std::function<void(int, int)> m_ScreenSizeHandler;
  int m_LevelCount = 0;
  bool m_LoopStartReported = false;
  std::optional<NextLevel> m_NextLevel;  // chosen at the last pass, loaded by the next tap
  std::string m_GoToError;               // why the last GoTo failed
  std::string m_LevelLoadError;
};
PP_COMPONENT_TYPE(GameManager);
