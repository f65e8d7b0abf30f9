// piggyback: the game's executable. See --help.
#include <cstdio>
#include <string>
#include <vector>

#include "app_runner.h"
#include "command_line.h"

#ifdef PP_WINDOW_PROGRAM
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "asset_location.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine cl;
  cl.program = argc > 0 ? argv[0] : "";
  if (std::string err = ParseCommandLine(args, cl); !err.empty()) {
    std::fprintf(stderr, "piggyback: %s\n", err.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLineHelp(), stdout);
    return 0;
  }
#ifdef PP_WINDOW_PROGRAM
  // This program has no window backend (headless runs then load none of its libraries): a run
  // that wants a window, or asks whether one can open, becomes the window program beside it.
  if (!cl.headless && !cl.checkLevels) {
    const std::string window = (ExecutableFolder(cl.program) / PP_WINDOW_PROGRAM).string();
    ::execv(window.c_str(), argv);
    std::fprintf(stderr, "piggyback: cannot start the window program %s: %s\n", window.c_str(), std::strerror(errno));
    return 1;
  }
#endif
  return RunApp(cl);
}
