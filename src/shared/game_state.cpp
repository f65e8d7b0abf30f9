/*
 * Names a game state through a switch without a default, so an unlisted value such as 7 leaves it
 * and returns "7".
 */
#include "shared/game_state.h"

std::string ToString(GameState state) {
  switch (state) {
    case GameState::MainMenu: return "MainMenu";
    case GameState::Loading: return "Loading";
    case GameState::Playing: return "Playing";
    case GameState::LevelPassed: return "LevelPassed";
    case GameState::GameOver: return "GameOver";
  }
  return std::to_string(static_cast<int>(state));
}
