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

// Runs frames in a window until the window closes or a stop condition of the command line holds.
// Saves the store when the app goes to the background. Returns the process exit code.
int RunWindowed(engine::World& world, const CommandLine& cl, FrameDriver& driver, engine::PrefsStore& prefs);
