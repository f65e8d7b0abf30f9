#pragma once
// The screen-space UI controller: shows the panel of the current game state, keeps the level
// label, forwards the three panel buttons to GameManager::ProgressGame, opens and closes the
// settings panel and hands the ending's payouts to the play panel's flying dollar sign. While the
// game manager reports a level it cannot load, the error panel replaces every other panel.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Label;
class RectTransform;
}  // namespace engine

enum class GameState;
class MainMenuPanel;
class PlayPanel;
class LevelPassedPanel;
class GameoverPanel;
class SettingsPanel;

class GuiManager : public engine::Component {
 public:
  [[nodiscard]] static GuiManager* Instance() { return m_Instance; }

  engine::Ref<engine::Label> LevelText;
  // The members share their names with the panel classes, so the types are written ::Name here.
  engine::Ref<::MainMenuPanel> MainMenuPanel;
  engine::Ref<::LevelPassedPanel> LevelPassedPanel;
  engine::Ref<::PlayPanel> PlayPanel;
  engine::Ref<::GameoverPanel> GameoverPanel;
  engine::Ref<::SettingsPanel> SettingsPanel;
  engine::Ref<engine::RectTransform> SettingsButton;
  // The panel that says why no level can be played, and its label for the message.
  engine::Ref<engine::RectTransform> LevelErrorPanel;
  engine::Ref<engine::Label> LevelErrorText;

  void RefreshMainUI();
  void OnGameStateChanged(GameState state);
  void OnMainMenuStartClicked();
  void OnGameOverRestartClicked();
  void OnLevelPassedClicked();
  void OnSettingsPressed();
  void OnSettingsCloseClicked();
  void EndGameDollar(float levelEarnedMoney);
  [[nodiscard]] static float GetAspect();
  [[nodiscard]] static bool isPhoneX();
  [[nodiscard]] static bool isTallScreen();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void ProgressFrom(GameState state);

  static inline GuiManager* m_Instance = nullptr;
  bool m_Subscribed = false;
};
PP_COMPONENT_TYPE(GuiManager);
