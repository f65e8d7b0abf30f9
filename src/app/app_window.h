#pragma once
// The windowed game: SDL window, GL renderer, sound, haptics and the debug panel.
#include <filesystem>
#include <functional>

#include "command_line.h"

namespace engine {
class World;
class PrefsStore;
}  // namespace engine
class FrameDriver;

// True when this build has the window backend and a window can be opened here.
[[nodiscard]] bool CanOpenWindow();

// Runs frames in a window until the window closes or a stop condition of the command line holds,
// then closes the window and calls `finish` with the window's exit code; `finish` returns the
// process exit code. Saves the store when the app goes to the background.
//
// Natively this returns what `finish` returned. In the browser the page drives the frames: this
// returns engine::kLoopContinues at once, the references must stay valid until `finish` runs
// (`finish` may own them), and the store is also copied to the page's storage after every save.
int RunWindowed(engine::World& world, const CommandLine& cl, FrameDriver& driver, engine::PrefsStore& prefs,
                std::function<int(int)> finish);
