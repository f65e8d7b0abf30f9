#pragma once
// The game's top-level state, owned by GameManager. The integer values are stable: they are
// reported to analytics and shown by the debug panel.
#include <string>

enum class GameState : int {
  MainMenu = 0,     // start screen; a level is loaded but not running
  Loading = 1,      // a restart is reloading the level (lasts one frame)
  Playing = 2,      // the level is running
  LevelPassed = 3,  // waiting for the tap that loads the next level
  GameOver = 4,     // waiting for the tap that restarts the level
};

// The member name ("MainMenu", "Playing", ...); a value outside the enumeration gives its number.
[[nodiscard]] std::string ToString(GameState state);
