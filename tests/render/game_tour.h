#pragma once
// A tour of the real game through the moments a player meets, in the order of play: the menu,
// the settings panel, an aim, the flight, the landing, a release with no target, a wallet
// draining, the debug panel, the low-money warning, the money running out, the death, game over,
// the finish, the climb, the payout and level passed with its confetti. The rider stays on her
// first carrier until she dies; after the restart the built-in player plays the level through.
// Input goes through the pointer only, in screen pixels.
#include <functional>
#include <string>
#include <vector>

namespace rendertest {

struct GameWindow;

// The moments, in the order the tour reaches them.
[[nodiscard]] const std::vector<std::string>& TourMoments();

// Plays the tour on `game` (a fresh game at its main menu) and calls `shoot(moment)` at each
// moment; the callback renders what it wants. Returns the moments that were not reached (the
// tour stops at the first one).
std::vector<std::string> TourTheGame(GameWindow& game, const std::function<void(const std::string&)>& shoot);

}  // namespace rendertest
