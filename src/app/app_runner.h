#pragma once
#include "command_line.h"

// Runs the game as the command line asks; returns the process exit code.
int RunApp(const CommandLine& cl);
