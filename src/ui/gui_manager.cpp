/*
 * Turns the game manager's state and load error into what is visible on screen. RefreshMainUI
 * recomputes the visibility of the panels and the gear from those two values, so it can be called
 * at any time; OnGameStateChanged calls it and then fills or animates the panel that has just
 * appeared. Taps go the other way: a handler checks the state and asks the game manager to
 * progress, and the resulting state change comes back through the subscription made in OnStart.
 */
#include "ui/gui_manager.h"

#include <string>

#include "engine/core/composite_format.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/services/trace.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/game_manager.h"
#include "shared/game_state.h"
#include "shared/game_services.h"
#include "shared/registry.h"
#include "ui/gameover_panel.h"
#include "ui/level_passed_panel.h"
#include "ui/main_menu_panel.h"
#include "ui/play_panel.h"
#include "ui/settings_panel.h"

namespace {
// Accepts null, so an unset reference is skipped, and switches the component's whole object rather
// than the component alone.
void Show(engine::Component* c, bool on) {
  if (c) c->Object().SetActive(on);
}
GameState CurrentState() {
  GameManager* gm = GameManager::Instance();
  // Without a game manager the main menu counts as the current state, so the UI still has a screen
  // to show.
  return gm ? gm->GameState() : GameState::MainMenu;
}
std::string LevelLoadError() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->LevelLoadError() : std::string();
}
}  // namespace

void GuiManager::OnCreate() { m_Instance = this; }

void GuiManager::OnStart() {
  if (::LevelPassedPanel* p = LevelPassedPanel.Get()) p->ReserveText();
  // The subscriptions below report only later changes, so the state that already holds is drawn
  // and animated by hand here.
  RefreshMainUI();
  if (::MainMenuPanel* p = MainMenuPanel.Get()) p->AnimateStart();
  if (::SettingsPanel* s = SettingsPanel.Get()) s->InitPanel();
  if (GameManager* gm = GameManager::Instance()) {
    // Both callbacks capture this; passing it as owner lets OnDestroy remove them together.
    gm->GameStateChanged.Add([this](GameState s) { OnGameStateChanged(s); }, this);
    gm->LevelLoadErrorChanged.Add([this] { RefreshMainUI(); }, this);
    m_Subscribed = true;
  }
}

void GuiManager::OnDestroy() {
  if (m_Subscribed)
    if (GameManager* gm = GameManager::Instance()) {
      gm->GameStateChanged.RemoveOwner(this);
      gm->LevelLoadErrorChanged.RemoveOwner(this);
    }
  // Clears the pointer only if it is still this object's, so destroying an older manager does not
  // erase a newer one that has since registered itself.
  if (m_Instance == this) m_Instance = nullptr;
}

void GuiManager::RefreshMainUI() {
  const GameState state = CurrentState();
  const std::string error = LevelLoadError();
  const bool ok = error.empty();
  // D2 pads to two digits: level 7 reads "LEVEL 07" and level 12 "LEVEL 12".
  if (engine::Label* text = LevelText.Get()) text->Text = engine::CompositeFormat("LEVEL {0:D2}", Registry::CurrentLevelNo());
  if (engine::Label* text = LevelErrorText.Get()) text->Text = error;
  Show(LevelErrorPanel.Get(), !ok);
  // The four conditions test different states, so at most one of these panels is active. In
  // Loading none is, and an error hides them all.
  Show(MainMenuPanel.Get(), ok && state == GameState::MainMenu);
  Show(PlayPanel.Get(), ok && state == GameState::Playing);
  Show(LevelPassedPanel.Get(), ok && state == GameState::LevelPassed);
  Show(GameoverPanel.Get(), ok && state == GameState::GameOver);
  const bool gear = ok && (state == GameState::MainMenu || state == GameState::LevelPassed || state == GameState::GameOver);
  Show(SettingsButton.Get(), gear);
  // Open over a screen without the gear, the pop-up could never be closed.
  if (::SettingsPanel* s = SettingsPanel.Get(); s && !gear && s->IsOpen()) s->Close();
}

void GuiManager::OnGameStateChanged(GameState state) {
  // Runs first so that the new panel is already active when it is filled or animated below.
  RefreshMainUI();
  switch (state) {
    case GameState::MainMenu:
      if (::MainMenuPanel* p = MainMenuPanel.Get()) p->AnimateStart();
      break;
    case GameState::Playing:
      if (::PlayPanel* p = PlayPanel.Get()) p->UpdatePanel();
      break;
    case GameState::LevelPassed:
      if (::LevelPassedPanel* p = LevelPassedPanel.Get()) p->UpdatePanel();
      break;
    case GameState::GameOver:
      if (::GameoverPanel* p = GameoverPanel.Get()) p->AnimateTapToRestart();
      break;
    case GameState::Loading:
      break;
  }
}

// A panel button moves the game on only from its own state, and only when there is a game.
void GuiManager::ProgressFrom(GameState state) {
  // The state check makes a late or repeated tap harmless: once the game has left the button's
  // state, the call does nothing.
  GameManager* gm = GameManager::Instance();
  if (gm && gm->GameState() == state) gm->ProgressGame();
}
void GuiManager::OnMainMenuStartClicked() { ProgressFrom(GameState::MainMenu); }
void GuiManager::OnGameOverRestartClicked() { ProgressFrom(GameState::GameOver); }
void GuiManager::OnLevelPassedClicked() { ProgressFrom(GameState::LevelPassed); }

void GuiManager::OnSettingsPressed() {
  if (::SettingsPanel* s = SettingsPanel.Get()) s->Show();
  // The gear stays hidden while the pop-up is open; OnSettingsCloseClicked brings it back.
  Show(SettingsButton.Get(), false);
}

// Meant for the close button, since it shows the gear again. RefreshMainUI calls Close on the
// panel directly, because there the gear must stay hidden.
void GuiManager::OnSettingsCloseClicked() {
  if (::SettingsPanel* s = SettingsPanel.Get()) s->Close();
  Show(SettingsButton.Get(), true);
}

void GuiManager::EndGameDollar(float levelEarnedMoney) {
  // Traces the amount as requested, before the play panel rounds it or refuses it.
  GetWorld().Services().trace->Event("payout", {{"amount", levelEarnedMoney}});
  if (::PlayPanel* p = PlayPanel.Get()) p->DollarUITween(levelEarnedMoney);
}

float GuiManager::GetAspect() {
  // A static query of the design: the screen of the game's table, not of a World.
  const engine::InputState& input = *GameServices().input;
  // Height over width, so portrait screens give more than 1. The casts avoid integer division:
  // 1920 by 1080 gives about 1.78 instead of 1.
  return static_cast<float>(input.ScreenHeight()) / static_cast<float>(input.ScreenWidth());
}
// An 886x1920 screen has an aspect of about 2.17 and passes both tests; 1080x2160 is exactly 2.0,
// which only isTallScreen accepts.
bool GuiManager::isPhoneX() { return GetAspect() > 2.15f; }
bool GuiManager::isTallScreen() { return GetAspect() >= 2.0f; }

PP_COMPONENT_TYPE(GuiManager) {
  t.Field("LevelText", &GuiManager::LevelText);
  t.Field("MainMenuPanel", &GuiManager::MainMenuPanel);
  t.Field("LevelPassedPanel", &GuiManager::LevelPassedPanel);
  t.Field("PlayPanel", &GuiManager::PlayPanel);
  t.Field("GameoverPanel", &GuiManager::GameoverPanel);
  t.Field("SettingsPanel", &GuiManager::SettingsPanel);
  t.Field("SettingsButton", &GuiManager::SettingsButton);
  t.Field("LevelErrorPanel", &GuiManager::LevelErrorPanel);
  t.Field("LevelErrorText", &GuiManager::LevelErrorText);
  // The click handlers are registered as methods, so they can be found by name like the fields
  // above.
  t.Method("OnMainMenuStartClicked", &GuiManager::OnMainMenuStartClicked);
  t.Method("OnGameOverRestartClicked", &GuiManager::OnGameOverRestartClicked);
  t.Method("OnLevelPassedClicked", &GuiManager::OnLevelPassedClicked);
  t.Method("OnSettingsPressed", &GuiManager::OnSettingsPressed);
  t.Method("OnSettingsCloseClicked", &GuiManager::OnSettingsCloseClicked);
}
